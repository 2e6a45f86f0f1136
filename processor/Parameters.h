#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host parameters, in host order (new ones only ever at the end), and the texts of their values.
namespace ParameterIDs
{
inline constexpr const char* presence = "presence";
inline constexpr const char* air      = "air";
inline constexpr const char* silk     = "silk";
inline constexpr const char* trim     = "trim";
inline constexpr const char* mix      = "mix";
inline constexpr const char* clean    = "clean";
inline constexpr const char* stereo   = "stereo";
inline constexpr const char* bypass   = "bypass";
inline constexpr const char* listen   = "listen";  // since 1.1.0
inline constexpr const char* match    = "match";   // since 1.1.0

// Where the parameters belong beyond the host: ways of hearing the setting (not part of it) stay
// out of presets and A/B slots alike; presets also leave out the output level.
inline const juce::StringArray waysOfHearing { bypass, listen, match };
inline const juce::StringArray notInPresets { bypass, trim, listen, match };
} // namespace ParameterIDs

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// "40 %": the value rounded to an integer, ties to even.
juce::String formatPercent (float value, int maximumStringLength = 0);

// "+3.5 dB", "−12.0 dB" (U+2212 minus), "0.0 dB" below 0.05 in magnitude.
juce::String formatDecibels (float valueDb);
