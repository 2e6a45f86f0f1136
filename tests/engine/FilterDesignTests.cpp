/*
 * Checks the bell and high-shelf designs from two sides: their coefficients against closed
 * formulas, and the response those coefficients give. The response is computed from the
 * coefficients as a complex transfer function, and is also measured by running a sine through
 * svfStep. Agreement of the two shows that the step realises the coefficients it is given; whether
 * those are the wanted ones is left to the formula and gain tests. The last tests cover prewarp
 * and low sample rates, where a centre frequency can lie above Nyquist.
 */
#include "engine/FilterDesign.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
constexpr double pi = 3.141592653589793;

// |H| of the analog prototype that the TPT filter maps exactly onto the bilinear frequency axis.
double analyticMagnitude (const SvfCoefficients& c, double frequency, double sampleRate)
{
    // Frequency on the prewarped axis relative to the filter's own: v is 1 where the tangent
    // equals g.
    const double v = std::tan (pi * frequency / sampleRate) / c.g;
    const std::complex<double> h = (double) c.m0 + std::complex<double> (c.m2, c.m1 * v) / std::complex<double> (1.0 - v * v, c.k * v);
    return std::abs (h);
}

double measuredMagnitude (const SvfCoefficients& c, double frequency, double sampleRate)
{
    // The first second lets the filter's transient die away and is not measured. The half second
    // after it holds 50 whole periods at 100 Hz, so the RMS is steady.
    const int settle = (int) sampleRate, measure = (int) sampleRate / 2;
    const auto in = signals::sine (frequency, sampleRate, settle + measure);
    std::vector<float> out (in.size());
    SvfState state;
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = svfStep (in[i], c, state).output;
    return signals::rms (out.data() + settle, measure) / signals::rms (in.data() + settle, measure);
}

struct DesignCase
{
    const char* name;
    bool shelf;
    double sampleRate;
    float frequency, q, gainDb;
};

SvfCoefficients design (const DesignCase& d)
{
    return d.shelf ? makeHighShelf (d.sampleRate, d.frequency, d.q, d.gainDb) : makeBell (d.sampleRate, d.frequency, d.q, d.gainDb);
}
} // namespace

TEST (FilterDesign, ZeroDecibelsIsAPassThrough)
{
    for (auto c : { makeBell (48000, 4200, 0.8f, 0), makeHighShelf (48000, 9000, 0.6f, 0) })
    {
        EXPECT_EQ (c.m0, 1.0f);
        EXPECT_EQ (c.m1, 0.0f);
        EXPECT_EQ (c.m2, 0.0f);
    }
}

TEST (FilterDesign, CoefficientsFollowTheDesignFormulas)
{
    const double fs = 44100;
    // A is the square root of the linear gain, hence 40 and not 20: 6 dB gives A = 1.4125 and A² =
    // 1.995.
    const double A6 = std::pow (10.0, 6.0 / 40.0), A12 = std::pow (10.0, 12.0 / 40.0);
    const double t42 = std::tan (pi * 4200 / fs), t90 = std::tan (pi * 9000 / fs);

    const auto bell = makeBell (fs, 4200, 0.8f, 6);
    EXPECT_FLOAT_EQ (bell.g, (float) t42);
    EXPECT_FLOAT_EQ (bell.k, (float) (1 / (0.8 * A6)));
    EXPECT_FLOAT_EQ (bell.m1, (float) (1 / (0.8 * A6) * (A6 * A6 - 1)));
    EXPECT_EQ (bell.m0, 1.0f);
    EXPECT_EQ (bell.m2, 0.0f);

    // The weights fix both ends of the shelf: far below the corner m0 + m2 = 1, far above it only
    // m0 = A² remains, 3.98 for 12 dB.
    const auto shelf = makeHighShelf (fs, 9000, 0.6f, 12);
    EXPECT_FLOAT_EQ (shelf.g, (float) (t90 * std::sqrt (A12)));
    EXPECT_FLOAT_EQ (shelf.k, 1.6666666f);
    EXPECT_FLOAT_EQ (shelf.m0, (float) (A12 * A12));
    EXPECT_FLOAT_EQ (shelf.m1, (float) (1 / 0.6 * (1 - A12) * A12));
    EXPECT_FLOAT_EQ (shelf.m2, (float) (1 - A12 * A12));
}

