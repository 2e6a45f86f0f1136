#pragma once

#include <juce_core/juce_core.h>

// What the operating system does differently, in one place: the rest of the code asks here.
namespace platform
{
// This process's number, and whether a process of that number runs on this machine.
juce::int64 processId();
bool processRuns (juce::int64 id);

// Brings a written file's data to the disk (a write the disk has not confirmed is not done).
bool syncToDisk (const juce::File&);

// Puts `from` in the place of `to` in one step: a reader sees the old file or the new, never none.
bool replaceAtomically (const juce::File& from, const juce::File& to);

// Creates (or empties) a file for writing and returns its C file descriptor, -1 when refused.
// Names in any script reach the file system as they are (Windows takes them as wide characters).
int createForWriting (const juce::File&);
bool closeDescriptor (int);  // false when the system reports the file incomplete

// A name a user typed, as the stem of a file name (an extension follows) that every file system
// takes, the same on every platform (a presets folder is carried between machines): characters
// Windows forbids removed, and Windows' device names ("CON", "LPT1", ...) given a '_'. Empty when
// nothing usable is left.
juce::String legalFileName (const juce::String& typed);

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
} // namespace platform
