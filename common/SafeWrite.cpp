/*
 * Writes a file through a temporary beside it and swaps that in at the end. The constructor opens
 * the temporary; the caller fills it through stream() or takes its name from handOverFile(), then
 * commit() syncs, checks and renames it, and the destructor removes what was not committed.
 * temporaryName and parse are two ends of one name format and must change together:
 * removeLeftovers reads host and process back from it to tell an ended run's file from one still
 * being written.
 */
#include "SafeWrite.h"

#include "Platform.h"

#include <cstring>
#include <optional>

namespace
{
constexpr const char* marker = ".olma-";
constexpr const char* suffix = ".part";
// A temporary from another machine that has not changed for this long has no writer left: a
// render writes every few milliseconds.
constexpr juce::int64 staleAfterMs = 60 * 60 * 1000;
// Room in a file name (255 bytes on most file systems) for the marker, host, number and suffix.
constexpr int maxShownNameLength = 120;

// Host names as file names take: letters, digits and '_' only ("-" separates the fields).
juce::String thisHost()
{
    auto host = juce::SystemStats::getComputerName().retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    return host.isEmpty() ? juce::String ("host") : host.substring (0, 40);
}

struct TemporaryName
{
    juce::String host;
    juce::int64 process = 0;
};

// ".NAME.olma-HOST-PID-RANDOM.part": the host and process, or nothing for another name.
std::optional<TemporaryName> parse (const juce::String& name)
{
    if (! name.startsWithChar ('.') || ! name.endsWith (suffix))
        return std::nullopt;
    // The last marker counts, since the target's own name may contain one.
    // ".a.wav.olma-studio-412-0badf00d.part" gives the fields "studio", "412" and "0badf00d".
    const auto at = name.lastIndexOf (marker);
    if (at <= 0)
        return std::nullopt;
    const auto fields = juce::StringArray::fromTokens (name.substring (at + (int) strlen (marker), name.length() - (int) strlen (suffix)), "-", {});
    if (fields.size() != 3 || fields[0].isEmpty() || ! fields[1].containsOnly ("0123456789") || fields[1].isEmpty()
        || fields[2].length() != 8 || ! fields[2].containsOnly ("0123456789abcdef"))
        return std::nullopt;
    return TemporaryName { fields[0], fields[1].getLargeIntValue() };
}
} // namespace

SafeWrite::SafeWrite (const juce::File& t) : target (t)
{
    // A sibling lies in the target's own folder, so the final rename stays within one file system.
    temporary = target.getSiblingFile (temporaryName (target, platform::processId()));
    auto stream = std::make_unique<juce::FileOutputStream> (temporary);
    if (! stream->openedOk())
    {
        error = "cannot write '" + target.getFullPathName() + "': " + stream->getStatus().getErrorMessage();
        temporary.deleteFile();
        return;
    }
    stream->truncate();
    held = std::move (stream);
}

SafeWrite::~SafeWrite()
{
    // The stream closes first, as Windows does not delete a file this process still holds open.
    held.reset();
    if (! committed)
        temporary.deleteFile();
}

juce::File SafeWrite::handOverFile()
{
    // Worked out before the reset, while held still tells whether opening succeeded; a second call
    // keeps the earlier true. openedOk() rests on this flag once the stream is gone.
    handedOver = held != nullptr || handedOver;
    held.reset();
    return temporary;
}

juce::Result SafeWrite::commit (const std::function<juce::Result (const juce::File&)>& verify)
{
    // The reason is built before this body runs, so a call may quote held's status although held
    // is reset here.
    const auto fail = [this] (const juce::String& reason)
    {
        held.reset();
        temporary.deleteFile();
        return juce::Result::fail (reason);
    };
    if (! openedOk())
        return juce::Result::fail (error);
    // After a hand-over nothing is held here, and the other writer must have closed the file
    // itself by now.
    if (held != nullptr)
    {
        held->flush();
        if (held->getStatus().failed())
            return fail ("writing '" + target.getFullPathName() + "' failed: " + held->getStatus().getErrorMessage());
        held.reset();
    }
    // The sync comes before the rename: otherwise a power cut could leave the target's name on
    // data that never reached the disk.
    if (! platform::syncToDisk (temporary))
        return fail ("writing '" + target.getFullPathName() + "' failed: the disk did not take it");
    if (verify)
        if (const auto checked = verify (temporary); checked.failed())
            return fail (checked.getErrorMessage());
    if (! platform::replaceAtomically (temporary, target))
        return fail ("cannot replace '" + target.getFullPathName() + "'");
    committed = true;
    return juce::Result::ok();
}

juce::Result SafeWrite::writeWhole (const juce::File& target, const void* data, size_t size)
{
    SafeWrite file (target);
    if (! file.openedOk())
        return juce::Result::fail (file.getError());
    // Returning early leaves the temporary to the destructor of `file`.
    if (! file.stream()->write (data, size))
        return juce::Result::fail ("writing '" + target.getFullPathName() + "' failed: " + file.stream()->getStatus().getErrorMessage());
    // The framework's stream takes a short write (a full disk) for success: the bytes are read back.
    return file.commit ([data, size, &target] (const juce::File& written)
                        {
                            juce::MemoryBlock landed;
                            if (! written.loadFileAsData (landed) || landed.getSize() != size || std::memcmp (landed.getData(), data, size) != 0)
                                return juce::Result::fail ("writing '" + target.getFullPathName() + "' failed: the disk may be full");
                            return juce::Result::ok();
                        });
}

juce::String SafeWrite::temporaryName (const juce::File& target, juce::int64 processId)
{
    const auto shown = target.getFileName().substring (0, maxShownNameLength);
    // Padding to 16 digits keeps this part at the 8 that parse demands, even for a small number:
    // 0x1a2b becomes "0000000000001a2b" and gives "00000000".
    const auto random = juce::String::toHexString ((juce::int64) juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16).substring (0, 8);
    return "." + shown + marker + thisHost() + "-" + juce::String (processId) + "-" + random + suffix;
}

int SafeWrite::removeLeftovers (const juce::File& folder)
{
    if (! folder.isDirectory())
        return 0;
    const auto host = thisHost();
    const auto now = juce::Time::currentTimeMillis();
    int removed = 0;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*" + juce::String (suffix)))
    {
        const auto name = parse (f.getFileName());
        if (! name.has_value())
            continue;
        // A process number has meaning on its own machine alone, so a file from another host is
        // judged by age: 59 minutes untouched stays, 61 goes. On this host, a number since taken
        // by a new process keeps the file.
        const bool gone = name->host == host ? ! platform::processRuns (name->process)
                                             : now - f.getLastModificationTime().toMilliseconds() > staleAfterMs;
        if (gone && f.deleteFile())
            ++removed;
    }
    return removed;
}
