/*
 * Translates between a parameter's real units, its normalised value and stored text, with
 * fromStored() passing through fromReal() so that typed and saved values meet the same rule.
 */
#include "ParameterCodec.h"

#include "common/Numbers.h"
#include "common/UntrustedXml.h"

#include <cmath>

namespace parameterCodec
{
juce::RangedAudioParameter* find (const juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}

juce::StringArray allIds (const juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());
    return ids;
}

std::optional<Value> fromReal (const juce::RangedAudioParameter& p, double real)
{
    // Checked before the clamp, since NaN has no nearest end.
    if (! std::isfinite (real))
        return std::nullopt;
    // The clamp runs in double, before narrowing, so a huge finite number cannot overflow the
    // float. On a 0 to 100 range, 150 becomes normalised 1 with outOfRange set.
    const auto& range = p.getNormalisableRange();
    // The parameter's own conversion clamps to the range and snaps to its steps.
    return Value { p.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, real)),
                   real < range.start || real > range.end };
}

std::optional<Value> fromStored (const juce::RangedAudioParameter& p, const juce::String& text)
{
    return fromReal (p, untrusted::parseNumber (text));
}

float realOf (const juce::RangedAudioParameter& p, float normalised)
{
    return p.convertFrom0to1 (normalised);
}

juce::String toStored (double real)
{
    return juce::String (numbers::asXml (real));
}
} // namespace parameterCodec
