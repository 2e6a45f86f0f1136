#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Samples limited to an output's full scale, and of them those where the input itself already
// stood at its full scale: the input's clipping passed on, not the render's.
struct Clips
{
    juce::int64 limited = 0, atInputFullScale = 0;

    juce::int64 byRender() const noexcept { return limited - atInputFullScale; }
    Clips& operator+= (const Clips& other) noexcept
    {
        limited += other.limited;
        atInputFullScale += other.atInputFullScale;
        return *this;
    }
};

// The input beside its output, sample for sample (the renderer adds no latency), and the level
// at which its own format stands at full scale.
struct InputLevels
{
    const juce::AudioBuffer<float>* audio = nullptr;
    float fullScale = 1.0f;
    // Or, where the input is no longer at hand (a second pass over the kept enhancement): where it
    // stood at full scale, frame by frame and channel by channel, from frame `start` on.
    const std::vector<bool>* atFullScaleOnce = nullptr;
    int channels = 1;
    juce::int64 start = 0;

    // An integer format of `bits` is at full scale from its largest step on; float and decoded
    // codecs at 1.
    static float fullScaleOf (int bits, bool isFloat) noexcept;

    bool atFullScale (int channel, int index) const noexcept
    {
        if (atFullScaleOnce != nullptr)
            return (*atFullScaleOnce)[(size_t) ((start + index) * channels + channel)];
        return audio != nullptr && std::abs (audio->getSample (channel, index)) >= fullScale;
    }
};

// Prepares float audio for an integer sample format: adds TPDF dither of ±1 step, rounds to the
// format's steps and limits to its full scale, so the writer's own conversion is exact. Counts
// the samples that had to be limited: a clip is reported, never silent.
class TpdfDither
{
public:
    TpdfDither (int bits, juce::uint32 seed);

    // In place over the first `numSamples` of every channel; returns the samples that clipped.
    Clips apply (juce::AudioBuffer<float>& audio, int numSamples, const InputLevels& input = {}) noexcept;

private:
    double nextUniform() noexcept;

    double steps, fullScale;
    juce::uint32 state;
};

// An integer format's samples for the writer: each value rounded to the format's steps and limited
// to its full scale (exact for what TpdfDither prepared), left-aligned in 32 bits as the writers
// take integers, which they then write exactly (a float conversion of their own could land a step
// off: +32766 for +32767). Returns the samples that had to be limited; `channels` points into
// `storage`.
Clips toIntegerSamples (const juce::AudioBuffer<float>& audio, int numSamples, int bits, std::vector<int>& storage,
                        std::vector<const int*>& channels, const InputLevels& input = {});

// Limits samples to ±1, full scale for a lossy codec's decoder; returns the samples it limited.
Clips limitToFullScale (juce::AudioBuffer<float>& audio, int numSamples, const InputLevels& input = {}) noexcept;
