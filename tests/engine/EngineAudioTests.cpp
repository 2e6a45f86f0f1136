/*
 * Sends noise, sweeps and sines through EnhancerEngine and judges the samples that come out, in
 * some tests together with the readout published beside them. The engine works in place, so a test
 * that compares with the input keeps its own copy. A usual run writes the settings, calls prepare
 * and then processes in blocks. Trim and bypass values present at prepare hold from the first
 * sample, while later changes glide, so tests of a change let the engine settle before they
 * measure. One test runs a scalar ReferenceEngine in step with the engine and compares both after
 * the same blocks.
 */
#include "engine/EnhancerEngine.h"
#include "EngineHarness.h"
#include "ReferenceEngine.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
constexpr double fs = 48000;

EngineSettings flatSettings()
{
    EngineSettings s;
    s.presence = 0.0f;
    s.air = 0.0f;
    return s;
}

// Full boosts that do not follow the input: with clean off the guard amount stays at 1, and with
// silk at 0 harshness takes nothing away. Tests can then compare runs on different material
// without the level detection changing the gains.
EngineSettings strongSettings()
{
    EngineSettings s;
    s.presence = 1.0f;
    s.air = 1.0f;
    s.clean = false;
    s.silk = 0.0f;
    return s;
}

// Gives the largest absolute sample difference from index `from` on, and 0 when there is nothing
// to compare. The loop runs over a's length, so b must be at least as long.
double maxAbsDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    double d = 0;
    for (size_t i = from; i < a.size(); ++i)
        d = std::max (d, (double) std::abs (a[i] - b[i]));
    return d;
}
} // namespace

// Equality is exact here because a flat filter has m0 = 1 and m1 = m2 = 0, which hands the sample
// on without rounding. The buffer holds two channels but the engine is prepared for one, so the
// constant 0.25 in the second must survive.
TEST (EngineAudio, MonoFlatIsAPassThroughAndLeavesChannelOneAlone)
{
    EnhancerEngine engine;
    engine.settings = flatSettings();
    engine.prepare (fs, 1);
    const auto input = signals::noise (5000);
    Channels c { input, std::vector<float> (5000, 0.25f) };
    runInBlocks (engine, c, 512);
    EXPECT_EQ (c[0], input);
    EXPECT_EQ (c[1], std::vector<float> (5000, 0.25f));
}

// With stereoAir off the mid and side shelves share one set of target coefficients, so filtering
// the pair must equal filtering left and right apart, up to float rounding. This needs gains that
// ignore the signal, since a mono engine sees only one of the two channels.
TEST (EngineAudio, StereoWithoutStereoAirProcessesEachChannelAlike)
{
    auto settings = strongSettings();
    const auto left = signals::noise (20000, 0.5f, 3), right = signals::sweep (50, 20000, fs, 20000, 0.5f);

    EnhancerEngine stereo;
    stereo.settings = settings;
    stereo.prepare (fs, 2);
    Channels both { left, right };
    runInBlocks (stereo, both, 256);

    for (int ch = 0; ch < 2; ++ch)
    {
        EnhancerEngine mono;
        mono.settings = settings;
        mono.prepare (fs, 1);
        Channels one { both[0].size() ? (ch == 0 ? left : right) : left };
        runInBlocks (mono, one, 256);
        EXPECT_LT (maxAbsDifference (one[0], both[(size_t) ch]), 1e-5) << "channel " << ch;
    }
}

TEST (EngineAudio, MixZeroAppliesOnlyTheTrim)
{
    EnhancerEngine engine;
    engine.settings = strongSettings();
    // With no wet signal in the mix, the full boosts from strongSettings must leave no trace, and
    // 12 dB of trim is a factor of 10^(12/20) = 3.981072.
    engine.settings.mix = 0.0f;
    engine.settings.trimDb = 12.0f;
    engine.prepare (fs, 2);
    engine.settings.trimDb = -12.0f;  // glide from +12 to −12 and back, then settle
    Channels warm { signals::noise (4800), signals::noise (4800, 1, 2) };
    runInBlocks (engine, warm, 480);
    engine.settings.trimDb = 12.0f;

    const auto input = signals::noise ((int) fs, 0.2f, 9);
    Channels c { input, input };
    runInBlocks (engine, c, 480);
    // The first half second is skipped because the trim is still gliding up from where the warm-up
    // left it.
    for (size_t i = (size_t) fs / 2; i < input.size(); ++i)
        ASSERT_NEAR (c[0][i], input[i] * 3.981072f, std::abs (input[i] * 3.981072f) * 1e-4f) << i;  // a float glide stalls ~5e-5 short
}

