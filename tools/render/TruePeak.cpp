#include "TruePeak.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace
{
constexpr int tapCount = 49;
// Coefficients this small are left out, as the reference leaves them out (the sinc's zeros).
constexpr double negligible = 0.000001;
// Blocks this long are measured or skipped as a whole.
constexpr size_t blockFrames = 1024;
// Covers the rounding of an interpolated point (a sum of a few dozen products, then a float).
constexpr double roundingMargin = 1.0e-5;
constexpr double pi = 3.14159265358979323846;

float loudestOf (const float* samples, size_t count)
{
    size_t i = 0;
    float loudest = 0.0f;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 most = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
        most = _mm_max_ps (most, _mm_and_ps (magnitude, _mm_loadu_ps (samples + i)));
    float lanes[4];
    _mm_storeu_ps (lanes, most);
    loudest = std::max ({ lanes[0], lanes[1], lanes[2], lanes[3] });
#endif
    for (; i < count; ++i)
        loudest = std::max (loudest, std::abs (samples[i]));
    return loudest;
}

int oversamplingFor (double rate)
{
    return rate < 96000.0 ? 4 : rate < 192000.0 ? 2 : 1;
}
} // namespace

TruePeak::TruePeak (int numChannels, double sampleRate) : channels (numChannels), factor (oversamplingFor (sampleRate))
{
    if (factor == 1)
        return;  // the sample peak is the true peak
    const int delay = (tapCount + factor - 1) / factor;
    history = (size_t) delay - 1;
    taps.assign ((size_t) delay, { 0.0, 0.0, 0.0, 0.0 });
    for (int j = 0; j < tapCount; ++j)
    {
        // The windowed sinc, phase j % factor, reaching j / factor frames back.
        const double m = (double) j - (double) (tapCount - 1) / 2.0;
        double c = 1.0;
        if (std::abs (m) > negligible)
            c = std::sin (m * pi / factor) / (m * pi / factor);
        c *= 0.5 * (1 - std::cos (2 * pi * j / (tapCount - 1)));
        if (std::abs (c) > negligible)
            taps[(size_t) (j / factor)][(size_t) (j % factor)] = c;
    }
    for (const auto& t : taps)
    {
        // Phases 1 and up: phase 0 is a sample itself.
        const double most = std::max ({ std::abs (t[1]), std::abs (t[2]), std::abs (t[3]) });
        reachOf.push_back ((float) (most * (1.0 + roundingMargin)));
        bound += std::max (std::abs (t[0]), most);
    }
    bound *= 1.0 + roundingMargin;
    frames.assign (history * (size_t) channels, 0.0f);  // the stream begins after silence, as the reference's filter does
}

void TruePeak::add (const float* interleaved, size_t count)
{
    if (count == 0)
        return;
    const size_t width = (size_t) channels;
    if (factor == 1)
    {
        highest = std::max (highest, (double) loudestOf (interleaved, count * width));
        return;
    }
    frames.resize ((history + count) * width);
    std::memcpy (frames.data() + history * width, interleaved, count * width * sizeof (float));

    for (size_t start = 0; start < count; start += blockFrames)
    {
        const size_t length = std::min (blockFrames, count - start);
        // The block's frames begin at `history + start`; its points reach back over the `history` frames before.
        const float* reach = frames.data() + start * width;
        if (bound * (double) loudestOf (reach, (history + length) * width) > highest)
            measure (reach, length);
    }
    std::memmove (frames.data(), frames.data() + count * width, history * width * sizeof (float));
    frames.resize (history * width);
}

void TruePeak::measure (const float* reach, size_t length)
{
    const size_t width = (size_t) channels;
    const size_t delay = taps.size();
    // Phase 0 is the sample `history / 2` frames back (the sinc's other zeros are left out): the
    // block's samples stand for it.
    float top = std::max ((float) highest, loudestOf (reach, (history + length) * width));

    magnitudes.resize (history + length);
    localBounds.resize (length);
    for (size_t ch = 0; ch < width; ++ch)
    {
        // The other phases' points, bounded first from the frames they reach (cheap, in float, a
        // short filter over magnitudes that vectorises): most cannot beat the peak found.
        for (size_t i = 0; i < history + length; ++i)
            magnitudes[i] = std::abs (reach[i * width + ch]);
        size_t n = 0;
#if defined(__SSE2__) || defined(_M_X64)
        for (; n + 4 <= length; n += 4)
        {
            __m128 sum = _mm_setzero_ps();
            for (size_t k = 0; k < delay; ++k)
                sum = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (reachOf[k]), _mm_loadu_ps (magnitudes.data() + history - k + n)));
            _mm_storeu_ps (localBounds.data() + n, sum);
        }
#endif
        for (; n < length; ++n)
        {
            float sum = 0.0f;
            for (size_t k = 0; k < delay; ++k)
                sum += reachOf[k] * magnitudes[history - k + n];
            localBounds[n] = sum;
        }

        for (size_t n = 0; n < length; ++n)
        {
            if (localBounds[n] <= top)
                continue;
            // x[n - k] is the frame k back from the newest, which sits `history` frames into `reach`.
            const float* newest = reach + (history + n) * width + ch;
#if defined(__SSE2__) || defined(_M_X64)
            __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
            for (size_t k = 0; k < delay; ++k)
            {
                const __m128d x = _mm_set1_pd ((double) newest[-(std::ptrdiff_t) (k * width)]);
                low = _mm_add_pd (low, _mm_mul_pd (x, _mm_loadu_pd (taps[k].data())));
                high = _mm_add_pd (high, _mm_mul_pd (x, _mm_loadu_pd (taps[k].data() + 2)));
            }
            double sums[4];
            _mm_storeu_pd (sums, low);
            _mm_storeu_pd (sums + 2, high);
#else
            double sums[4] {};
            for (size_t k = 0; k < delay; ++k)
            {
                const double x = (double) newest[-(std::ptrdiff_t) (k * width)];
                for (int f = 0; f < 4; ++f)
                    sums[f] += x * taps[k][(size_t) f];
            }
#endif
            for (int f = 1; f < factor; ++f)
                top = std::max (top, std::abs ((float) sums[f]));
        }
    }
    highest = std::max (highest, (double) top);
}
