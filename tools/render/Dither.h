#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Prepares float audio for an integer sample format: adds TPDF dither of ±1 step, rounds to the
// format's steps and limits to its full scale, so the writer's own conversion is exact. Counts
// the samples that had to be limited: a clip is reported, never silent.
class TpdfDither
{
public:
    TpdfDither (int bits, juce::uint32 seed);

    // In place over the first `numSamples` of every channel; returns how many samples clipped.
    juce::int64 apply (juce::AudioBuffer<float>& audio, int numSamples) noexcept;

private:
    double nextUniform() noexcept;

    double steps, fullScale;
    juce::uint32 state;
};
