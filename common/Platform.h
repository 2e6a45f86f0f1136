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
} // namespace platform
