// Learn settled on the engine itself: voices unlike the ones the model was tuned on (other rates
// and band limits, darker, brighter, hissy, quieter) each end on the target by their own measure,
// or at the top of the range and say so; variants of one voice end together; nothing is lifted
// past the target.
#include "engine/EnhancerEngine.h"
#include "engine/VoiceLearning.h"
#include "support/TestVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace
{
struct Settled
{
    LearnProposal model, settled;
    VoiceBalance::Measure in, out;
};

// Learns as the editor does (the voice heard in blocks, the last stretch kept), then renders the
// whole voice with what was settled and measures it apart.
Settled learnAndRender (const std::vector<float>& voice, double rate, const LearnTarget& target = LearnTarget::speech(),
                        const EngineSettings& asSet = {})
{
    VoiceLearning learning (rate, 1, asSet.clean);
    for (size_t start = 0; start < voice.size(); start += 512)
    {
        const float* block[] = { voice.data() + start };
        learning.add (block, 1, (int) std::min<size_t> (512, voice.size() - start));
    }
    Settled s;
    s.in = learning.measure();
    s.model = learning.propose (s.in, target);
    s.settled = learning.settle (s.model, asSet);
    EngineSettings settings = asSet;
    settings.presence = s.settled.presence;
    settings.air = s.settled.air;
    settings.silk = s.settled.silk;
    learnSearch::Stretch whole;
    whole.sampleRate = rate;
    whole.channels = { voice };
    s.out = learnSearch::renderedBalance ({ whole }, settings);
    return s;
}
} // namespace

TEST (LearnSearch, EveryVoiceLandsOnTheTargetOrSaysItIsAtTheTop)
{
    // Rates and band limits the model was not tuned on, hiss, and a Mix the model does not know
    // of (60 %: the engine itself shows what it leaves of the lift).
    const auto target = LearnTarget::speech();
    struct Kind
    {
        const char* name;
        double rate, bandwidthHz, hiss;
    };
    const Kind kinds[] = { { "48 kHz", 48000, 20000, 0 },       { "44.1 kHz hissy", 44100, 20000, 2.0e-4 },
                           { "32 kHz", 32000, 15000, 0 },       { "22.05 kHz", 22050, 10500, 0 },
                           { "48 kHz, 8 kHz wide", 48000, 8000, 1.0e-4 } };
    int landed = 0, atTop = 0, leftAlone = 0;
    for (const auto& kind : kinds)
        for (const unsigned seed : { 2u, 5u })
        {
            EngineSettings asSet;
            asSet.mix = seed == 5u ? 0.6f : 1.0f;
            std::vector<double> endings;
            float lastLift = 0.0f, lastPresence = 0.0f;
            for (const double slope : { 4.0, 6.0, 7.0, 8.0, 9.0, 14.0 })  // brighter to darker variants of one voice
            {
                TestVoice voice;
                voice.rate = kind.rate;
                voice.bandwidthHz = kind.bandwidthHz;
                voice.hiss = kind.hiss;
                voice.seed = seed;
                voice.slopeDb = slope;
                const auto s = learnAndRender (voice.make (14.0), kind.rate, target, asSet);
                const auto& p = s.settled;
                const auto label = std::string (kind.name) + ", voice " + std::to_string (seed) + ", " + std::to_string ((int) slope)
                                   + " dB an octave: " + p.outcomeText() + ", presence " + std::to_string (p.presence) + ", air "
                                   + std::to_string (p.air) + "; balance " + std::to_string (s.in.balanceDb) + " -> " + std::to_string (s.out.balanceDb)
                                   + ", air " + std::to_string (s.in.airBalanceDb) + " -> " + std::to_string (s.out.airBalanceDb);
                // Settled on the engine, but where it is left alone or clearly short at the top of the range.
                const bool clearlyShort = p.outcome == LearnProposal::Outcome::tooDark && p.shortOfTargetDb > learnSearch::clearlyShortDb;
                ASSERT_TRUE (p.rendered || p.outcome == LearnProposal::Outcome::alreadyBright || clearlyShort) << label;
                // What it says it reached is what the engine gives.
                if (p.rendered)
                    EXPECT_NEAR (p.predictedBalanceDb, s.out.balanceDb, 0.25) << label;
                // Nothing lifted past the target.
                EXPECT_LE (s.out.balanceDb, std::max (s.in.balanceDb, target.balanceDb) + 0.5f) << label;
                if (s.in.hasAir)
                    EXPECT_LE (s.out.airBalanceDb, std::max (s.in.airBalanceDb, target.airBalanceDb) + 0.5f) << label;
                // A darker variant never gets less lift: less Presence never, less Air only where its
                // air bands hold no more voice than hiss (Air is never spent on noise).
                const bool airHoldsVoice = std::all_of (VoiceBalance::airBands.begin(), VoiceBalance::airBands.end(), [&s] (int b)
                                                        { return ! s.in.present[(size_t) b] || s.in.depthDb[(size_t) b] >= learnVoiceDepthDb; });
                EXPECT_GE (p.presence, lastPresence - 0.02f) << label;
                if (airHoldsVoice)
                    EXPECT_GE (p.presence + p.air, lastLift - 0.02f) << label;
                lastPresence = p.presence;
                lastLift = p.presence + p.air;
                if (s.in.balanceDb >= target.balanceDb)
                {
                    EXPECT_EQ (p.outcome, LearnProposal::Outcome::alreadyBright) << label;
                    EXPECT_EQ (p.presence + p.air, 0.0f) << label;
                    ++leftAlone;
                }
                else if (p.outcome == LearnProposal::Outcome::tooDark)
                {
                    // At the top of what it may lift, and by how much it stays short.
                    EXPECT_GE (p.presence, 0.99f) << label;
                    EXPECT_NEAR (p.shortOfTargetDb, target.balanceDb - s.out.balanceDb, p.rendered ? 0.25 : 1.5) << label;
                    EXPECT_GT (target.balanceDb - s.out.balanceDb, 0.5f) << label;
                    ++atTop;
                }
                else
                {
                    EXPECT_EQ (p.outcome, LearnProposal::Outcome::lifted) << label;
                    EXPECT_NEAR (s.out.balanceDb, target.balanceDb, 0.5) << label;
                    endings.push_back (s.out.balanceDb);
                    ++landed;
                }
            }
            if (endings.size() > 1)
                EXPECT_LE (*std::max_element (endings.begin(), endings.end()) - *std::min_element (endings.begin(), endings.end()), 1.0)
                    << kind.name << ", voice " << seed;
        }
    // The table reaches every kind of ending.
    EXPECT_GE (landed, 10);
    EXPECT_GE (atTop, 10);
    EXPECT_GE (leftAlone, 5);
}

