/*
 * Gives the program one set of system functions, most with a Windows and a POSIX body. The file
 * functions fit one sequence: a file is created, written and closed, brought to the disk, then
 * renamed over its target. A stop travels from the system through onConsoleEvent or onSignal to
 * the function kept in stopHandler, whose answer decides between the program ending itself and the
 * system's default course.
 */
#include "Platform.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
 #include <fcntl.h>
 #include <io.h>
 #include <sys/stat.h>
#else
 #include <cerrno>
 #include <csignal>
 #include <cstdio>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace platform
{
namespace
{
// Null until installStopHandler runs. The system's callbacks read it at a moment nobody chooses,
// so it is set before they are registered.
bool (*stopHandler) (StopKind) = nullptr;
}

juce::String legalFileName (const juce::String& typed)
{
    // Control characters, such as a pasted tab or line break, go first; trim then takes the spaces
    // at both ends.
    juce::String printable;
    for (auto c : typed)
        if (c >= 32)
            printable += c;
    auto name = juce::File::createLegalFileName (printable.trim());

    // Windows opens a device for these, whatever follows a dot.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    static const juce::StringArray devices { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
                                             "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                             "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    // The part before the first dot decides, compared in capitals: "con.txt" has the stem "CON", 3
    // characters of 7, so '_' goes in at 3 and gives "con_.txt"; "Aux" is all stem and becomes
    // "Aux_". An empty name matches nothing and stays empty.
    if (devices.contains (stem))
        name = stem.length() == name.length() ? name + "_" : name.replaceSection (stem.length(), 0, "_");
    return name;
}

int exitStatusOf (StopKind kind)
{
    // The signal numbers are written out, as this body also compiles on Windows, whose headers
    // have no SIGHUP.
    switch (kind)
    {
        case StopKind::terminate: return 128 + 15;
        case StopKind::hangup: return 128 + 1;
        case StopKind::interrupt: break;
    }
    return 128 + 2;
}

#if JUCE_WINDOWS
juce::int64 processId()
{
    return (juce::int64) GetCurrentProcessId();
}

bool processRuns (juce::int64 id)
{
    auto* process = OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD) id);
    if (process == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // An ended process can still be opened while someone holds a handle to it, so its exit code
    // must also read as active.
    const bool running = GetExitCodeProcess (process, &code) && code == STILL_ACTIVE;
    CloseHandle (process);
    return running;
}

bool syncToDisk (const juce::File& file)
{
    // FlushFileBuffers needs a handle with write access, although nothing is written here.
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
    return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int createForWriting (const juce::File& file)
{
    // Without _O_BINARY a line feed would be written as two bytes; _O_NOINHERIT keeps child
    // processes from holding the file open.
    return _wopen (file.getFullPathName().toWideCharPointer(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
}

bool closeDescriptor (int descriptor)
{
    return _close (descriptor) == 0;
}

juce::StringArray commandLineArguments (int, char**)
{
    juce::StringArray args;
    int count = 0;
    // Entry 0 is the program itself, so the loop starts at 1. The strings lie in one block, freed
    // once after they are copied.
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (wide[i]))));
        LocalFree (wide);
    }
    return args;
}

void printUtf8ToConsole()
{
    SetConsoleOutputCP (CP_UTF8);
}

bool errorsGoToTerminal()
{
    return _isatty (_fileno (stderr)) != 0;
}

juce::String nameOf (StopKind kind)
{
    switch (kind)
    {
        case StopKind::terminate: return "Windows ending the session";
        case StopKind::hangup: return "the console closing";
        case StopKind::interrupt: break;
    }
    return "Ctrl-C";
}

namespace
{
// Runs on a thread Windows starts for the event. FALSE passes the event on to the default handler,
// which ends the process; TRUE leaves the program running after Ctrl-C until it stops itself.
BOOL WINAPI onConsoleEvent (DWORD event)
{
    const auto kind = event == CTRL_CLOSE_EVENT ? StopKind::hangup
                    : (event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) ? StopKind::terminate
                                                                                  : StopKind::interrupt;
    if (stopHandler == nullptr || ! stopHandler (kind))
        return FALSE;
    // Windows ends the process when this returns from a close, log-off or shutdown event: wait
    // (it allows about five seconds) while the program removes its temporaries and exits itself.
    if (kind != StopKind::interrupt)
        Sleep (10000);
    return TRUE;
}
} // namespace

void installStopHandler (bool (*onStop) (StopKind))
{
    stopHandler = onStop;
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);
}
#else
juce::int64 processId()
{
    return (juce::int64) getpid();
}

// Signal 0 sends nothing and just tests for the process. Zero and negative numbers address process
// groups in kill, so they are refused first.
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
    // close stands first so that the descriptor is released even when fsync failed.
    return close (fd) == 0 && ok;
}

bool replaceAtomically (const juce::File& from, const juce::File& to)
{
    // rename replaces an existing target in one step, but within one file system: `from` belongs
    // beside `to`.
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

juce::StringArray commandLineArguments (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return args;
}

void printUtf8ToConsole() {}

bool errorsGoToTerminal()
{
    return isatty (STDERR_FILENO) != 0;
}

juce::String nameOf (StopKind kind)
{
    switch (kind)
    {
        case StopKind::terminate: return "SIGTERM";
        case StopKind::hangup: return "SIGHUP";
        case StopKind::interrupt: break;
    }
    return "Ctrl-C";
}

namespace
{
void onSignal (int number)
{
    const auto kind = number == SIGTERM ? StopKind::terminate : number == SIGHUP ? StopKind::hangup : StopKind::interrupt;
    if (stopHandler == nullptr || ! stopHandler (kind))
    {
        // The default must be back before raise, or the signal would come to this handler again.
        std::signal (number, SIG_DFL);
        std::raise (number);
    }
}
} // namespace

void installStopHandler (bool (*onStop) (StopKind))
{
    stopHandler = onStop;
    for (const int number : { SIGINT, SIGTERM, SIGHUP })
        std::signal (number, onSignal);
    // With the signal ignored, a write past the file-size limit returns an error instead of ending
    // the process.
    std::signal (SIGXFSZ, SIG_IGN);
}
#endif
} // namespace platform
