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

// An integer format's samples for the writer: each value rounded to the format's steps and limited
// to its full scale (exact for what TpdfDither prepared), left-aligned in 32 bits as the writers
// take integers, which they then write exactly (a float conversion of their own could land a step
// off: +32766 for +32767). Returns how many samples had to be limited; `channels` points into
// `storage`.
juce::int64 toIntegerSamples (const juce::AudioBuffer<float>& audio, int numSamples, int bits, std::vector<int>& storage,
                              std::vector<const int*>& channels);

// Limits samples to ±1, full scale for a lossy codec's decoder; returns how many it limited.
juce::int64 limitToFullScale (juce::AudioBuffer<float>& audio, int numSamples) noexcept;
