#pragma once

#include <juce_core/juce_core.h>

// Where the plug-in under test lies: the build's own, unless the environment names another copy
// (the package test points these at the files a Debian package unpacked).
inline juce::String pluginUnderTest (const char* variable, const char* built)
{
    const auto given = juce::SystemStats::getEnvironmentVariable (variable, {});
    return given.isNotEmpty() ? given : juce::String (built);
}