TEST (FilterDesign, ResponseMatchesTheAnalyticMagnitude)
{
    const DesignCase cases[] = {
        { "presence +6", false, 48000, 4200, 0.8f, 6 },
        { "presence +2.5 at 44.1k", false, 44100, 4200, 0.8f, 2.5f },
        { "air +12", true, 48000, 9000, 0.6f, 12 },
        { "stereo air +16", true, 96000, 7650, 0.6f, 16 },
        { "air +12 at 22.05k", true, 22050, 9000, 0.6f, 12 },
    };
    for (const auto& d : cases)
    {
        const auto c = design (d);
        // The last frequency follows the rate to stay just below Nyquist, where the bilinear
        // warping is strongest.
        for (double f : { 100.0, 1000.0, 4200.0, 7650.0, 9000.0, 0.45 * d.sampleRate })
        {
            const double expected = 20 * std::log10 (analyticMagnitude (c, f, d.sampleRate));
            const double measured = 20 * std::log10 (measuredMagnitude (c, f, d.sampleRate));
            EXPECT_NEAR (measured, expected, 0.05) << d.name << " at " << f << " Hz";
        }
    }
}

// At the bell's centre v is 1, so the response reduces to m0 + m1 / k = 1 + (A² - 1) = A², the
// full gain.
TEST (FilterDesign, BoostsReachTheirNominalGain)
{
    // The bell peaks at its gain at 4200 Hz; the shelf reaches A² at the top.
    EXPECT_NEAR (20 * std::log10 (analyticMagnitude (makeBell (48000, 4200, 0.8f, 6), 4200, 48000)), 6.0, 1e-4);
    const auto shelf = makeHighShelf (96000, 9000, 0.6f, 12);
    EXPECT_NEAR (20 * std::log10 (analyticMagnitude (shelf, 40000, 96000)), 12.0, 0.1);
    EXPECT_NEAR (20 * std::log10 (analyticMagnitude (shelf, 100, 96000)), 0.0, 0.01);
}

// Compared exactly, so a clamp must leave even 9000 Hz at 22050 Hz, 0.41 of the rate, untouched.
TEST (FilterDesign, RatesWithAllFrequenciesBelowNyquistKeepTheExactTangent)
{
    for (double fs : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 })
        for (float f : { 4200.0f, 6000.0f, 7650.0f, 9000.0f })
            EXPECT_EQ (prewarp (fs, f), (float) std::tan (pi * f / fs)) << fs << " Hz, " << f;
}

TEST (FilterDesign, LowRatesStayStable)
{
    // Without the clamp the +12 dB shelf diverges at 11025 and 16000 Hz and the bell at 8000 Hz.
    for (double fs : { 8000.0, 11025.0, 16000.0, 22050.0 })
    {
        for (const auto& c : { makeBell (fs, 4200, 0.8f, 6), makeHighShelf (fs, 9000, 0.6f, 12),
                               makeHighShelf (fs, 7650, 0.6f, 16) })
        {
            // The bare tangent turns negative above Nyquist: 9000 Hz at 16000 Hz gives tan (0.5625
            // pi), about -5.
            EXPECT_GT (c.g, 0.0f) << fs;
            const auto in = signals::noise ((int) fs * 2);
            SvfState state;
            float peak = 0;
            for (float x : in)
                peak = std::max (peak, std::abs (svfStep (x, c, state).output));
            EXPECT_LT (peak, 40.0f) << fs;  // +16 dB on full-scale noise stays well below this
        }
    }
}
