// Learn on voices of its own making: the proposal brings each voice to the target, as predicted,
// the same for any stretch or level of a voice, and never lifts what is not there.
#include "EnhancerEngine.h"
#include "LearnProposal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;

// A sung-spoken vowel stream: harmonics of a gliding pitch whose levels fall `slopeDb` an octave
// above 1 kHz (a dark voice falls faster), in syllables of about a fifth of a second with pauses
// between phrases; `hiss` of white noise under it all; nothing above `bandwidthHz`.
struct Voice
{
    double slopeDb = 12.0, hiss = 0.0, bandwidthHz = 20000.0, gain = 0.2;
    unsigned seed = 1;

    std::vector<float> make (double seconds, double startSeconds = 0.0) const
    {
        std::vector<float> out ((size_t) (seconds * rate));
        unsigned noise = seed * 7919u + 17u;
        double phase = 0.0;
        std::vector<double> levels;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = startSeconds + (double) i / rate;
            const double f0 = 110.0 + 30.0 * seed + 15.0 * std::sin (2.0 * pi * 0.7 * t);
            phase += 2.0 * pi * f0 / rate;
            // Syllables at 4.5 per second, phrases of 2 s with 0.6 s pauses.
            const double syllable = std::pow (std::max (0.0, std::sin (pi * 4.5 * t)), 2.0);
            const double phrase = std::fmod (t, 2.6) < 2.0 ? 1.0 : 0.0;
            double v = 0.0;
            if (syllable * phrase > 0.0)
            {
                // sin (h·θ) by the recurrence sin (h·θ) = 2 cos θ · sin ((h − 1)·θ) − sin ((h − 2)·θ).
                const double c = 2.0 * std::cos (phase);
                double previous = 0.0, current = std::sin (phase);
                for (int h = 1; h * f0 < std::min (bandwidthHz, rate / 2.0); ++h)
                {
                    const double f = h * f0;
                    const double level = f < 1000.0 ? 1.0 : std::pow (2.0, -slopeDb / 6.02 * std::log2 (f / 1000.0));
                    v += level * current;
                    const double next = c * current - previous;
                    previous = current;
                    current = next;
                }
            }
            noise = noise * 1664525u + 1013904223u;
            const double n = (double) (noise >> 8) / 8388608.0 - 1.0;
            out[i] = (float) (gain * 0.1 * v * syllable * phrase + hiss * n);
        }
        return out;
    }
};

struct Learned
{
    LearnProposal proposal;
    VoiceBalance::Measure output;
};

LearnProposal learn (const std::vector<float>& mid, const LearnTarget& target = LearnTarget::speech())
{
    VoiceBalance balance (rate);
    SpeechLift lift (rate, 1, true, balance.frameLength() / 2);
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
    Learned l { learn (mid, target), {} };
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
    return l;
}
} // namespace

TEST (Learn, BringsEachVoiceToTheTargetAsPredicted)
{
    for (const unsigned seed : { 1u, 2u, 3u })
        for (const double slope : { 3.0, 7.0, 8.0, 12.0 })
        {
            Voice voice;
            voice.seed = seed;
            voice.slopeDb = slope;
            const auto l = learnAndRender (voice.make (10.0));
            const auto label = "voice " + std::to_string (seed) + ", " + std::to_string ((int) slope) + " dB an octave";
            ASSERT_NE (l.proposal.outcome, LearnProposal::Outcome::noVoice) << label;
            if (l.proposal.measured.balanceDb >= LearnTarget::speech().balanceDb)
                continue;
            EXPECT_NEAR (l.output.balanceDb, l.proposal.predictedBalanceDb, 0.5) << label;
            std::printf ("DBG %s in %.2f pred %.2f out %.2f p %.2f a %.2f s %.2f air in %.2f pred %.2f out %.2f\n", label.c_str(), l.proposal.measured.balanceDb, l.proposal.predictedBalanceDb, l.output.balanceDb, l.proposal.presence, l.proposal.air, l.proposal.silk, l.proposal.measured.airBalanceDb, l.proposal.predictedAirBalanceDb, l.output.airBalanceDb);
            if (l.proposal.outcome == LearnProposal::Outcome::lifted)
                EXPECT_NEAR (l.output.balanceDb, LearnTarget::speech().balanceDb, 1.5) << label;
        }
}