TEST (EngineAudio, BypassFadesToTheDryInputWithinAHundredMilliseconds)
{
    EnhancerEngine engine;
    engine.settings = strongSettings();
    // 6 dB roughly doubles the signal, so the output can only come within 1% of the enhanced
    // difference if bypass undoes the trim as well as the filters.
    engine.settings.trimDb = 6.0f;
    engine.prepare (fs, 2);

    const auto input = signals::noise ((int) fs, 0.5f, 4);
    const int window = 480;  // 10 ms
    // RMS of output minus dry input on the first channel, over 480 samples from `start`. It is 0
    // for a perfect bypass, and start + 480 must not pass the end of the buffer.
    const auto differenceRms = [&] (const Channels& out, int start)
    {
        std::vector<float> d ((size_t) window);
        for (int i = 0; i < window; ++i)
            d[(size_t) i] = out[0][(size_t) (start + i)] - input[(size_t) (start + i)];
        return signals::rms (d.data(), window);
    };

    Channels before { input, input };
    runInBlocks (engine, before, 480);
    const double enhanced = differenceRms (before, (int) fs - window);

    engine.settings.bypass = true;
    Channels after { input, input };
    runInBlocks (engine, after, 480);
    EXPECT_LT (differenceRms (after, 4800), 0.01 * enhanced);   // 100..110 ms after the switch
    EXPECT_GT (differenceRms (after, 0), 0.3 * enhanced);       // it fades, it does not jump

    engine.settings.bypass = false;
    Channels back { input, input };
    runInBlocks (engine, back, 480);
    // The same input and the same last window as in the first run make the two differences
    // comparable, so a ratio near 1 means the effect has come back in full.
    EXPECT_NEAR (differenceRms (back, (int) fs - window) / enhanced, 1.0, 0.05);
}

TEST (EngineAudio, ChannelsBeyondThePreparedCountAreUntouched)
{
    EnhancerEngine engine;
    engine.settings = strongSettings();
    engine.prepare (fs, 2);
    const auto third = signals::noise (1000, 1, 5);
    Channels c { signals::noise (1000), signals::noise (1000, 1, 2), third };
    runInBlocks (engine, c, 100);
    EXPECT_EQ (c[2], third);
}

TEST (EngineAudio, EveryBlockPublishesTheReadout)
{
    EnhancerEngine engine;
    engine.prepare (fs, 2);
    const auto loud = signals::sine (200, fs, 200, 0.5f);
    Channels c { loud, loud };
    // Blocks of one sample compare the readout with the engine's getters after every single
    // sample, so a value published a block late would show up.
    for (size_t i = 0; i < loud.size(); ++i)
    {
        float* p[2] = { c[0].data() + i, c[1].data() + i };
        engine.process (p, 2, 1);
        ASSERT_EQ (engine.readout.levelDb.load(), engine.getCurrentLevelDb());
        ASSERT_EQ (engine.readout.airGainDb.load(), engine.getAirBoostDb());
        ASSERT_EQ (engine.readout.guardThresholdDb.load(), engine.getFloorDb() + 9.0f);
    }
    EXPECT_GT (engine.readout.levelDb.load(), -40.0f);

    // A block of no samples publishes nothing.
    engine.readout.levelDb.store (123.0f);
    // The pointers are valid and only the length is 0, so the marker value 123 stays unless
    // process stores a level anyway.
    float* p[2] = { c[0].data(), c[1].data() };
    engine.process (p, 2, 0);
    EXPECT_EQ (engine.readout.levelDb.load(), 123.0f);
}

