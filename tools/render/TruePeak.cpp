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
constexpr size_t blockFrames = 128;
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

TruePeak::TruePeak (int channels, double sampleRate) : factor (oversamplingFor (sampleRate))
{
    recent.resize ((size_t) channels);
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
    std::array<double, 4> reachOfPhase {};  // each phase's sum of |coefficient|
    for (const auto& t : taps)
    {
        // Phases 1 and up: phase 0 is a sample itself.
        const double most = std::max ({ std::abs (t[1]), std::abs (t[2]), std::abs (t[3]) });
        reachOf.push_back ((float) (most * (1.0 + roundingMargin)));
        for (size_t f = 0; f < 4; ++f)
            reachOfPhase[f] += std::abs (t[f]);
    }
    bound = std::max (1.0, *std::max_element (reachOfPhase.begin(), reachOfPhase.end()));
    bound *= 1.0 + roundingMargin;
    for (auto& r : recent)
        r.assign (history, 0.0f);  // the stream begins after silence, as the reference's filter does
}

void TruePeak::add (const float* const* channelData, size_t count)
{
    if (count == 0)
        return;
    for (size_t ch = 0; ch < recent.size(); ++ch)
    {
        if (factor == 1)
        {
            highest = std::max (highest, (double) loudestOf (channelData[ch], count));
            continue;
        }
        // Grown once to the largest block; never shrunk, so never cleared again.
        auto& r = recent[ch];
        if (r.size() < history + count)
            r.resize (history + count);
        std::memcpy (r.data() + history, channelData[ch], count * sizeof (float));
        for (size_t start = 0; start < count; start += blockFrames)
        {
            const size_t length = std::min (blockFrames, count - start);
            // The block's samples begin at `history + start`; its points reach back over the `history` samples before.
            const float* reach = r.data() + start;
            if (bound * (double) loudestOf (reach, history + length) > highest)
                measure (reach, length);
        }
        std::memmove (r.data(), r.data() + count, history * sizeof (float));
    }
}

void TruePeak::measure (const float* reach, size_t length)
{
    // Phase 0 is the sample `history / 2` back (the sinc's other zeros are left out): the block's
    // samples stand for it.
    float top = std::max ((float) highest, loudestOf (reach, history + length));
    magnitudes.resize (history + length);
    for (size_t i = 0; i < history + length; ++i)
        magnitudes[i] = std::abs (reach[i]);

    // Runs of points the whole block's bound let through, bounded again alone.
    for (size_t start = 0; start < length; start += runLength)
    {
        const size_t count = std::min (runLength, length - start);
        if ((float) bound * loudestOf (magnitudes.data() + start, history + count) <= top)
            continue;
        const auto localBounds = boundsOf (magnitudes.data() + start, count);
        for (size_t n = 0; n < count; ++n)
            if (localBounds[n] > top)
                top = std::max (top, pointsAt (reach + history + start + n));
    }
    highest = std::max (highest, (double) top);
}

std::array<float, TruePeak::runLength> TruePeak::boundsOf (const float* reachMagnitudes, size_t count) const
{
    // Each of the other phases' points is at most the sum of its samples' magnitudes times the
    // largest of the phases' coefficients for each: cheap, in float, a short filter that vectorises.
    const size_t delay = taps.size();
    std::array<float, runLength> sums {};
    const float* newest = reachMagnitudes + history;
#if defined(__SSE2__) || defined(_M_X64)
    if (count == runLength)
    {
        // Four sums at once: each is a chain of additions, and four chains keep the adder busy.
        __m128 s[4] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
        for (size_t k = 0; k < delay; ++k)
        {
            const __m128 c = _mm_set1_ps (reachOf[k]);
            for (size_t v = 0; v < 4; ++v)
                s[v] = _mm_add_ps (s[v], _mm_mul_ps (c, _mm_loadu_ps (newest + 4 * v - k)));
        }
        for (size_t v = 0; v < 4; ++v)
            _mm_storeu_ps (sums.data() + 4 * v, s[v]);
        return sums;
    }
#endif
    for (size_t n = 0; n < count; ++n)
        for (size_t k = 0; k < delay; ++k)
            sums[n] += reachOf[k] * newest[(std::ptrdiff_t) n - (std::ptrdiff_t) k];
    return sums;
}

float TruePeak::pointsAt (const float* newest) const
{
    // x[n - k] is the sample k back from the newest.
    const size_t delay = taps.size();
#if defined(__SSE2__) || defined(_M_X64)
    __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
    for (size_t k = 0; k < delay; ++k)
    {
        const __m128d x = _mm_set1_pd ((double) newest[-(std::ptrdiff_t) k]);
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
        const double x = (double) newest[-(std::ptrdiff_t) k];
        for (size_t f = 0; f < 4; ++f)
            sums[f] += x * taps[k][f];
    }
#endif
    float most = 0.0f;
    for (int f = 1; f < factor; ++f)
        most = std::max (most, std::abs ((float) sums[f]));
    return most;
}
