#pragma once

#include "LiftReach.h"
#include "VoiceBalance.h"

#include <optional>

// What Learn proposes for a voice: Presence, Air and Silk (nothing else) that bring the processed
// voice's balance to a target. The model below predicts them from the engine's own filter designs
// and from the lift the guard and the harshness detector leave on this voice; LearnSearch then
// settles them on the engine itself.
struct LearnTarget
{
    float balanceDb = -7.0f, airBalanceDb = -10.0f;

    // Long-term average speech spectra (Byrne et al., "An international comparison of long-term
    // average speech spectra", JASA 96 (4), 1994): the 4–8 kHz bands about 7 dB below 1–2 kHz,
    // 10–16 kHz about 10 dB below. A natural, intelligible voice.
    static LearnTarget speech() noexcept { return { -7.0f, -10.0f }; }
    // A present, modern voice: the speech spectra with their 4–8 kHz and 10–16 kHz bands one
    // difference limen up, the smallest change of a voice's high-frequency level that listeners
    // reliably hear (about 5 dB in the 8 kHz octave: Monson, Lotto and Story, "Detection of
    // high-frequency energy level changes in speech and singing", JASA 135 (1), 2014). Audibly
    // brighter than natural speech, and no further.
    static LearnTarget bright() noexcept { return { -2.0f, -5.0f }; }
    // A balance given in dB; the air bands keep the speech spectra's 3 dB below it.
    static LearnTarget balance (float balanceDb) noexcept { return { balanceDb, balanceDb - 3.0f }; }

    // The target's level at a band against the 1-2 kHz bands (as VoiceBalance::Measure::relativeDb):
    // the balance over the presence bands, the air balance over the air bands, 0 over the
    // reference, and straight across between the reference and the presence bands.
    float bandDb (int band) const noexcept;

    bool operator== (const LearnTarget& o) const noexcept { return balanceDb == o.balanceDb && airBalanceDb == o.airBalanceDb; }
};

struct LearnProposal
{
    float presence = 0, air = 0, silk = 0;  // 0..1, as the parameters take them (×100)

    enum class Outcome
    {
        lifted,         // the prediction meets the target
        alreadyBright,  // at or above the target: the least lift (none)
        tooDark,        // the most lift still stays below: see shortOfTargetDb (and heldByAirCeiling)
        nothingToLift,  // a voice, but none in the 4–8 kHz bands (a phone line, a muffled take): no lift
        noVoice         // no voice heard
    } outcome = Outcome::noVoice;

    VoiceBalance::Measure measured;
    LearnTarget target;
    float predictedBalanceDb = 0, predictedAirBalanceDb = 0;
    float shortOfTargetDb = 0;
    bool airWithheld = false;  // the air bands are there but hold no voice (above the voice's bandwidth, or only hiss): no Air
    // The balances above are the engine's own, rendered and measured (LearnSearch), not the model's.
    bool rendered = false;
    // Too dark: Air stopped short of its top, where the air balance reached its own target.
    bool heldByAirCeiling = false;

    // "already bright: no lift needed", "too dark to reach the target: the most lift", ...
    const char* outcomeText() const noexcept;
    // Whether the proposal is one to apply (a voice was heard and measured where it can be lifted).
    bool setsValues() const noexcept { return outcome != Outcome::noVoice && outcome != Outcome::nothingToLift; }
};

// A band holds voice when the voice stands this far above the band's own floor.
constexpr float learnVoiceDepthDb = 6.0f;
// A band without voice may rise at most this much (its noise).
constexpr float learnEmptyBandLiftDb = 1.0f;

// What a setting does to a measured voice, as predicted: the engine's filter designs weighed band
// by band by where the voice's power lies, scaled by what the guard and Silk leave of the lift.
class LearnModel
{
public:
    LearnModel (const VoiceBalance::Measure&, const LiftReach::Summary&, double sampleRate, float silk);

    struct Prediction
    {
        float balanceDb, airBalanceDb;
        bool emptyBandsKept;  // no band without voice rises more than allowed
    };
    Prediction predict (float presence, float air) const;

    // The Silk Learn sets for a voice: the more the top end turns hard while the voice sounds,
    // the more it holds the lift back there.
    static float silkFor (const LiftReach::Summary&) noexcept;

private:
    const VoiceBalance::Measure& measured;
    double rate;
    float presenceScale, airScale;
};

LearnProposal proposeLearn (const VoiceBalance::Measure&, const LiftReach::Summary&, const LearnTarget&, double sampleRate);
