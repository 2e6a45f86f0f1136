#include "Loudness.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

namespace
{
double toDb (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
}

// The highest of the channels' peaks as `peakOf` reads them (sample or true peak), in dB.
double highestPeakDb (ebur128_state* meter, int channels, int (*peakOf) (ebur128_state*, unsigned int, double*))
{
    double peak = 0.0;
    for (int ch = 0; ch < channels && meter != nullptr; ++ch)
    {
        double p = 0.0;
        if (peakOf (meter, (unsigned int) ch, &p) == EBUR128_SUCCESS)
            peak = std::max (peak, p);
    }
    return toDb (peak);
}
} // namespace

struct LoudnessMeter::State
{
    explicit State (ebur128_state* s) : meter (s) {}
    ~State() { ebur128_destroy (&meter); }
    ebur128_state* meter;
};

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate, bool truePeak) : channels (numChannels)
{
    const int mode = EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    if (auto* s = ebur128_init ((unsigned int) numChannels, (unsigned long) sampleRate, mode))
        state = std::make_unique<State> (s);
}

LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add (const juce::AudioBuffer<float>& audio, int frames)
{
    if (state == nullptr || frames <= 0)
        return;
    interleaved.resize ((size_t) frames * (size_t) channels);
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = audio.getReadPointer (ch);
        for (int i = 0; i < frames; ++i)
            interleaved[(size_t) i * (size_t) channels + (size_t) ch] = in[i];
    }
    ebur128_add_frames_float (state->meter, interleaved.data(), (size_t) frames);
}

double LoudnessMeter::integratedLufs() const
{
    double lufs = -std::numeric_limits<double>::infinity();
    if (state != nullptr && ebur128_loudness_global (state->meter, &lufs) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return std::isfinite (lufs) ? lufs : -std::numeric_limits<double>::infinity();
}

double LoudnessMeter::samplePeakDb() const
{
    return highestPeakDb (state != nullptr ? state->meter : nullptr, channels, ebur128_sample_peak);
}

double LoudnessMeter::truePeakDb() const
{
    return highestPeakDb (state != nullptr ? state->meter : nullptr, channels, ebur128_true_peak);
}
