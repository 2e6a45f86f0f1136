#include "LearnProposal.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int steps = 100;  // Presence and Air searched in steps of 1 %

bool holdsVoice (const VoiceBalance::Measure& m, int band)
{
    return m.present[(size_t) band] && m.depthDb[(size_t) band] >= learnVoiceDepthDb;
}

// The mean power of `bands` holding voice (any band present, for the reference: the voice's core),
// in dB, after `liftDb` per band; nothing when none does.
template <size_t n>
std::optional<float> meanDb (const VoiceBalance::Measure& m, const std::array<int, n>& bands, const std::array<float, VoiceBalance::bandCount>& liftDb,
                             bool anyPresent = false)
{
    double sum = 0.0;
    int counted = 0;
    for (int b : bands)
        if (anyPresent ? m.present[(size_t) b] : holdsVoice (m, b))
        {
            sum += std::pow (10.0, (m.levelDb[(size_t) b] + liftDb[(size_t) b]) / 10.0);
            ++counted;
        }
    if (counted == 0)
        return std::nullopt;
    return (float) (10.0 * std::log10 (sum / counted));
}

// The lift over a third-octave band in dB: the bell's and the shelf's flanks change within one, so
// each third of it weighs by the share of the voice's power it holds.
float bandLiftDb (const EnhancerEngine::RequestedLift& lift, const VoiceBalance::Measure& m, int band)
{
    double sum = 0.0;
    for (int part = 0; part < VoiceBalance::partsPerBand; ++part)
        sum += m.partShare[(size_t) band][(size_t) part] * std::pow (10.0, lift.levelDb (VoiceBalance::partCentreHz (band, part)) / 10.0);
    return (float) (10.0 * std::log10 (std::max (sum, 1.0e-12)));
}

using Prediction = LearnModel::Prediction;
} // namespace

LearnModel::LearnModel (const VoiceBalance::Measure& m, const LiftReach::Summary& lift, double sampleRate, float silk)
    : measured (m), rate (sampleRate), presenceScale (std::max (0.0f, lift.presenceScale (silk))), airScale (std::max (0.0f, lift.airScale (silk)))
{
}

float LearnModel::silkFor (const LiftReach::Summary& lift) noexcept
{
    return std::clamp (0.2f + lift.harshness(), 0.2f, 0.8f);
}

LearnModel::Prediction LearnModel::predict (float presenceSetting, float airSetting) const
{
    const auto& m = measured;
    const auto requested = EnhancerEngine::requestedLift (rate, presenceSetting * presenceScale, airSetting * airScale);
    std::array<float, VoiceBalance::bandCount> liftDb {};
    bool kept = true;
    for (size_t b = 0; b < (size_t) VoiceBalance::bandCount; ++b)
    {
        liftDb[b] = m.present[b] ? bandLiftDb (requested, m, (int) b) : 0.0f;
        if (m.present[b] && ! holdsVoice (m, (int) b) && liftDb[b] > learnEmptyBandLiftDb)
            kept = false;
    }
    const float ref = *meanDb (m, VoiceBalance::referenceBands, liftDb, true);
    const auto airNow = meanDb (m, VoiceBalance::airBands, liftDb);
    return Prediction { *meanDb (m, VoiceBalance::presenceBands, liftDb) - ref, airNow ? *airNow - ref : 0.0f, kept };
}

float LearnTarget::bandDb (int band) const noexcept
{
    const auto in = [band] (const auto& bands) { return std::find (bands.begin(), bands.end(), band) != bands.end(); };
    if (in (VoiceBalance::presenceBands))
        return balanceDb;
    if (in (VoiceBalance::airBands))
        return airBalanceDb;
    const int last = VoiceBalance::referenceBands.back(), first = VoiceBalance::presenceBands.front();
    if (band > last && band < first)
        return balanceDb * (float) (band - last) / (float) (first - last);
    return 0.0f;
}

const char* LearnProposal::outcomeText() const noexcept
{
    switch (outcome)
    {
        case Outcome::lifted:
            // Said which, when only one of the two lifts.
            if (presence > 0.0f && air <= 0.0f)
                return "lifted to the target with Presence alone";
            if (air > 0.0f && presence <= 0.0f)
                return "lifted to the target with Air alone";
            return "lifted to the target";
        case Outcome::alreadyBright: return "already bright: no lift needed";
        case Outcome::tooDark:
            if (presence >= 1.0f && air >= 1.0f)
                return "too dark to reach the target: Presence and Air at their top";
            if (presence >= 1.0f)
                return heldByAirCeiling ? "too dark to reach the target: Presence at its top, Air where the air bands reach theirs"
                                        : "too dark to reach the target: Presence at its top";
            return "too dark to reach the target: the most lift";
        case Outcome::nothingToLift: return "no voice in the 4-8 kHz bands: nothing to lift";
        case Outcome::noVoice: return "no voice heard to learn from";
    }
    return "";
}

