/*
 * Builds the host's parameter layout from parameterTable and turns values into display text. The
 * table is the one source of ranges, defaults and order, so the layout follows its rows.
 */
#include "Parameters.h"

namespace
{
constexpr int parameterVersion = 1;

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name, float start, float end,
                                                       float defaultValue,
                                                       std::function<juce::String (float, int)> toText)
{
    // Every float parameter moves in steps of 0.1 in real units, whether percent or decibels.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, parameterVersion }, name, juce::NormalisableRange<float> (start, end, 0.1f),
        defaultValue, juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (toText)));
}

std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id, const char* name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersion }, name, defaultValue);
}
} // namespace

const ParameterRow* findParameterRow (const juce::String& id)
{
    // Compares text, not pointers, and is case-sensitive.
    for (const auto& row : parameterTable)
        if (id == row.id)
            return &row;
    return nullptr;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto decibels = [] (float value, int) { return formatDecibels (value); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : parameterTable)
    {
        // A toggle keeps its default as 0 or 1 in the table, hence the threshold. The two text
        // functions are wrapped in std::function because a lambda and a function pointer with
        // different signatures need a common type in the conditional.
        if (row.kind == ParameterRow::Kind::toggle)
            layout.add (makeSwitch (row.id, row.name, row.defaultValue > 0.5f));
        else
            layout.add (makeFloat (row.id, row.name, row.start, row.end, row.defaultValue,
                                   row.kind == ParameterRow::Kind::decibels ? std::function<juce::String (float, int)> (decibels)
                                                                            : std::function<juce::String (float, int)> (formatPercent)));
    }
    return layout;
}

juce::String formatPercent (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " %";
}

juce::String formatDecibels (float valueDb)
{
    // Such values would print as 0.0 with a sign in front: -0.04 becomes plain "0.0 dB".
    if (std::abs (valueDb) < 0.05f)
        valueDb = 0.0f;

    const juce::String minusSign (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const juce::String prefix = valueDb < 0.0f ? minusSign : (valueDb > 0.0f ? juce::String ("+") : juce::String());
    // The number is printed from its magnitude, so the sign comes from the prefix alone and no
    // ASCII hyphen appears.
    return prefix + juce::String (std::abs ((double) valueDb), 1, false) + " dB";
}
