/*
 * Adapts arguments, UTF-8 output, terminal detection and outside stops to Windows or POSIX, with
 * one of two implementations chosen at compile time. installStopHandler stores the program's
 * callback before it registers the system hook, so an event that arrives at once already finds it.
 * The hook turns the system's event into a StopKind and asks the callback; a false answer lets the
 * default ending happen.
 */
#include "Console.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
 #include <io.h>
#else
 #include <csignal>
 #include <cstdio>
 #include <unistd.h>
#endif

namespace console
{
namespace
{
// Null until installStopHandler runs; both hooks treat null like a refusal.
bool (*stopHandler) (StopKind) = nullptr;
}

int exitStatusOf (StopKind kind)
{
    switch (kind)
    {
        case StopKind::terminate: return 128 + 15;
        case StopKind::hangup: return 128 + 1;
        case StopKind::interrupt: break;
    }
    // Interrupt breaks out of the switch to here, as would a value outside the enum: 128 + 2 =
    // 130.
    return 128 + 2;
}

#if JUCE_WINDOWS
juce::StringArray commandLineArguments (int, char**)
{
    juce::StringArray args;
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (wide[i]))));
        // The array and its strings are one allocation, so a single LocalFree releases both, after
        // juce::String has copied the text.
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
    // TRUE stops Windows from calling its default handler, so after Ctrl-C the process runs on and
    // has to end itself.
    return TRUE;
}
} // namespace

void installStopHandler (bool (*onStop) (StopKind))
{
    stopHandler = onStop;
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);
}
#else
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
        // The default action must be back before the raise, or the signal would return to this
        // handler instead of ending the process.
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
    // Ignored, this signal no longer kills the process, and the write that passes the limit fails
    // with EFBIG.
    std::signal (SIGXFSZ, SIG_IGN);
}
#endif
} // namespace console
