#pragma once

#include <juce_core/juce_core.h>

// What the operating system does differently for files and processes, in one place: the rest of
// the code asks here (a console program's own differences are the tools' console library).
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
} // namespace platform