LearnProposal proposeLearn (const VoiceBalance::Measure& m, const LiftReach::Summary& lift, const LearnTarget& target, double rate)
{
    LearnProposal p;
    p.measured = m;
    p.target = target;
    const std::array<float, VoiceBalance::bandCount> noLift {};
    const auto reference = meanDb (m, VoiceBalance::referenceBands, noLift, true);
    const auto presence = meanDb (m, VoiceBalance::presenceBands, noLift);
    if (m.activeFrames == 0 || ! reference)
        return p;
    if (! presence)
    {
        p.outcome = LearnProposal::Outcome::nothingToLift;
        p.airWithheld = true;
        return p;
    }

    p.silk = LearnModel::silkFor (lift);
    const LearnModel model (m, lift, rate, p.silk);
    // Air is withheld where the air bands are there but hold no voice (above the voice's own
    // bandwidth, or only hiss): it would lift noise. Where the recording has no air band at all
    // (22.05 kHz and below), Air lifts only bands below, which the balance weighs.
    const auto air = meanDb (m, VoiceBalance::airBands, noLift);
    const bool airBandsThere = std::any_of (VoiceBalance::airBands.begin(), VoiceBalance::airBands.end(),
                                            [&m] (int b) { return m.present[(size_t) b]; });
    p.airWithheld = airBandsThere && ! air.has_value();
    const auto predict = [&model] (float presenceSetting, float airSetting) { return model.predict (presenceSetting, airSetting); };

    const auto error = [&] (const Prediction& q)
    {
        const float e = q.balanceDb - target.balanceDb;
        const float a = air ? q.airBalanceDb - target.airBalanceDb : 0.0f;
        return e * e + a * a;
    };

    const auto none = predict (0, 0);
    p.predictedBalanceDb = none.balanceDb;
    p.predictedAirBalanceDb = none.airBalanceDb;
    if (none.balanceDb >= target.balanceDb && (! air || none.airBalanceDb >= target.airBalanceDb))
    {
        p.outcome = LearnProposal::Outcome::alreadyBright;
        return p;
    }

    // The least lift that comes nearest: settings tried on a coarse grid, then finely around the
    // best (the predicted balance changes smoothly with both), a smaller one kept on a tie.
    float best = error (none);
    const auto search = [&] (int presenceFrom, int presenceTo, int airFrom, int airTo, int step)
    {
        for (int a = std::max (0, airFrom); a <= std::min (steps, airTo); a += step)
            for (int s = std::max (0, presenceFrom); s <= std::min (steps, presenceTo); s += step)
            {
                const auto q = predict ((float) s / steps, (float) a / steps);
                const float e = error (q);
                if (! q.emptyBandsKept || e >= best - 1.0e-6f)
                    continue;
                best = e;
                p.presence = (float) s / steps;
                p.air = (float) a / steps;
                p.predictedBalanceDb = q.balanceDb;
                p.predictedAirBalanceDb = q.airBalanceDb;
            }
    };
    constexpr int coarse = 10;
    const int airTop = p.airWithheld ? 0 : steps;
    search (0, steps, 0, airTop, coarse);
    const int presenceNear = (int) std::lround (p.presence * steps), airNear = (int) std::lround (p.air * steps);
    search (presenceNear - coarse, presenceNear + coarse, airNear - coarse, std::min (airTop, airNear + coarse), 1);

    p.shortOfTargetDb = std::max (0.0f, target.balanceDb - p.predictedBalanceDb);
    p.outcome = p.shortOfTargetDb > 0.5f ? LearnProposal::Outcome::tooDark : LearnProposal::Outcome::lifted;
    // No lift came nearer than none (a voice above the target whose air alone lies under it):
    // nothing is lifted, and it says so rather than "lifted".
    if (p.outcome == LearnProposal::Outcome::lifted && p.presence <= 0.0f && p.air <= 0.0f)
        p.outcome = LearnProposal::Outcome::alreadyBright;
    return p;
}
