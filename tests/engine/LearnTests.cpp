// Learn on voices of its own making: the proposal brings each voice to the target, as predicted,
// the same for any stretch or level of a voice, and never lifts what is not there.
#include "engine/EnhancerEngine.h"
#include "engine/LearnProposal.h"
#include "support/TestVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
using Voice = TestVoice;

struct Learned
{
    LearnProposal proposal;
    VoiceBalance::Measure output;
    std::vector<float> rendered;
};

LearnProposal learn (const std::vector<float>& mid, const LearnTarget& target = LearnTarget::speech())
{
    VoiceBalance balance (rate);
    LiftReach lift (rate, 1, true, balance.frameLength() / 2);
    const float* channels[] = { mid.data() };
    for (size_t start = 0; start < mid.size(); start += 512)
    {
        const int n = (int) std::min<size_t> (512, mid.size() - start);
        balance.add (mid.data() + start, n);
        const float* block[] = { channels[0] + start };
        lift.add (block, n);
    }
    const auto measured = balance.measure();
    return proposeLearn (measured, lift.summarise (measured.active, measured.liftedPower), target, rate);
}

// Renders with the proposal as the plug-in would, and measures the result.
Learned learnAndRender (const std::vector<float>& mid, const LearnTarget& target = LearnTarget::speech())
{
    Learned l { learn (mid, target), {}, {} };
    EnhancerEngine engine;
    engine.settings.presence = l.proposal.presence;
    engine.settings.air = l.proposal.air;
    engine.settings.silk = l.proposal.silk;
    engine.prepare (rate, 1);
    auto out = mid;
    for (size_t start = 0; start < out.size(); start += 512)
    {
        float* block[] = { out.data() + start };
        engine.process (block, 1, (int) std::min<size_t> (512, out.size() - start));
    }
    VoiceBalance balance (rate);
    balance.add (out.data(), (int) out.size());
    l.output = balance.measure();
    l.rendered = std::move (out);
    return l;
}
} // namespace

TEST (Learn, BringsEachVoiceToTheTargetAsPredicted)
{
    int liftedToBright = 0;
    for (const auto& [name, target] : { std::pair { "speech", LearnTarget::speech() }, std::pair { "bright", LearnTarget::bright() } })
        for (const unsigned seed : { 1u, 2u, 3u })
            for (const double slope : { 3.0, 5.0, 7.0, 8.0, 12.0 })
            {
                Voice voice;
                voice.seed = seed;
                voice.slopeDb = slope;
                const auto l = learnAndRender (voice.make (10.0), target);
                const auto label = std::string (name) + ", voice " + std::to_string (seed) + ", " + std::to_string ((int) slope) + " dB an octave";
                ASSERT_NE (l.proposal.outcome, LearnProposal::Outcome::noVoice) << label;
                if (l.proposal.measured.balanceDb >= target.balanceDb)
                    continue;
                EXPECT_NEAR (l.output.balanceDb, l.proposal.predictedBalanceDb, 0.5) << label;
                EXPECT_NEAR (l.output.airBalanceDb, l.proposal.predictedAirBalanceDb, 0.5) << label;
                if (l.proposal.outcome == LearnProposal::Outcome::lifted)
                {
                    EXPECT_NEAR (l.output.balanceDb, target.balanceDb, 1.5) << label;
                    liftedToBright += std::string (name) == "bright";
                }
            }
    // The brighter target is one the product's lift reaches, not one every voice falls short of.
    EXPECT_GE (liftedToBright, 3);
}

