/*
 * Looks up the atomic value behind each parameter once, at construction, and turns those values
 * into engine settings at each read.
 */
#include "EngineSettingsSource.h"

#include "Parameters.h"

namespace
{
bool isOn (const std::atomic<float>* value) noexcept
{
    return value->load() > 0.5f;
}
} // namespace

// An ID without a parameter would leave a null pointer here, and read follows them unchecked.
EngineSettingsSource::EngineSettingsSource (juce::AudioProcessorValueTreeState& parameters)
    : presence (parameters.getRawParameterValue (parameterIds::presence)),
      air (parameters.getRawParameterValue (parameterIds::air)),
      silk (parameters.getRawParameterValue (parameterIds::silk)),
      clean (parameters.getRawParameterValue (parameterIds::clean)),
      stereo (parameters.getRawParameterValue (parameterIds::stereo)),
      bypass (parameters.getRawParameterValue (parameterIds::bypass)),
      trim (parameters.getRawParameterValue (parameterIds::trim)),
      mix (parameters.getRawParameterValue (parameterIds::mix)),
      listen (parameters.getRawParameterValue (parameterIds::listen)),
      match (parameters.getRawParameterValue (parameterIds::match))
{
}

EngineSettings EngineSettingsSource::read() const noexcept
{
    // Each load is atomic by itself, not the ten together, so a read during a preset change can
    // mix old and new values. Percentages become fractions (40 gives 0.4); trim stays in decibels.
    EngineSettings s;
    s.presence = presence->load() * 0.01f;
    s.air = air->load() * 0.01f;
    s.silk = silk->load() * 0.01f;
    s.clean = isOn (clean);
    s.stereoAir = isOn (stereo);
    s.bypass = isOn (bypass);
    s.trimDb = trim->load();
    s.mix = mix->load() * 0.01f;
    s.listen = isOn (listen);
    s.match = isOn (match);
    return s;
}
