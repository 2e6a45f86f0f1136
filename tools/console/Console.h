#pragma once

#include <juce_core/juce_core.h>

// What a console program meets differently on each operating system: its arguments, its text,
// its terminal and what stops it from outside.
namespace console
{
// A console program's arguments as typed, in any script (Windows gives its narrow argv in the
// ANSI code page: the wide command line is read instead), and its printed text shown as UTF-8.
juce::StringArray commandLineArguments (int argc, char** argv);
void printUtf8ToConsole();
bool errorsGoToTerminal();  // standard error is a terminal (a progress bar may redraw its line)

// What stops a console program from outside: Ctrl-C (Ctrl-Break on Windows), a scheduler's
// SIGTERM (Windows: logging off or shutting down), the terminal going away (SIGHUP; Windows: the
// console window closed).
enum class StopKind { interrupt, terminate, hangup };
juce::String nameOf (StopKind);    // "Ctrl-C", "SIGTERM", "SIGHUP" (Windows: "the console closing", ...)
int exitStatusOf (StopKind);       // 130, 143, 129: 128 + the POSIX signal, on every platform

// Calls `onStop` when a stop arrives, from a signal handler or the console's own thread: it may
// only touch atomics. When it returns false the stop takes its default course at once (the
// program ends). A full disk or a file-size limit becomes a write error, not a fatal signal.
void installStopHandler (bool (*onStop) (StopKind));
} // namespace console
