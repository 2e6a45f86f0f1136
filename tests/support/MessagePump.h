#pragma once

#include "FrameworkCompat.h"

#include <juce_events/juce_events.h>

// Runs the message loop on this (the message) thread for `ms`: timers, asynchronous calls and the
// display's events, as a host's loop would run them.
inline void runMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, ms);
    do
    {
        if (! compat::dispatchNextMessage())
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}
