#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Parameter values as they are kept and given outside the host: saved states, A/B slots, preset
// files, typed values and the renderer's --set all hold a value in its real units (40 for 40 %,
// -6 for −6 dB), and all read it with one rule:
//   - a value that is not finite is no value: the reader keeps its fallback (the default, or what
//     was there before);
//   - a value beyond the range means the nearest end (a tool refuses it instead, with the range);
//   - a value between steps means the nearest step, as the parameter itself takes it;
//   - an ID no parameter has is skipped (a newer version's parameter, or damage).
// Numbers are written with a point in every locale, in the form saved files always had.
namespace parameterCodec
{
struct Value
{
    float normalised = 0.0f;  // what the parameter is set to
    bool outOfRange = false;  // the value lay beyond the range and was taken as its nearest end
};

// The parameter of an ID, or nullptr for an ID no parameter has.
juce::RangedAudioParameter* find (const juce::AudioProcessor&, const juce::String& id);
// Every parameter's ID, in host order (for a message naming them).
juce::StringArray allIds (const juce::AudioProcessor&);

// A value in real units; nothing when it is not finite.
std::optional<Value> fromReal (const juce::RangedAudioParameter&, double real);
// A stored value's text, read as the framework reads numbers from XML (leading spaces, then the
// leading number; text without one reads as 0), in every locale; nothing when it is not finite.
std::optional<Value> fromStored (const juce::RangedAudioParameter&, const juce::String& text);

// A normalised value in real units, on the parameter's steps.
float realOf (const juce::RangedAudioParameter&, float normalised);
// A value in real units as stored text ("55.5", "-6.0", "1.0").
juce::String toStored (double real);
} // namespace parameterCodec
