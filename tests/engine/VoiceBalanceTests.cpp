// Learn's measure of a voice: its third-octave balance over the frames where it sounds.
#include "engine/VoiceBalance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// White noise (flat power per hertz), repeatable.
struct Noise
{
    unsigned state = 12345;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return (float) ((double) (state >> 8) / 8388608.0 - 1.0);
    }
};

std::vector<float> signal (double rate, double seconds, const std::function<float (size_t, double)>& sample)
{
    std::vector<float> out ((size_t) (seconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = sample (i, (double) i / rate);
    return out;
}

VoiceBalance::Measure measured (double rate, const std::vector<float>& mid)
{
    VoiceBalance balance (rate);
    // In uneven pieces, as blocks arrive.
    for (size_t start = 0; start < mid.size();)
    {
        const int n = (int) std::min<size_t> (mid.size() - start, 300 + start % 777);
        balance.add (mid.data() + start, n);
        start += (size_t) n;
    }
    return balance.measure();
}

// Flat noise holds power in proportion to a band's width, which grows with its centre.
double whiteBalance (const std::vector<int>& bands)
{
    double sum = 0.0;
    for (int b : bands)
        sum += VoiceBalance::bandCentresHz[(size_t) b];
    return sum / (double) bands.size();
}
} // namespace

TEST (VoiceBalance, ReadsABalanceWhateverItsLevel)
{
    const double reference = whiteBalance ({ 0, 1, 2, 3 });
    const double expectedBalance = 10.0 * std::log10 (whiteBalance ({ 6, 7, 8, 9 }) / reference);
    const double expectedAir = 10.0 * std::log10 (whiteBalance ({ 10, 11, 12 }) / reference);
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const float gain : { 0.3f, 0.03f, 0.003f })
        {
            Noise noise;
            const auto m = measured (rate, signal (rate, 4.0, [&] (size_t, double) { return gain * noise.next(); }));
            EXPECT_NEAR (m.balanceDb, expectedBalance, 0.3) << rate << " Hz, gain " << gain;
            ASSERT_TRUE (m.hasAir);
            EXPECT_NEAR (m.airBalanceDb, expectedAir, 0.3) << rate << " Hz, gain " << gain;
            EXPECT_EQ (m.activeFrames, m.frames) << "steady noise: every frame sounds";
        }
}

TEST (VoiceBalance, PausesAndTheirHissDoNotCount)
{
    const double rate = 48000.0;
    Noise hiss;
    // A voice of tones at the reference and presence bands, half a second on, half off; a hiss
    // 60 dB down all the time, which alone would read bright.
    const auto voiceAt = [&] (double t)
    {
        float v = 0.0f;
        for (const double f : { 1000.0, 1250.0, 1600.0, 2000.0, 4000.0, 5000.0, 6300.0, 8000.0 })
            v += (float) std::sin (2.0 * pi * f * t + f);
        return 0.1f * v;
    };
    const auto steadyVoice = measured (rate, signal (rate, 6.0, [&] (size_t, double t) { return voiceAt (t); }));
    const auto withPauses = measured (rate, signal (rate, 6.0, [&] (size_t, double t)
    {
        // Half a second on, half off, each edge a 20 ms fade (a hard switch would splash every band).
        const double phase = std::fmod (t, 1.0);
        const double fade = std::clamp (std::min (phase, 0.5 - phase) / 0.02, 0.0, 1.0);
        return (float) (0.5 - 0.5 * std::cos (pi * fade)) * voiceAt (t) + 0.0003f * hiss.next();
    }));
    EXPECT_NEAR (withPauses.balanceDb, steadyVoice.balanceDb, 0.2);
    EXPECT_NEAR ((double) withPauses.activeFrames / withPauses.frames, 0.5, 0.05);
    EXPECT_NEAR (withPauses.activeSeconds, 3.0, 0.2);
    // The air bands hold only the hiss: as loud in the pauses as in the voice, so no depth.
    for (int b : VoiceBalance::airBands)
        EXPECT_LT (withPauses.depthDb[(size_t) b], 3.0f) << VoiceBalance::bandCentresHz[(size_t) b];
    for (int b : VoiceBalance::referenceBands)
        EXPECT_GT (withPauses.depthDb[(size_t) b], 40.0f) << VoiceBalance::bandCentresHz[(size_t) b];
}

TEST (VoiceBalance, BandsAboveTheRecordingsBandwidthAreAbsent)
{
    const std::pair<double, std::vector<bool>> cases[] = {
        { 22050.0, { false, false, false } },  // nothing above 11 kHz
        { 32000.0, { true, true, false } },    // 16 kHz's band reaches past 16 kHz
        { 44100.0, { true, true, true } },
    };
    for (const auto& [rate, air] : cases)
    {
        Noise noise;
        const auto m = measured (rate, signal (rate, 2.0, [&] (size_t, double) { return 0.1f * noise.next(); }));
        for (size_t i = 0; i < air.size(); ++i)
            EXPECT_EQ (m.present[(size_t) VoiceBalance::airBands[i]], air[i]) << rate << " Hz, band " << i;
        EXPECT_EQ (m.hasAir, air[0] || air[1] || air[2]) << rate;
        EXPECT_TRUE (std::isfinite (m.balanceDb)) << rate;
    }
    // Nothing heard yet: nothing measured, and nothing made up.
    VoiceBalance empty (48000.0);
    const auto m = empty.measure();
    EXPECT_EQ (m.frames, 0);
    EXPECT_EQ (m.activeFrames, 0);
}

TEST (PowerSpectrum, EqualsTheWindowedTransformComputedDirectly)
{
    for (const int length : { 64, 512, 2048 })
    {
        std::vector<float> frame ((size_t) length);
        for (int i = 0; i < length; ++i)
            frame[(size_t) i] = (float) (std::sin (0.7 * i) + 0.3 * std::cos (2.1 * i + 0.2) + 0.01 * (i % 17));
        PowerSpectrum spectrum (length);
        std::vector<float> power;
        spectrum.compute (frame.data(), power);
        ASSERT_EQ (power.size(), (size_t) length / 2 + 1);
        double total = 0.0;
        std::vector<double> direct ((size_t) length / 2 + 1);
        for (int k = 0; k <= length / 2; ++k)
        {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < length; ++i)
            {
                const double w = (0.5 - 0.5 * std::cos (2.0 * pi * i / length)) * frame[(size_t) i];
                re += w * std::cos (2.0 * pi * k * i / length);
                im -= w * std::sin (2.0 * pi * k * i / length);
            }
            direct[(size_t) k] = re * re + im * im;
            total += direct[(size_t) k];
        }
        for (int k = 0; k <= length / 2; ++k)
            EXPECT_NEAR (power[(size_t) k], direct[(size_t) k], 1.0e-4 * total) << length << " points, bin " << k;
    }
}