TEST (Learn, AVoiceProposesTheSameWhateverItsStretchOrLevelAndLearnsNothingMoreFromItsOwnOutput)
{
    Voice voice;
    voice.slopeDb = 8.0;
    const auto first = learnAndRender (voice.make (10.0));
    ASSERT_EQ (first.proposal.outcome, LearnProposal::Outcome::lifted);

    // Its own output, once at the target: (almost) nothing more to lift.
    auto reachable = voice;
    reachable.slopeDb = 7.0;
    const auto reached = learnAndRender (reachable.make (10.0));
    ASSERT_NEAR (reached.output.airBalanceDb, LearnTarget::speech().airBalanceDb, 0.5);
    const auto again = learn (reached.rendered);
    EXPECT_LE (again.presence + again.air, 0.05f) << again.outcomeText();

    // Another ten seconds of the same voice: the same result within 1.5 dB.
    const auto later = learnAndRender (voice.make (10.0, 40.0));
    EXPECT_NEAR (later.output.balanceDb, first.output.balanceDb, 1.5);

    // 20 dB quieter: the same proposal.
    auto quiet = voice;
    quiet.gain *= 0.1;
    const auto q = learn (quiet.make (10.0));
    EXPECT_NEAR (q.presence, first.proposal.presence, 0.02);
    EXPECT_NEAR (q.air, first.proposal.air, 0.02);
    EXPECT_NEAR (q.silk, first.proposal.silk, 0.02);

    // Already bright: no lift, said so.
    auto bright = voice;
    bright.slopeDb = 3.0;
    const auto b = learn (bright.make (10.0));
    EXPECT_EQ (b.outcome, LearnProposal::Outcome::alreadyBright);
    EXPECT_EQ (b.presence, 0.0f);
    EXPECT_EQ (b.air, 0.0f);
    EXPECT_STREQ (b.outcomeText(), "already bright: no lift needed");

    // Too dark: the most lift, and how far it stays below.
    auto dark = voice;
    dark.slopeDb = 14.0;
    const auto d = learn (dark.make (10.0));
    EXPECT_EQ (d.outcome, LearnProposal::Outcome::tooDark);
    EXPECT_EQ (d.presence, 1.0f);
    EXPECT_GT (d.shortOfTargetDb, 0.5f);

    // No voice at all: nothing proposed.
    EXPECT_EQ (learn (std::vector<float> (48000 * 2, 0.0f)).outcome, LearnProposal::Outcome::noVoice);
}

TEST (Learn, NeverLiftsWhatIsNotThere)
{
    // A voice with nothing above 7 kHz under a steady hiss: the air bands hold only the hiss, and
    // the proposal must not raise it by more than a decibel.
    Voice limited;
    limited.slopeDb = 9.0;
    limited.bandwidthHz = 7000.0;
    limited.hiss = 0.0005;
    const auto l = learnAndRender (limited.make (10.0));
    EXPECT_TRUE (l.proposal.airWithheld);
    EXPECT_EQ (l.proposal.air, 0.0f);
    for (int b : VoiceBalance::airBands)
        EXPECT_LT (l.output.floorDb[(size_t) b] - l.proposal.measured.floorDb[(size_t) b], 1.0f)
            << VoiceBalance::bandCentresHz[(size_t) b] << " Hz: the hiss rose";
    EXPECT_GT (l.proposal.presence, 0.0f) << "the voice's own bands still get their lift";
}

TEST (Learn, TheOutcomeSaysWhatWasDone)
{
    // One voice against targets all around its own balance and air balance: whatever is set,
    // "lifted" only when something lifts, and which, when only one of the two does.
    Voice voice;
    voice.slopeDb = 6.0;
    const auto samples = voice.make (10.0);
    const auto own = learn (samples).measured;
    int lifted = 0, oneOnly = 0, none = 0;
    for (const float balanceOffset : { -3.0f, -1.0f, 0.5f, 2.0f, 4.0f })
        for (const float airOffset : { -4.0f, -1.5f, 0.0f, 1.5f, 4.0f })
        {
            const LearnTarget target { own.balanceDb + balanceOffset, own.airBalanceDb + airOffset };
            const auto p = learn (samples, target);
            const std::string text = p.outcomeText();
            const auto label = std::to_string (balanceOffset) + " dB, air " + std::to_string (airOffset) + " dB: " + text;
            if (p.presence <= 0.0f && p.air <= 0.0f)
            {
                ++none;
                EXPECT_NE (p.outcome, LearnProposal::Outcome::lifted) << label;
                EXPECT_EQ (text.find ("lifted"), std::string::npos) << label;
            }
            else if (p.outcome == LearnProposal::Outcome::lifted)
            {
                ++lifted;
                const bool presenceOnly = p.air <= 0.0f, airOnly = p.presence <= 0.0f;
                oneOnly += presenceOnly || airOnly;
                EXPECT_EQ (text.find ("Presence alone") != std::string::npos, presenceOnly) << label;
                EXPECT_EQ (text.find ("Air alone") != std::string::npos, airOnly) << label;
            }
        }
    // The table reaches each kind of case.
    EXPECT_GT (lifted, 0);
    EXPECT_GT (oneOnly, 0);
    EXPECT_GT (none, 0);
}
