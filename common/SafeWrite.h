#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

// Writing a file so that no reader ever sees it half written and no failure passes for success:
// the bytes go to a hidden temporary beside the target, reach the disk, are checked (by the
// caller's reading of them as they landed, where it has one), and only then replace the target in
// one step. A temporary is named ".NAME.olma-HOST-PID-RANDOM.part": never taken for the file it
// becomes, and known as a leftover once its process is gone (removeLeftovers).
class SafeWrite
{
public:
    explicit SafeWrite (const juce::File& target);
    ~SafeWrite();  // removes the temporary unless it was committed

    // False when the temporary could not be made; getError says why.
    bool openedOk() const noexcept { return held != nullptr || handedOver; }
    const juce::String& getError() const noexcept { return error; }

    // The stream into the temporary, while this holds it.
    juce::FileOutputStream* stream() noexcept { return held.get(); }
    // Hands the temporary to a writer that opens it by its name (an audio library): the stream
    // closes, the temporary stays this one's to commit or remove.
    juce::File handOverFile();

    // Flushes and closes the stream if this still holds it, brings the temporary to the disk,
    // checks it with `verify` (given the temporary), then renames it over the target. On failure
    // the temporary goes and the target is as it was.
    juce::Result commit (const std::function<juce::Result (const juce::File&)>& verify = {});

    // A small file in one go (a preset, a setting), read back before it replaces the target.
    static juce::Result writeWhole (const juce::File& target, const void* data, size_t size);

    // The temporary's name for `target` made by the process `processId` on this machine.
    static juce::String temporaryName (const juce::File& target, juce::int64 processId);
    // Removes the temporaries in `folder` whose process is gone: made on this machine by a process
    // that no longer runs, or made elsewhere (a shared folder) and untouched for an hour. Returns
    // how many went.
    static int removeLeftovers (const juce::File& folder);

private:
    juce::File target, temporary;
    std::unique_ptr<juce::FileOutputStream> held;
    bool handedOver = false, committed = false;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (SafeWrite)
};
