/*
 * Turns typed names into portable file stems and wraps process checks and file writes over Win32
 * or POSIX calls, one branch compiled per platform. The functions share no state, and failures
 * come back as false or -1. A caller can replace a file durably by writing through
 * createForWriting, checking closeDescriptor, then calling syncToDisk and replaceAtomically in
 * that order.
 */
#include "Platform.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <fcntl.h>
 #include <io.h>
 #include <sys/stat.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace platform
{
juce::String legalFileName (const juce::String& typed)
{
    juce::String printable;
    // Control characters go first, so a tab or line break inside the name vanishes before the ends
    // are trimmed.
    for (auto c : typed)
        if (c >= 32)
            printable += c;
    auto name = juce::File::createLegalFileName (printable.trim());

    // Windows opens a device for these, whatever follows a dot.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
                                             "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                             "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    // The underscore goes right after the stem, keeping the typed case: "con" becomes "con_" and
    // "nul.txt" becomes "nul_.txt".
    if (devices.contains (stem))
        name = stem.length() == name.length() ? name + "_" : name.replaceSection (stem.length(), 0, "_");
    return name;
}

#if JUCE_WINDOWS
juce::int64 processId()
{
    return (juce::int64) GetCurrentProcessId();
}

bool processRuns (juce::int64 id)
{
    auto* process = OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD) id);
    // Access denied still proves that a process with this number exists.
    if (process == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // An exited process can still be opened while someone holds a handle to it, so the exit code
    // decides.
    const bool running = GetExitCodeProcess (process, &code) && code == STILL_ACTIVE;
    CloseHandle (process);
    return running;
}

bool syncToDisk (const juce::File& file)
{
    // FlushFileBuffers needs write access; OPEN_EXISTING makes a missing file fail instead of
    // creating it.
    auto* handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers (handle) != 0;
    CloseHandle (handle);
    return ok;
}

bool replaceAtomically (const juce::File& from, const juce::File& to)
{
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails rather than becoming a copy.
    return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int createForWriting (const juce::File& file)
{
    // Binary mode keeps "\n" from being written as "\r\n".
    return _wopen (file.getFullPathName().toWideCharPointer(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
}

bool closeDescriptor (int descriptor)
{
    return _close (descriptor) == 0;
}

#else
juce::int64 processId()
{
    return (juce::int64) getpid();
}

// Zero and negative numbers would address process groups, so they are refused; signal 0 only tests
// and delivers nothing.
bool processRuns (juce::int64 id)
{
    // EPERM: it runs, as another user's.
    return id > 0 && (kill ((pid_t) id, 0) == 0 || errno == EPERM);
}

bool syncToDisk (const juce::File& file)
{
    const int fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync (fd) == 0;
    // close comes first in the condition so the descriptor is released even when fsync failed.
    return close (fd) == 0 && ok;
}

bool replaceAtomically (const juce::File& from, const juce::File& to)
{
    // rename fails across file systems, so both paths must be on the same one.
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

int createForWriting (const juce::File& file)
{
    return open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool closeDescriptor (int descriptor)
{
    return close (descriptor) == 0;
}

#endif
} // namespace platform
