/*
 * Feeds the engine silence, sines and noise and checks the control values it derives instead of
 * the audio. The input level moves a slow floor, the floor plus 9 dB is the guard threshold, and
 * the guard and the harshness scale the boosts. The boosts give target filter coefficients, which
 * the current ones glide towards. Tests usually write the settings, call prepare, feed a signal
 * and then read the getters, which show the state after the last block.
 */
#include "engine/EnhancerEngine.h"
#include "EngineHarness.h"
#include "engine/FilterDesign.h"
#include "Signals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000;

// Each test gets a fresh engine. Its state carries over from one feed to the next within a test,
// so successive feeds act as one continuous signal.
struct EngineFixture : testing::Test
{
    EnhancerEngine engine;

    void prepare (int channels = 2) { engine.prepare (fs, channels); }

    // Puts the same signal on both channels and drops the processed audio, leaving only the
    // engine's state to look at.
    void feed (std::vector<float> mono, int blockSize = 512)
    {
        Channels c { mono, mono };
        runInBlocks (engine, c, blockSize);
    }

    void feedSilence (double seconds) { feed (std::vector<float> ((size_t) (seconds * fs), 0.0f)); }
};
} // namespace

TEST_F (EngineFixture, SilenceLowersTheFloorAndClosesTheGuard)
{
    engine.settings.air = 1.0f;
    prepare();
    feedSilence (0.05);
    EXPECT_EQ (engine.getCurrentLevelDb(), -100.0f);
    // The expected value is −100 + 10 · 0.368, about −96.3 dB.
    EXPECT_NEAR (engine.getFloorDb(), -100.0f + 10.0f * std::exp (-1.0f), 0.2f);  // one 50 ms time constant from −90
    feedSilence (1.0);
    EXPECT_NEAR (engine.getFloorDb(), -100.0f, 1e-3);
    EXPECT_LT (engine.getGuardAmount(), 1e-3f);
    EXPECT_LT (engine.getAirBoostDb(), 0.01f);
    EXPECT_EQ (engine.readout.guardThresholdDb.load(), engine.getFloorDb() + 9.0f);
}

TEST_F (EngineFixture, LevelAtMinus21KeepsTheGuardOpen)
{
    engine.settings.air = 1.0f;
    engine.settings.silk = 0.0f;
    prepare();
    // Six seconds: the floor climbs as high as it ever goes (−38 dBFS).
    for (int i = 0; i < 6; ++i)
    {
        // One second holds exactly 1000 periods, so the pieces join without a jump. The sine peaks
        // at −20 dBFS, and with the floor at −38 or below the threshold is at most −29, which
        // leaves the level at least 8 dB above it.
        feed (signals::sine (1000, fs, (int) fs, 0.1f));
        EXPECT_GE (engine.getCurrentLevelDb(), -21.0f);
        EXPECT_LE (engine.getFloorDb(), -38.0f);
        EXPECT_NEAR (engine.getGuardAmount(), 1.0f, 1e-4);
    }
    EXPECT_NEAR (engine.getAirBoostDb(), 12.0f, 1e-3);
}

TEST_F (EngineFixture, CleanGuardOffLetsEverythingThrough)
{
    engine.settings.clean = false;
    engine.settings.air = 1.0f;
    engine.settings.presence = 1.0f;
    engine.settings.silk = 0.0f;
    prepare();
    feedSilence (1.0);
    // Exact equality, even after a second of silence: with clean off the guard is 1 itself and not
    // a value still nearing it.
    EXPECT_EQ (engine.getGuardAmount(), 1.0f);
    EXPECT_EQ (engine.getAirBoostDb(), 12.0f);
    EXPECT_EQ (engine.getPresenceBoostDb(), 6.0f);
}

TEST_F (EngineFixture, FullSettingsGiveExactBoostsAndDesigns)
{
    engine.settings.clean = false;
    engine.settings.air = 1.0f;
    engine.settings.presence = 1.0f;
    engine.settings.silk = 0.0f;
    engine.settings.stereoAir = true;
    prepare();
    feed (signals::noise (4096, 0.5f));

    using F = EnhancerEngine::Filter;
    const auto expectSame = [] (SvfCoefficients a, SvfCoefficients b)
    {
        EXPECT_EQ (a.g, b.g); EXPECT_EQ (a.k, b.k); EXPECT_EQ (a.m0, b.m0); EXPECT_EQ (a.m1, b.m1); EXPECT_EQ (a.m2, b.m2);
    };
    expectSame (engine.getTargetCoefficients (F::presenceBell), makeBell (fs, 4200, 0.8f, 6));
    expectSame (engine.getTargetCoefficients (F::midAirShelf), makeHighShelf (fs, 9000, 0.6f, 12));
    // Stereo Air: min(1.5·12 + 2, 16) = 16 dB at 7650 Hz.
    expectSame (engine.getTargetCoefficients (F::sideAirShelf), makeHighShelf (fs, 7650, 0.6f, 16));
    // After 4096 samples the 2 ms glide has arrived, to the few ulps where a float glide stalls.
    EXPECT_NEAR (engine.getCurrentCoefficients (F::sideAirShelf).m0, makeHighShelf (fs, 7650, 0.6f, 16).m0, 1e-4);

    engine.settings.stereoAir = false;
    // A single short block is enough for new targets. The current coefficients are not compared,
    // since 64 samples last 1.3 ms and the glide is still under way.
    feed (signals::noise (64, 0.5f));
    expectSame (engine.getTargetCoefficients (F::sideAirShelf), engine.getTargetCoefficients (F::midAirShelf));
}

