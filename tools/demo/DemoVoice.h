#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A synthetic voice for demos, reviews and soak runs: a gliding glottal buzz through three
// formants, breaths, "s" hiss bursts and pauses with a low noise floor. Deterministic for a seed,
// and rendered in pieces of any length, so hours of it need no memory.
class DemoVoice
{
public:
    DemoVoice (double sampleRate, juce::uint32 seed = 1);

    // Writes the next `numSamples` into `channels` (one or two).
    void render (float* const* channels, int numChannels, int numSamples);

private:
    struct Resonator
    {
        Resonator (double frequency, double bandwidth, double rate);
        double process (double x);
        double a1, a2, gain, y1 = 0, y2 = 0;
    };

    double rate;
    juce::Random random;
    Resonator f1, f2, f3;
    juce::int64 position = 0;
    double phase = 0, hissLowpass = 0;
};

// The whole voice at once, for short pieces.
juce::AudioBuffer<float> makeDemoVoice (double sampleRate, double seconds, int channels, juce::uint32 seed = 1);
