/*
 * Builds the plug-in's parameters and the texts of their values. createParameterLayout makes each
 * parameter through one of two helpers, which give them a shared version hint, and hands each
 * float parameter the function that writes its value as a percentage or in decibels.
 */
#include "Parameters.h"

namespace
{
constexpr int parameterVersion = 1;

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name, float start, float end,
                                                       float defaultValue,
                                                       std::function<juce::String (float, int)> toText)
{
    // The range snaps to steps of 0.1, so 33.33 becomes 33.3.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, parameterVersion }, name, juce::NormalisableRange<float> (start, end, 0.1f),
        defaultValue, juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (toText)));
}

std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersion }, name, defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    // JUCE also passes a maximum text length, which formatDecibels does not take, so it is dropped
    // here.
    const auto decibels = [] (float value, int) { return formatDecibels (value); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeFloat (ParameterIDs::presence, "Presence", 0.0f, 100.0f, 40.0f, formatPercent),
                makeFloat (ParameterIDs::air, "Air", 0.0f, 100.0f, 50.0f, formatPercent),
                makeFloat (ParameterIDs::silk, "Silk", 0.0f, 100.0f, 40.0f, formatPercent),
                makeFloat (ParameterIDs::trim, "Trim", -12.0f, 12.0f, 0.0f, decibels),
                makeFloat (ParameterIDs::mix, "Mix", 0.0f, 100.0f, 100.0f, formatPercent),
                makeSwitch (ParameterIDs::clean, "Clean Guard", true),
                makeSwitch (ParameterIDs::stereo, "Stereo Air", false),
                makeSwitch (ParameterIDs::bypass, "Bypass", false),
                makeSwitch (ParameterIDs::listen, "Listen", false),
                makeSwitch (ParameterIDs::match, "Level Match", false));
    return layout;
}

juce::String formatPercent (float value, int)
{
    // The tenths are lost in the text: 40.4 and 40.5 both read "40 %", 41.5 reads "42 %".
    return juce::String (juce::roundToInt (value)) + " %";
}

juce::String formatDecibels (float valueDb)
{
    // Such a value rounds to 0.0 but would still take a sign: 0.04 would read "+0.0 dB".
    if (std::abs (valueDb) < 0.05f)
        valueDb = 0.0f;

    const juce::String minusSign (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const juce::String prefix = valueDb < 0.0f ? minusSign : (valueDb > 0.0f ? juce::String ("+") : juce::String());
    // The prefix already carries the sign, so only the magnitude is formatted: for -3.46 that is
    // 3.5.
    return prefix + juce::String (std::abs ((double) valueDb), 1, false) + " dB";
}
