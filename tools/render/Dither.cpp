/*
 * Rounds float audio to the steps of an integer format, or limits it to ±1, and counts the samples
 * it had to limit. Up to 24 bits, TpdfDither::apply leaves floats lying exactly on steps, so
 * toIntegerSamples converts them with no further rounding. For each limited sample, InputLevels
 * tells whether the input already stood at full scale there.
 */
#include "Dither.h"

// At 16 bits, steps is 32768 and fullScale 32767. A zero seed becomes 1, since xorshift would stay
// at 0 forever.
TpdfDither::TpdfDither (int bits, juce::uint32 seed)
    : steps ((double) (1u << (bits - 1))),
      fullScale ((double) ((1u << (bits - 1)) - 1)),
      state (seed != 0 ? seed : 1u)
{
}

namespace
{
Clips limitedAt (const InputLevels& input, int channel, int index) noexcept
{
    return { 1, input.atFullScale (channel, index) ? 1 : 0 };
}
} // namespace

float InputLevels::fullScaleOf (int bits, bool isFloat) noexcept
{
    if (isFloat || bits <= 1 || bits > 24)
        return 1.0f;  // 32-bit steps are finer than a float's: its largest step reads as 1
    const double steps = (double) (1u << (bits - 1));
    // 16 bits give 32767 / 32768, about 0.99997.
    return (float) ((steps - 1.0) / steps);
}

double TpdfDither::nextUniform() noexcept
{
    // xorshift32: fast, and the same noise for the same file every time.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits give a value from 0 up to, but not including, 1.
    return (double) (state >> 8) * (1.0 / 16777216.0);
}

Clips toIntegerSamples (const juce::AudioBuffer<float>& audio, int numSamples, int bits, std::vector<int>& storage,
                        std::vector<const int*>& channels, const InputLevels& input)
{
    const double steps = (double) (1u << (bits - 1)), fullScale = steps - 1.0;
    const int shift = 32 - bits;
    const int numChannels = audio.getNumChannels();
    storage.resize ((size_t) numChannels * (size_t) numSamples);
    // The extra null entry ends the channel list, as JUCE's writers expect.
    channels.assign ((size_t) numChannels + 1, nullptr);
    Clips clipped;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* in = audio.getReadPointer (ch);
        int* out = storage.data() + (size_t) ch * (size_t) numSamples;
        for (int i = 0; i < numSamples; ++i)
        {
            double step = std::round ((double) in[i] * steps);
            // The range is symmetric: at 16 bits, -1.0 rounds to -32768, is limited to -32767 and
            // counts as limited.
            if (step > fullScale || step < -fullScale)
            {
                step = step > 0 ? fullScale : -fullScale;
                clipped += limitedAt (input, ch, i);
            }
            // Multiplying left-aligns negative steps too: at 16 bits, -32767 becomes -32767 *
            // 65536, which still fits 32 bits.
            out[i] = (int) (juce::uint32) ((juce::int64) step * (1ll << shift));
        }
        channels[(size_t) ch] = out;
    }
    return clipped;
}

Clips TpdfDither::apply (juce::AudioBuffer<float>& audio, int numSamples, const InputLevels& input) noexcept
{
    Clips clipped;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* data = audio.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const double triangular = nextUniform() - nextUniform();  // −1..1 step, peak at 0
            double step = std::round ((double) data[i] * steps + triangular);
            if (step > fullScale || step < -fullScale)
            {
                step = step > 0 ? fullScale : -fullScale;
                clipped += limitedAt (input, ch, i);
            }
            data[i] = (float) (step / steps);
        }
    }
    return clipped;
}

// A sample at exactly ±1 passes unchanged and uncounted.
Clips limitToFullScale (juce::AudioBuffer<float>& audio, int numSamples, const InputLevels& input) noexcept
{
    Clips limited;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto* data = audio.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            if (std::abs (data[i]) > 1.0f)
            {
                data[i] = data[i] > 0.0f ? 1.0f : -1.0f;
                limited += limitedAt (input, ch, i);
            }
    }
    return limited;
}