TEST (LearnSearch, AQuieterCopyLearnsTheSameAndTheGuardAndMixAreHeard)
{
    TestVoice voice;
    voice.slopeDb = 7.5;
    voice.hiss = 1.0e-4;
    const auto loud = learnAndRender (voice.make (14.0), voice.rate);
    ASSERT_EQ (loud.settled.outcome, LearnProposal::Outcome::lifted);

    // 20 dB quieter, its hiss too: the same settings within 2 points.
    auto quiet = voice;
    quiet.gain *= 0.1;
    quiet.hiss *= 0.1;
    const auto q = learnAndRender (quiet.make (14.0), voice.rate);
    EXPECT_NEAR (q.settled.presence, loud.settled.presence, 0.02);
    EXPECT_NEAR (q.settled.air, loud.settled.air, 0.02);

    // Half the Mix asks for more lift, and still lands; the model alone, which knows nothing of
    // Mix, falls short.
    EngineSettings halfMix;
    halfMix.mix = 0.5f;
    const auto mixed = learnAndRender (voice.make (14.0), voice.rate, LearnTarget::speech(), halfMix);
    EXPECT_GT (mixed.settled.presence + mixed.settled.air, loud.settled.presence + loud.settled.air + 0.1f);
    EXPECT_NEAR (mixed.out.balanceDb, LearnTarget::speech().balanceDb, 0.5);
    EngineSettings modelOnly = halfMix;
    modelOnly.presence = mixed.model.presence;
    modelOnly.air = mixed.model.air;
    modelOnly.silk = mixed.model.silk;
    learnSearch::Stretch whole;
    whole.sampleRate = voice.rate;
    whole.channels = { voice.make (14.0) };
    EXPECT_LT (learnSearch::renderedBalance ({ whole }, modelOnly).balanceDb, LearnTarget::speech().balanceDb - 0.5f);
}
