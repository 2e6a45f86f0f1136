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
} // namespace

struct LoudnessMeter::State
{
    explicit State (ebur128_state* s) : meter (s) {}
    ~State() { ebur128_destroy (&meter); }
    ebur128_state* meter;
};

LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate, bool truePeak) : channels (numChannels)
{
    if (auto* s = ebur128_init ((unsigned int) numChannels, (unsigned long) sampleRate, EBUR128_MODE_I))
        state = std::make_unique<State> (s);
    if (truePeak)
        this->truePeak.emplace (numChannels, sampleRate);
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
        float* out = interleaved.data() + ch;
        for (int i = 0; i < frames; ++i)
            out[(size_t) i * (size_t) channels] = in[i];
        samplePeak = std::max (samplePeak, audio.getMagnitude (ch, 0, frames));
    }
    ebur128_add_frames_float (state->meter, interleaved.data(), (size_t) frames);
    if (truePeak)
        truePeak->add (interleaved.data(), (size_t) frames);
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
    return toDb (samplePeak);
}

double LoudnessMeter::truePeakDb() const
{
    // Never below the sample peak, as libebur128 reports it.
    return toDb (truePeak ? std::max (truePeak->peak(), (double) samplePeak) : 0.0);
}
