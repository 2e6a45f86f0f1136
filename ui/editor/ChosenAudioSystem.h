#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

// The standalone program's audio, as its user chose it. The framework reads the saved audio set-up
// but opens nothing for a system chosen without naming its devices (deviceType="JACK" alone), and
// falls back quietly to another system when the chosen one has no devices (no JACK server runs).
// This opens the chosen system's default devices in both cases; when it cannot, it leaves no other
// system playing and says why.
namespace chosenAudioSystem
{
// The audio system the saved set-up names ("JACK", "ALSA"...), or none when nothing was chosen.
juce::String savedChoice (const juce::XmlElement* savedSetup);

// Makes `devices` play through `chosen` (a no-op when it already does or nothing was chosen).
// Returns why it cannot, in words for the user, or nothing when it plays as chosen.
juce::String open (juce::AudioDeviceManager& devices, const juce::String& chosen);
} // namespace chosenAudioSystem