// The optimised engine against the plain scalar formulas, on full-scale material with
// parameter changes between blocks of varying size.
TEST (EngineAudio, MatchesThePlainScalarEvaluation)
{
    for (int channels : { 1, 2 })
    {
        for (int blockSize : { 1, 10, 16, 37, 512, 4096 })
        {
            EnhancerEngine engine;
            ReferenceEngine reference;
            engine.prepare (44100, channels);
            reference.prepare (44100, channels);

            const int length = 3 * 44100;
            auto a = signals::sweep (30, 20000, 44100, length), b = signals::noise (length, 1.0f, 11);
            for (int i = length / 3; i < 2 * length / 3; ++i)
                a[(size_t) i] *= 0.001f;  // a quiet stretch for the guard
            Channels x { a, b }, y { a, b };

            // The seed is fixed, so every block size and channel count meets the same sequence of
            // settings and a failure can be repeated.
            std::mt19937 rng (7);
            std::uniform_real_distribution<float> u (0, 1);
            std::vector<float*> px (2), py (2);
            for (int start = 0; start < length; start += blockSize)
            {
                // True for the first block that starts in each stretch of 8192 samples, whatever
                // the block size: with 4096 it holds at 0 and 8192 but not at 4096.
                if (start % 8192 < blockSize)
                {
                    EngineSettings s;
                    s.presence = u (rng); s.air = u (rng); s.silk = u (rng); s.mix = u (rng);
                    s.trimDb = -12 + 24 * u (rng);
                    s.clean = u (rng) > 0.3f; s.stereoAir = u (rng) > 0.5f; s.bypass = u (rng) > 0.8f;
                    engine.settings = reference.settings = s;
                }
                // The last block may be shorter: 132300 samples in blocks of 4096 leave 1228 for
                // the end.
                const int n = std::min (blockSize, length - start);
                for (int ch = 0; ch < 2; ++ch)
                {
                    px[(size_t) ch] = x[(size_t) ch].data() + start;
                    py[(size_t) ch] = y[(size_t) ch].data() + start;
                }
                // Two channels are passed even when the engines were prepared for one, so the
                // comparison of the second channel below also covers the mono case.
                engine.process (px.data(), 2, n);
                reference.process (py.data(), 2, n);
                // The published values must match to the bit, while the audio may differ by
                // rounding up to 1e-6.
                ASSERT_EQ (engine.readout.airGainDb.load(), reference.publishedAir);
                ASSERT_EQ (engine.readout.levelDb.load(), reference.publishedLevel);
                ASSERT_EQ (engine.readout.guardThresholdDb.load(), reference.publishedGuard);
            }
            EXPECT_LT (maxAbsDifference (x[0], y[0]), 1e-6) << channels << " ch, block " << blockSize;
            EXPECT_LT (maxAbsDifference (x[1], y[1]), 1e-6) << channels << " ch, block " << blockSize;
        }
    }
}

// At 8000 Hz half the rate is 4000 Hz, below the bell at 4200 Hz and the shelves at 7650 and 9000
// Hz, so the low rates test designs whose corner lies out of range.
TEST (EngineAudio, EveryRateFrom8kTo384kStaysBounded)
{
    for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        EnhancerEngine engine;
        engine.settings = strongSettings();
        engine.settings.stereoAir = true;
        engine.prepare (rate, 2);
        const int length = (int) rate;
        Channels c { signals::noise (length), signals::sweep (20, rate * 0.49, rate, length) };
        runInBlocks (engine, c, 512);
        float peak = 0;
        for (const auto& ch : c)
            for (float s : ch)
                peak = std::max (peak, std::abs (s));
        EXPECT_TRUE (std::isfinite (peak)) << rate;
        // 16 dB is a factor of about 6.3, and the limit of 16 is about 24 dB.
        EXPECT_LT (peak, 16.0f) << rate;  // +16 dB at most on full-scale material, with margin
    }
}

TEST (EngineAudio, RecoversFromNonFiniteInput)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        EnhancerEngine engine;
        engine.settings = strongSettings();
        engine.prepare (fs, 2);
        Channels c { signals::noise (2048), signals::noise (2048, 1, 2) };
        // Sample 700 falls in the second block, 512 to 1023, so from 1024 on both channels must be
        // finite again.
        c[0][700] = bad;
        runInBlocks (engine, c, 512);
        for (size_t i = 1024; i < 2048; ++i)
            ASSERT_TRUE (std::isfinite (c[0][i]) && std::isfinite (c[1][i])) << i;
        for (size_t i = 0; i < 2048; ++i)
            ASSERT_TRUE (std::isfinite (c[0][i])) << i;  // the carrying block is silenced, not NaN
        // A level or gain smoothed from its own last value would stay NaN for good once one got
        // in, so the readout shows whether the control state recovered too.
        EXPECT_TRUE (std::isfinite (engine.readout.airGainDb.load()));
        EXPECT_TRUE (std::isfinite (engine.readout.levelDb.load()));
    }
}