TEST_F (EngineFixture, BypassZeroesTheBoostsButStereoAirKeepsItsOffset)
{
    engine.settings.clean = false;
    engine.settings.air = 0.75f;
    engine.settings.presence = 1.0f;
    engine.settings.stereoAir = true;
    engine.settings.bypass = true;
    prepare();
    feed (signals::noise (2048, 0.5f));
    EXPECT_EQ (engine.getAirBoostDb(), 0.0f);
    EXPECT_EQ (engine.getPresenceBoostDb(), 0.0f);
    const auto side = engine.getTargetCoefficients (EnhancerEngine::Filter::sideAirShelf);
    // The side gain is 1.5 times the air boost plus 2 dB scaled by air and guard. Bypass zeroes
    // only the first part, so 2 · 0.75 · 1 = 1.5 dB remains.
    const auto expected = makeHighShelf (fs, 7650, 0.6f, 2.0f * 0.75f * 1.0f);
    EXPECT_EQ (side.m0, expected.m0);
    EXPECT_EQ (side.g, expected.g);
}

TEST_F (EngineFixture, HarshnessPullsTheAirBack)
{
    engine.settings.clean = false;
    engine.settings.air = 1.0f;
    engine.settings.silk = 1.0f;
    prepare();
    // Three seconds of a low tone let the long-term high-band level settle low, so that the 20 ms
    // burst stands out against it.
    feed (signals::sine (300, fs, (int) fs * 3, 0.3f));
    EXPECT_LT (engine.getHarshness(), 0.01f);
    EXPECT_NEAR (engine.getAirBoostDb(), 12.0f, 0.1f);

    // A sudden hard top end: short-term high-band energy jumps far above its long-term level.
    auto burst = signals::sine (300, fs, 960, 0.3f);
    const auto hiss = signals::noise (960, 0.5f);
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] += hiss[i];
    feed (burst);
    EXPECT_GT (engine.getHarshness(), 0.9f);
    const float h = engine.getHarshness();
    // Harshness takes up to 85% of the air boost: at h = 0.9 the factor is 0.235, leaving about
    // 2.8 dB of 12.
    EXPECT_NEAR (engine.getAirBoostDb(), (1.0f - 0.85f * h) * 12.0f, 1e-4);
    // Presence gives way less, by 40% at most. The second 0.4 is the presence setting, which this
    // test leaves at its default.
    EXPECT_NEAR (engine.getPresenceBoostDb(), (1.0f - 0.4f * h) * 0.4f * 6.0f, 1e-4);
}

// The count is held to 1 or 2, and prepare may be called again on the same engine.
TEST (EnginePrepare, ClampsTheChannelCount)
{
    EnhancerEngine engine;
    const std::pair<int, int> cases[] = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 2, 2 }, { 5, 2 } };
    for (auto [requested, expected] : cases)
    {
        engine.prepare (44100, requested);
        EXPECT_EQ (engine.getNumChannels(), expected) << requested;
        EXPECT_EQ (engine.getSampleRate(), 44100.0);
    }
}

TEST (EnginePrepare, StartsFlatWithNoGlidePending)
{
    EnhancerEngine engine;
    engine.settings.trimDb = 6.0f;
    engine.settings.bypass = true;
    engine.prepare (96000, 2);
    for (auto f : { EnhancerEngine::Filter::presenceBell, EnhancerEngine::Filter::midAirShelf, EnhancerEngine::Filter::sideAirShelf })
    {
        const auto c = engine.getCurrentCoefficients (f);
        EXPECT_EQ (c.m0, 1.0f);
        EXPECT_EQ (c.m1, 0.0f);
        EXPECT_EQ (c.m2, 0.0f);
        // The frequency term is already at its target, so when a boost arrives only the mix terms
        // m0 to m2 have to move.
        EXPECT_EQ (c.g, engine.getTargetCoefficients (f).g);
    }
    // Bypass set before prepare starts fully dry, with no fade from the wet signal.
    EXPECT_EQ (engine.getWetAmount(), 0.0f);
    EXPECT_EQ (engine.getTrimGain(), std::pow (10.0f, 6.0f / 20.0f));
}
