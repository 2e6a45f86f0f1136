#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The host parameters, in host order (new ones only ever at the end), and the texts of their values.
namespace parameterIds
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

} // namespace parameterIds

// One row per parameter, in host order: what the host sees, and where the parameter belongs
// beyond the host. Every parameter is in undo steps; a setting is also in presets and A/B slots;
// the output level is in the slots but no preset changes it; a way of hearing the setting (Bypass,
// Listen, Level Match) is in neither, so a flip or a preset never switches it.
struct ParameterRow
{
    enum class Kind { percent, decibels, toggle };
    enum class Role { setting, outputLevel, hearing };

    const char* id;
    const char* name;
    Kind kind;
    float start, end, defaultValue;  // real units (a toggle: 0 and 1)
    Role role;

    bool inPresets() const noexcept { return role == Role::setting; }
    bool inSlots() const noexcept { return role != Role::hearing; }
};

inline constexpr ParameterRow parameterTable[] = {
    { parameterIds::presence, "Presence", ParameterRow::Kind::percent, 0, 100, 40, ParameterRow::Role::setting },
    { parameterIds::air, "Air", ParameterRow::Kind::percent, 0, 100, 50, ParameterRow::Role::setting },
    { parameterIds::silk, "Silk", ParameterRow::Kind::percent, 0, 100, 40, ParameterRow::Role::setting },
    { parameterIds::trim, "Trim", ParameterRow::Kind::decibels, -12, 12, 0, ParameterRow::Role::outputLevel },
    { parameterIds::mix, "Mix", ParameterRow::Kind::percent, 0, 100, 100, ParameterRow::Role::setting },
    { parameterIds::clean, "Clean Guard", ParameterRow::Kind::toggle, 0, 1, 1, ParameterRow::Role::setting },
    { parameterIds::stereo, "Stereo Air", ParameterRow::Kind::toggle, 0, 1, 0, ParameterRow::Role::setting },
    { parameterIds::bypass, "Bypass", ParameterRow::Kind::toggle, 0, 1, 0, ParameterRow::Role::hearing },
    { parameterIds::listen, "Listen", ParameterRow::Kind::toggle, 0, 1, 0, ParameterRow::Role::hearing },
    { parameterIds::match, "Level Match", ParameterRow::Kind::toggle, 0, 1, 0, ParameterRow::Role::hearing },
};

// The row of an ID, or nullptr for an ID no parameter has.
const ParameterRow* findParameterRow (const juce::String& id);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// "40 %": the value rounded to an integer, ties to even.
juce::String formatPercent (float value, int maximumStringLength = 0);

// "+3.5 dB", "−12.0 dB" (U+2212 minus), "0.0 dB" below 0.05 in magnitude.
juce::String formatDecibels (float valueDb);
