#include "LearnSearch.h"

#include "EnhancerEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace learnSearch
{
namespace
{
// The block a host most often plays; the engine decides its boosts every 16 samples whatever it is.
constexpr int renderBlock = 512;
// Settings move in the parameters' own steps (0.1 %), and a step smaller than a few of them ends the search.
constexpr float settingStep = 0.001f;
constexpr float smallestMove = 0.003f;
// The model's slopes, from settings this far apart.
constexpr float slopeSpan = 0.05f;
// Keeps a step's solve well posed when one balance is asked of two settings.
constexpr float damping = 0.02f;
// How much each miss weighs: the balance is what Learn promises, the air balance comes after it,
// and a ceiling crossed holds.
constexpr float balanceWeight = 3.0f, airBalanceWeight = 1.0f, ceilingWeight = 30.0f;

float onStep (float v) { return std::round (v / settingStep) * settingStep; }

// One balance and what is asked of it: to land on its target (it starts below), or only to stay
// at or under a ceiling (it starts at or above, and is never lifted past it).
struct Goal
{
    bool used = false, lands = false;
    float target = 0, ceiling = 0, landingWeight = 1.0f;

    float weight() const noexcept { return lands ? landingWeight : ceilingWeight; }
    float residual (float measured) const noexcept
    {
        if (! used)
            return 0.0f;
        return weight() * (lands ? measured - target : std::max (0.0f, measured - ceiling));
    }
    bool met (float measured) const noexcept { return ! used || (lands ? std::abs (measured - target) <= landsWithinDb : measured <= ceiling); }
    // Whether it asks anything of a step: a target, or a ceiling crossed.
    bool active (float measured) const noexcept { return used && (lands || measured > ceiling); }
};

struct Point
{
    std::array<float, 2> x {};  // Presence, Air
    float balanceDb = 0, airBalanceDb = 0;
    float cost = 0;
};

// Solves (JᵀJ + λI) d = −Jᵀr over the free settings (rows: the active goals).
std::array<float, 2> step (const std::array<std::array<float, 2>, 2>& J, const std::array<float, 2>& r, const std::array<bool, 2>& rowActive,
                           const std::array<bool, 2>& free)
{
    double a[2][2] = { { 0, 0 }, { 0, 0 } }, g[2] = { 0, 0 };
    for (int row = 0; row < 2; ++row)
        if (rowActive[(size_t) row])
            for (int i = 0; i < 2; ++i)
            {
                g[i] += J[(size_t) row][(size_t) i] * r[(size_t) row];
                for (int k = 0; k < 2; ++k)
                    a[i][k] += J[(size_t) row][(size_t) i] * J[(size_t) row][(size_t) k];
            }
    for (int i = 0; i < 2; ++i)
    {
        a[i][i] += damping;
        if (! free[(size_t) i])
        {
            a[i][0] = a[i][1] = a[0][i] = a[1][i] = 0.0;
            a[i][i] = 1.0;
            g[i] = 0.0;
        }
    }
    const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    if (std::abs (det) < 1.0e-12)
        return { 0.0f, 0.0f };
    return { (float) (-(a[1][1] * g[0] - a[0][1] * g[1]) / det), (float) (-(a[0][0] * g[1] - a[1][0] * g[0]) / det) };
}
} // namespace

bool rendersFor (const LearnProposal& p) noexcept
{
    const bool clearlyShort = p.outcome == LearnProposal::Outcome::tooDark && p.presence >= 1.0f && p.shortOfTargetDb > clearlyShortDb;
    return p.setsValues() && p.measured.balanceDb < p.target.balanceDb && ! clearlyShort;
}

VoiceBalance::Measure renderedBalance (const std::vector<Stretch>& stretches, const EngineSettings& settings)
{
    const double rate = stretches.empty() ? 48000.0 : stretches.front().sampleRate;
    VoiceBalance balance (rate);
    auto engine = std::make_unique<EnhancerEngine>();
    std::vector<float> scratch;
    std::vector<std::vector<float>> audio;
    for (const auto& stretch : stretches)
    {
        const int channels = (int) stretch.channels.size();
        if (channels == 0)
            continue;
        audio.resize ((size_t) channels);
        for (int ch = 0; ch < channels; ++ch)
            audio[(size_t) ch].assign (stretch.channels[(size_t) ch].begin(), stretch.channels[(size_t) ch].end());
        const auto frames = (int64_t) audio.front().size();
        engine->settings = settings;
        engine->prepare (stretch.sampleRate, channels);
        std::vector<float*> pointers ((size_t) channels);
        for (int64_t start = 0; start < frames; start += renderBlock)
        {
            const int n = (int) std::min<int64_t> (renderBlock, frames - start);
            for (int ch = 0; ch < channels; ++ch)
                pointers[(size_t) ch] = audio[(size_t) ch].data() + start;
            if (stretch.knownFloorDb)
                engine->settings.knownFloorDb = stretch.knownFloorDb (start);
            engine->process (pointers.data(), channels, n);
        }
        const auto from = std::min (stretch.warmUpFrames, frames);
        std::vector<const float*> measured ((size_t) channels);
        for (int ch = 0; ch < channels; ++ch)
            measured[(size_t) ch] = audio[(size_t) ch].data() + from;
        balance.addMid (measured.data(), channels, (int) (frames - from), scratch);
    }
    return balance.measure();
}

LearnProposal settle (const LearnProposal& proposed, const LiftReach::Summary& lift, const std::function<std::vector<Stretch>()>& stretchesOf,
                      const EngineSettings& asSet, const std::atomic<bool>* stop)
{
    if (! proposed.setsValues())
        return proposed;
    const auto& measured = proposed.measured;
    const auto& target = proposed.target;
    const bool airLevels = measured.hasAir && ! proposed.airWithheld;
    const float airTop = proposed.airWithheld ? 0.0f : 1.0f;

    // A voice at or above the target's balance is left alone, whatever its air: Air would take
    // the balance past the target too (its shelf reaches the 8 kHz band). Any other lands on it.
    LearnProposal p = proposed;
    if (measured.balanceDb >= target.balanceDb)
    {
        p.presence = p.air = 0.0f;
        p.outcome = LearnProposal::Outcome::alreadyBright;
        p.predictedBalanceDb = measured.balanceDb;
        p.predictedAirBalanceDb = measured.airBalanceDb;
        p.shortOfTargetDb = 0.0f;
        return p;
    }

    if (! rendersFor (proposed))
        return proposed;
    const auto stretches = stretchesOf();
    if (stretches.empty())
        return proposed;

    Goal balance, airBalance;
    balance.used = balance.lands = true;
    balance.target = target.balanceDb;
    balance.landingWeight = balanceWeight;
    airBalance.used = airLevels;
    airBalance.landingWeight = airBalanceWeight;
    airBalance.lands = measured.airBalanceDb < target.airBalanceDb;
    airBalance.target = target.airBalanceDb;
    airBalance.ceiling = std::max (target.airBalanceDb, measured.airBalanceDb) + mostPastTargetDb;

    EngineSettings settings = asSet;
    settings.silk = proposed.silk;
    settings.bypass = settings.listen = settings.match = false;
    const float tops[2] = { 1.0f, airTop };
    const auto render = [&] (std::array<float, 2> x)
    {
        Point point;
        point.x = { std::clamp (onStep (x[0]), 0.0f, tops[0]), std::clamp (onStep (x[1]), 0.0f, tops[1]) };
        settings.presence = point.x[0];
        settings.air = point.x[1];
        const auto m = renderedBalance (stretches, settings);
        point.balanceDb = m.balanceDb;
        point.airBalanceDb = m.airBalanceDb;
        const float rb = balance.residual (point.balanceDb), ra = airBalance.residual (point.airBalanceDb);
        point.cost = rb * rb + ra * ra;
        return point;
    };
    const auto met = [&] (const Point& q) { return balance.met (q.balanceDb) && airBalance.met (q.airBalanceDb); };

    // The model's slopes (dB per unit of each setting) where the search stands.
    const LearnModel model (measured, lift, stretches.front().sampleRate, proposed.silk);
    const auto modelSlopes = [&] (const std::array<float, 2>& x)
    {
        std::array<std::array<float, 2>, 2> J {};
        const auto at = model.predict (x[0], x[1]);
        for (int i = 0; i < 2; ++i)
        {
            auto moved = x;
            const float h = x[(size_t) i] + slopeSpan <= tops[i] ? slopeSpan : -slopeSpan;
            moved[(size_t) i] += h;
            const auto there = model.predict (moved[0], moved[1]);
            J[0][(size_t) i] = balance.weight() * (there.balanceDb - at.balanceDb) / h;
            J[1][(size_t) i] = airBalance.weight() * (there.airBalanceDb - at.airBalanceDb) / h;
        }
        return J;
    };

    // A band without voice (only hiss, or nothing) is never lifted past what the model allows:
    // a step that would is shortened until it does not.
    const auto keptFromEmptyBands = [&model] (const std::array<float, 2>& from, std::array<float, 2> to)
    {
        if (model.predict (to[0], to[1]).emptyBandsKept)
            return to;
        float inside = 0.0f, outside = 1.0f;
        for (int i = 0; i < 10; ++i)
        {
            const float mid = 0.5f * (inside + outside);
            const bool kept = model.predict (from[0] + mid * (to[0] - from[0]), from[1] + mid * (to[1] - from[1])).emptyBandsKept;
            (kept ? inside : outside) = mid;
        }
        return std::array<float, 2> { from[0] + inside * (to[0] - from[0]), from[1] + inside * (to[1] - from[1]) };
    };

    auto current = render ({ proposed.presence, proposed.air });
    auto best = current;
    auto J = modelSlopes (current.x);
    for (int renders = 1; renders < mostRenders && ! met (best); ++renders)
    {
        if (stop != nullptr && stop->load())
            break;
        const std::array<float, 2> r { balance.residual (current.balanceDb), airBalance.residual (current.airBalanceDb) };
        const std::array<bool, 2> rows { balance.active (current.balanceDb), airBalance.active (current.airBalanceDb) };
        // A setting at an end that the step would push past stays there; the other takes the step alone.
        std::array<bool, 2> free { true, tops[1] > 0.0f };
        auto d = step (J, r, rows, free);
        for (int i = 0; i < 2; ++i)
            if (free[(size_t) i] && ((current.x[(size_t) i] <= 0.0f && d[(size_t) i] < 0.0f) || (current.x[(size_t) i] >= tops[i] && d[(size_t) i] > 0.0f)))
            {
                free[(size_t) i] = false;
                d = step (J, r, rows, free);
            }
        std::array<float, 2> next { std::clamp (current.x[0] + d[0], 0.0f, tops[0]), std::clamp (current.x[1] + d[1], 0.0f, tops[1]) };
        next = keptFromEmptyBands (current.x, next);
        if (std::max (std::abs (next[0] - current.x[0]), std::abs (next[1] - current.x[1])) < smallestMove)
            break;
        const auto tried = render (next);
        // The slopes corrected by what the render showed (Broyden's update).
        const float dx0 = tried.x[0] - current.x[0], dx1 = tried.x[1] - current.x[1], norm = dx0 * dx0 + dx1 * dx1;
        if (norm > 0.0f)
        {
            const float seen[2] = { balance.weight() * (tried.balanceDb - current.balanceDb),
                                    airBalance.weight() * (tried.airBalanceDb - current.airBalanceDb) };
            for (int row = 0; row < 2; ++row)
            {
                const float miss = seen[row] - (J[(size_t) row][0] * dx0 + J[(size_t) row][1] * dx1);
                J[(size_t) row][0] += miss * dx0 / norm;
                J[(size_t) row][1] += miss * dx1 / norm;
            }
        }
        if (tried.cost < best.cost - 1.0e-6f || (met (tried) && ! met (best)))
            best = tried;
        current = tried.cost <= current.cost ? tried : best;
    }

    p.presence = best.x[0];
    p.air = best.x[1];
    p.predictedBalanceDb = best.balanceDb;
    p.predictedAirBalanceDb = best.airBalanceDb;
    p.rendered = true;
    p.shortOfTargetDb = std::max (0.0f, target.balanceDb - best.balanceDb);
    p.heldByAirCeiling = airTop > 0.0f && p.air < airTop && airBalance.used && best.airBalanceDb >= airBalance.target - landsWithinDb;
    if (p.shortOfTargetDb > 0.5f)
        p.outcome = LearnProposal::Outcome::tooDark;
    else if (p.presence <= 0.0f && p.air <= 0.0f)
        p.outcome = LearnProposal::Outcome::alreadyBright;
    else
        p.outcome = LearnProposal::Outcome::lifted;
    return p;
}
} // namespace learnSearch
