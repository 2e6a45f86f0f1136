#include "TruePeak.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>

struct TruePeak::Meter
{
    explicit Meter (ebur128_state* s) : state (s) {}
    ~Meter() { ebur128_destroy (&state); }
    ebur128_state* state;
};

namespace
{
// Blocks this long are measured or skipped as a whole: short enough that a loud moment does not
// drag much quiet audio through the interpolator, long enough that the history fed before each
// is small beside it.
constexpr size_t blockFrames = 1024;
// Impulse responses longer than this are not expected (libebur128's is 13 frames at 4x).
constexpr size_t longestHistory = 256;
// Covers the float rounding of an interpolated point (a sum of a few dozen products).
constexpr double roundingMargin = 1.0e-5;

ebur128_state* newMeter (int channels, double rate)
{
    return ebur128_init ((unsigned int) channels, (unsigned long) rate, EBUR128_MODE_TRUE_PEAK);
}

// The highest of the channels' true peaks in the meter's last call.
double lastPeak (ebur128_state* state, int channels)
{
    double highest = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double p = 0.0;
        if (ebur128_prev_true_peak (state, (unsigned int) ch, &p) == EBUR128_SUCCESS)
            highest = std::max (highest, p);
    }
    return highest;
}
} // namespace

TruePeak::TruePeak (int numChannels, double sampleRate) : channels (numChannels)
{
    auto* state = newMeter (channels, sampleRate);
    if (state == nullptr)
        return;
    meter = std::make_unique<Meter> (state);

    // The filter's impulse response, one frame per call: each call reports the largest of the
    // output phases for that input frame, so their sum bounds every phase's sum of |coefficients|.
    Meter probe (newMeter (channels, sampleRate));
    if (probe.state == nullptr)
    {
        meter.reset();
        return;
    }
    std::vector<float> frame ((size_t) channels, 0.0f);
    frame[0] = 1.0f;
    for (size_t i = 0; i < longestHistory; ++i)
    {
        ebur128_add_frames_float (probe.state, frame.data(), 1);
        frame[0] = 0.0f;
        const double reach = lastPeak (probe.state, channels);
        if (reach > 0.0)
        {
            bound += reach;
            history = i + 1;
        }
    }
    bound *= 1.0 + roundingMargin;
    frames.assign (history * (size_t) channels, 0.0f);  // the stream begins after silence, as the library's filter does
}

TruePeak::~TruePeak() = default;

void TruePeak::add (const float* interleaved, size_t count)
{
    if (meter == nullptr || count == 0)
        return;
    const size_t width = (size_t) channels;
    frames.resize ((history + count) * width);
    std::memcpy (frames.data() + history * width, interleaved, count * width * sizeof (float));

    for (size_t start = 0; start < count; start += blockFrames)
    {
        const size_t length = std::min (blockFrames, count - start);
        // The block's frames in `frames` begin at `history + start`; the points they produce reach
        // back over the `history` frames before.
        const float* reach = frames.data() + start * width;
        float loudest = 0.0f;
        for (size_t i = 0; i < (history + length) * width; ++i)
            loudest = std::max (loudest, std::abs (reach[i]));
        if (bound * (double) loudest <= highest)
            continue;
        if (history > 0)
            ebur128_add_frames_float (meter->state, reach, history);
        ebur128_add_frames_float (meter->state, reach + history * width, length);
        highest = std::max (highest, lastPeak (meter->state, channels));
    }
    std::memmove (frames.data(), frames.data() + count * width, history * width * sizeof (float));
    frames.resize (history * width);
}
