#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A synthetic voice for demos, reviews and soak runs: a gliding glottal buzz through three
// formants, breaths, "s" hiss bursts and pauses with a low noise floor. Deterministic for a seed.
juce::AudioBuffer<float> makeDemoVoice (double sampleRate, double seconds, int channels, juce::uint32 seed = 1);
