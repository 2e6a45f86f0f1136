/*
 * Designs bell and high-shelf coefficients and evaluates their response. The costly tangent sits
 * apart in prewarp, so a caller with fixed frequencies computes it once per sample rate and
 * redesigns only the gain.
 */
#include "FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

float amplitudeFromDb (float gainDb) noexcept
{
    // Dividing by 40 gives the square root of the linear gain: 12 dB makes A about 2 and A * A
    // about 4.
    return std::pow (10.0f, gainDb / 40.0f);
}
} // namespace

float prewarp (double sampleRate, float frequencyHz) noexcept
{
    // The tangent grows without bound towards half the sample rate, hence the cap.
    const double limit = sampleRate * maxDesignFractionOfSampleRate;
    const double f = std::min ((double) frequencyHz, limit);
    return (float) std::tan (pi * f / sampleRate);
}

SvfCoefficients designBell (float prewarpedG, float q, float gainDb) noexcept
{
    const float A = amplitudeFromDb (gainDb);
    SvfCoefficients c;
    c.g  = prewarpedG;
    c.k  = 1.0f / (q * A);
    c.m0 = 1.0f;
    // Zero at 0 dB, so the bell then passes its input unchanged.
    c.m1 = c.k * (A * A - 1.0f);
    c.m2 = 0.0f;
    return c;
}

SvfCoefficients designHighShelf (float prewarpedG, float q, float gainDb) noexcept
{
    const float A = amplitudeFromDb (gainDb);
    SvfCoefficients c;
    c.g  = prewarpedG * std::sqrt (A);
    c.k  = 1.0f / q;
    c.m0 = A * A;
    c.m1 = c.k * (1.0f - A) * A;
    // Cancels m0 down to unity at low frequencies; far above the shelf only m0, the full gain,
    // remains.
    c.m2 = 1.0f - A * A;
    return c;
}

SvfCoefficients makeBell (double sampleRate, float frequencyHz, float q, float gainDb) noexcept
{
    return designBell (prewarp (sampleRate, frequencyHz), q, gainDb);
}

SvfCoefficients makeHighShelf (double sampleRate, float frequencyHz, float q, float gainDb) noexcept
{
    return designHighShelf (prewarp (sampleRate, frequencyHz), q, gainDb);
}

float magnitudeAt (const SvfCoefficients& c, double frequency, double sampleRate) noexcept
{
    const float v = (float) std::tan (pi * frequency / sampleRate) / c.g;
    const std::complex<float> quotient = std::complex<float> (c.m2, c.m1 * v) / std::complex<float> (1.0f - v * v, c.k * v);
    // The floor, -120 dB, keeps a caller's log10 finite.
    return std::max (std::abs (c.m0 + quotient), 0.000001f);
}
