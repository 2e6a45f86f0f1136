#include "EnhancerEngine.h"

#include "FilterDesign.h"
#include "ForceInline.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Filter designs
constexpr float presenceFrequency = 4200.0f, presenceQ = 0.8f;
constexpr float airFrequency = 9000.0f, airQ = 0.6f;
constexpr float stereoAirFrequency = 0.85f * airFrequency;  // side shelf sits a little lower
constexpr float detectorFrequency = 6000.0f, detectorDamping = 1.4142f;

// Boost ranges
constexpr float maxPresenceDb = 6.0f, maxAirDb = 12.0f;
constexpr float stereoAirGainFactor = 1.5f, stereoAirExtraDb = 2.0f, maxSideAirDb = 16.0f;

// Noise-floor guard: closed up to 9 dB above the floor, fully open 8 dB further up.
constexpr float guardOpensAboveFloorDb = 9.0f, guardSlopePerDb = 0.125f;
constexpr float floorCeilingDb = -38.0f, floorBottomDb = -100.0f, initialFloorDb = -90.0f;
constexpr float ringWindowSeconds = 0.5f;
constexpr float floorFallSeconds = 0.05f, floorRiseSeconds = 0.6f;
constexpr float guardOpenRate = 0.35f, guardCloseRate = 0.06f;  // per control step

// Harshness: from 3 dB to 9 dB of fast high-band energy above its slow level.
constexpr float harshnessOnsetDb = 3.0f, harshnessRangeDb = 6.0f;
constexpr float harshnessRiseRate = 0.5f, harshnessFallRate = 0.08f;  // per control step
constexpr float energyFloor = 1e-12f;

constexpr float silenceDb = -100.0f;
// An output glide this near its target has arrived (-80 dB): a float one-pole glide stalls a few
// 1e-5 short of its target, where its step falls below half a unit in the last place.
constexpr float settledWithin = 1.0e-4f;

float smoothingCoefficient (float sampleRate, float seconds) noexcept
{
    return 1.0f - std::exp (-1.0f / (sampleRate * seconds));
}

OLMA_FORCE_INLINE float follow (float value, float target, float riseRate, float fallRate) noexcept
{
    return value + (target - value) * (target > value ? riseRate : fallRate);
}

float clamp01 (float x) noexcept
{
    return std::min (std::max (x, 0.0f), 1.0f);
}
} // namespace

void EnhancerEngine::prepare (double newSampleRate, int newNumChannels) noexcept
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    numChannels = std::clamp (newNumChannels, 1, 2);
    sampleRateF = (float) newSampleRate;

    smoothing.coefficientGlide = smoothingCoefficient (sampleRateF, 0.002f);
    smoothing.fastAttack       = smoothingCoefficient (sampleRateF, 0.001f);
    smoothing.fastRelease      = smoothingCoefficient (sampleRateF, 0.040f);
    smoothing.slowAttack       = smoothingCoefficient (sampleRateF, 0.300f);
    smoothing.slowRelease      = smoothingCoefficient (sampleRateF, 1.0f);
    smoothing.envelopeAttack   = smoothingCoefficient (sampleRateF, 0.005f);
    smoothing.envelopeRelease  = smoothingCoefficient (sampleRateF, 0.120f);
    smoothing.outputGlide      = smoothingCoefficient (sampleRateF, 0.020f);
    followerRates.rise = Float4::make (smoothing.envelopeAttack, smoothing.fastAttack, smoothing.slowAttack, 0.0f);
    followerRates.fall = Float4::make (smoothing.envelopeRelease, smoothing.fastRelease, smoothing.slowRelease, 0.0f);

    presenceG  = prewarp (newSampleRate, presenceFrequency);
    airG       = prewarp (newSampleRate, airFrequency);
    stereoAirG = prewarp (newSampleRate, stereoAirFrequency);

    detectorCoefficients = {};
    detectorCoefficients.g = prewarp (newSampleRate, detectorFrequency);
    detectorCoefficients.k = detectorDamping;
    levelMatch.prepare (newSampleRate, numChannels == 2);

    resetSignalState();

    wetAmount = settings.bypass ? 0.0f : 1.0f;
    trimGain = std::pow (10.0f, settings.trimDb / 20.0f);
    outputSettlesOnNextBlock = true;
}

void EnhancerEngine::resetSignalState() noexcept
{
    analysis = {};
    bellIc1 = bellIc2 = shelfIc1 = shelfIc2 = Float4::splat (0.0f);

    presenceBell = presenceDesign (presenceG, 0.0f);
    midAirShelf = sideAirShelf = airDesign (airG, 0.0f);
    packTargets();
    currentLanes = targetLanes;

    floorDb = initialFloorDb;
    floorWasKnown = false;
    std::fill (std::begin (floorRing), std::end (floorRing), 0.0f);
    runningMinimum = 0.0f;
    ringTimer = 0.0f;
    ringIndex = 0;
    guardAmount = 1.0f;
    harshness = 0.0f;
    controlCounter = 0;
    levelMatch.reset();
}

SvfCoefficients EnhancerEngine::presenceDesign (float prewarpedG, float boostDb) noexcept
{
    return designBell (prewarpedG, presenceQ, boostDb);
}

SvfCoefficients EnhancerEngine::airDesign (float prewarpedG, float boostDb) noexcept
{
    return designHighShelf (prewarpedG, airQ, boostDb);
}

EnhancerEngine::RequestedLift EnhancerEngine::requestedLift (double rate, float presence, float air) noexcept
{
    return { presenceDesign (prewarp (rate, presenceFrequency), presence * maxPresenceDb),
             airDesign (prewarp (rate, airFrequency), air * maxAirDb), rate };
}

float EnhancerEngine::RequestedLift::levelDb (double frequency) const noexcept
{
    return 20.0f * std::log10 (magnitudeAt (bell, frequency, sampleRate)) + 20.0f * std::log10 (magnitudeAt (shelf, frequency, sampleRate));
}

void EnhancerEngine::packTargets() noexcept
{
    const auto lanes = [this] (float SvfCoefficients::*field)
    {
        return Float4::make (presenceBell.*field, presenceBell.*field, midAirShelf.*field, sideAirShelf.*field);
    };
    targetLanes = { lanes (&SvfCoefficients::g), lanes (&SvfCoefficients::k), lanes (&SvfCoefficients::m0),
                    lanes (&SvfCoefficients::m1), lanes (&SvfCoefficients::m2) };
}

OLMA_FORCE_INLINE void EnhancerEngine::analyseSample (float x, Analysis& a, const SvfCoefficients& detector,
                                                      const FollowerRates& rates) noexcept
{
    const auto step = svfStep (x, detector, a.detectorState);
    const float high = x - detector.k * step.bandPass - step.lowPass;
    const float energy = high * high;

    // Envelope of |x|, fast and slow followers of the high-band energy: each rises with
    // its attack rate and falls with its release rate.
    const Float4 in = Float4::make (std::abs (x), energy, energy, 0.0f);
    const Float4 rate = Float4::selectGreater (in, a.followers, rates.rise, rates.fall);
    a.followers = a.followers + (in - a.followers) * rate;
}

void EnhancerEngine::analyseWindow (const float* left, const float* right, int start, int count) noexcept
{
    // A local copy stays in registers: the sample pointers could alias the members.
    Analysis a = analysis;
    const SvfCoefficients detector = detectorCoefficients;
    const FollowerRates rates = followerRates;

    for (int i = start; i < start + count; ++i)
        analyseSample (right != nullptr ? (left[i] + right[i]) * 0.5f : left[i], a, detector, rates);

    analysis = a;
}

int EnhancerEngine::followStep (const float* const* channelPointers, int channelCount, int sampleIndex, int numSamples) noexcept
{
    const bool stereo = std::min (channelCount, numChannels) == 2;

    // The samples about to be processed, up to the end of this block.
    const int count = std::min (controlInterval, numSamples - sampleIndex);
    analyseWindow (channelPointers[0], stereo ? channelPointers[1] : nullptr, sampleIndex, count);
    followVoice (count);
    return count;
}

void EnhancerEngine::followVoice (int count) noexcept
{
    const float dt = (float) count / sampleRateF;

    const float envelope = analysis.envelope();
    currentLevelDb = envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), silenceDb) : silenceDb;

    // The floor is the quietest half-second window of roughly the last four seconds.
    runningMinimum = std::min (currentLevelDb, runningMinimum);
    ringTimer += dt;
    if (ringTimer >= ringWindowSeconds)
    {
        floorRing[ringIndex] = runningMinimum;
        ringIndex = (ringIndex + 1) % 8;
        runningMinimum = 0.0f;
        ringTimer = 0.0f;
    }

    float quietest = runningMinimum;
    for (float entry : floorRing)
        quietest = std::min (quietest, entry);

    // A floor known from outside stands in for the estimate: taken at once the first time (the
    // first pause is guarded like every other), gliding as the estimate glides after.
    const bool known = std::isfinite (settings.knownFloorDb);
    const float estimate = known ? settings.knownFloorDb : quietest;
    const float floorTarget = estimate < floorBottomDb ? floorBottomDb : std::min (estimate, floorCeilingDb);
    const float tau = floorDb > floorTarget ? floorFallSeconds : floorRiseSeconds;
    floorDb += (floorTarget - floorDb) * (known && ! floorWasKnown ? 1.0f : std::min (dt / tau, 1.0f));
    floorWasKnown = known;

    const float guardTarget = settings.clean
                                ? clamp01 ((currentLevelDb - (floorDb + guardOpensAboveFloorDb)) * guardSlopePerDb)
                                : 1.0f;
    guardAmount = follow (guardAmount, guardTarget, guardOpenRate, guardCloseRate);

    const float harshnessTarget = clamp01 ((10.0f * std::log10 (analysis.fastEnergy() + energyFloor)
                                            - 10.0f * std::log10 (analysis.slowEnergy() + energyFloor)
                                            - harshnessOnsetDb) / harshnessRangeDb);
    harshness = follow (harshness, harshnessTarget, harshnessRiseRate, harshnessFallRate);
}

void EnhancerEngine::updateTargets() noexcept
{
    // Level Match measures the processed signal while bypassed, so the lift goes on behind it.
    if (settings.bypass && ! matching)
    {
        airBoostDb = 0.0f;
        presenceBoostDb = 0.0f;
    }
    else
    {
        airBoostDb = (1.0f - settings.silk * silkAirDepth * harshness) * (settings.air * maxAirDb) * guardAmount;
        presenceBoostDb = (1.0f - settings.silk * silkPresenceDepth * harshness) * (settings.presence * maxPresenceDb) * guardAmount;
    }

    presenceBell = presenceDesign (presenceG, presenceBoostDb);
    midAirShelf = airDesign (airG, airBoostDb);

    if (settings.stereoAir)
    {
        const float sideGainDb = std::min (stereoAirGainFactor * airBoostDb + stereoAirExtraDb * settings.air * guardAmount,
                                           maxSideAirDb);
        sideAirShelf = airDesign (stereoAirG, sideGainDb);
    }
    else
    {
        sideAirShelf = midAirShelf;
    }

    packTargets();
}

template <bool stereo, bool analyseAhead, EnhancerEngine::Judging judging>
void EnhancerEngine::processRun (float* left, float* right, int start, int count, const OutputTargets& to) noexcept
{
    Analysis ahead = analysis;
    const SvfCoefficients detector = detectorCoefficients;
    const FollowerRates rates = followerRates;

    const Float4 glide = Float4::splat (smoothing.coefficientGlide);
    const float outputGlide = smoothing.outputGlide;
    const float mix = settings.mix;
    const Float4 one = Float4::splat (1.0f), two = Float4::splat (2.0f);

    const CoefficientLanes target = targetLanes;
    CoefficientLanes c = currentLanes;
    Float4 b1 = bellIc1, b2 = bellIc2, s1 = shelfIc1, s2 = shelfIc2;
    float wet = wetAmount, trim = trimGain;
    float listen = listenAmount, bypass = bypassAmount, match = matchGain;

    for (int j = start; j < start + count; ++j)
    {
        if constexpr (analyseAhead)
        {
            const int a = j + controlInterval;
            analyseSample (stereo ? (left[a] + right[a]) * 0.5f : left[a], ahead, detector, rates);
        }

        c.g  = c.g  + (target.g  - c.g)  * glide;
        c.k  = c.k  + (target.k  - c.k)  * glide;
        c.m0 = c.m0 + (target.m0 - c.m0) * glide;
        c.m1 = c.m1 + (target.m1 - c.m1) * glide;
        c.m2 = c.m2 + (target.m2 - c.m2) * glide;
        wet += (to.wet - wet) * outputGlide;
        trim += (to.trim - trim) * outputGlide;

        const float l = left[j];
        const float r = stereo ? right[j] : l;
        const float mid = stereo ? (l + r) * 0.5f : l;
        const float side = stereo ? (l - r) * 0.5f : 0.0f;

        const Float4 a1 = one / (one + c.g * (c.g + c.k));
        const Float4 a2 = c.g * a1;
        const Float4 a3 = c.g * a2;

        // Presence bell, mid and side side by side.
        const Float4 x = Float4::make (mid, side, 0.0f, 0.0f);
        const Float4 bt = x - b2;
        const Float4 bbp = a1 * b1 + a2 * bt;
        const Float4 blp = b2 + a2 * b1 + a3 * bt;
        const Float4 bellOut = c.m0 * x + c.m1 * bbp + c.m2 * blp;
        const Float4 nb1 = two * bbp - b1, nb2 = two * blp - b2;

        // Air shelves: mid and side coefficients sit in the upper lanes.
        const Float4 sa1 = a1.upperPair(), sa2 = a2.upperPair(), sa3 = a3.upperPair();
        const Float4 st = bellOut - s2;
        const Float4 sbp = sa1 * s1 + sa2 * st;
        const Float4 slp = s2 + sa2 * s1 + sa3 * st;
        const Float4 shelfOut = c.m0.upperPair() * bellOut + c.m1.upperPair() * sbp + c.m2.upperPair() * slp;
        const Float4 ns1 = two * sbp - s1, ns2 = two * slp - s2;

        if constexpr (stereo)
        {
            b1 = nb1; b2 = nb2; s1 = ns1; s2 = ns2;
        }
        else
        {
            // The side filters do not run in mono: their lanes keep their state.
            b1 = Float4::withLane0 (b1, nb1); b2 = Float4::withLane0 (b2, nb2);
            s1 = Float4::withLane0 (s1, ns1); s2 = Float4::withLane0 (s2, ns2);
        }

        // Blend mid and side with the dry signal (the side lane is silent in mono).
        Float4 blended = x + (shelfOut - x) * Float4::splat (wet * mix);
        float gain = 1.0f + (trim - 1.0f) * wet;
        if constexpr (judging != Judging::none)
        {
            listen += (to.listen - listen) * outputGlide;
            blended = blended - x * Float4::splat (listen);
        }
        if constexpr (judging == Judging::all)
        {
            bypass += (to.bypass - bypass) * outputGlide;
            match += (to.match - match) * outputGlide;
            // While Bypass has a share, a crossfade of the two whole signals, the processed one at
            // its output gain and the input at the matched gain, by the enhancement's share: the
            // level of a flip stays between its two ends (a product of the two gains swelled by up
            // to 4 dB). Bypass off (its glide ends exactly at 0): exactly the output without Level Match.
            if (bypass != 0.0f)
            {
                const Float4 enhanced = x + (shelfOut - x) * Float4::splat (mix) - x * Float4::splat (listen);
                blended = enhanced * Float4::splat (wet) + x * Float4::splat ((1.0f - wet) * match / trim);
                gain = trim;
            }
            if (matching)  // (not while the gain only glides back after Level Match went off)
            {
                Float4 processed = x + (shelfOut - x) * Float4::splat (mix);
                if constexpr (! stereo)
                    processed = processed * Float4::make (1.0f, 0.0f, 1.0f, 0.0f);  // the side lane keeps stale state in mono
                levelMatch.add (Float4::lowPairs (x, processed));
            }
        }
        const float midOut = blended.lane0();
        const float sideOut = stereo ? blended.lane1() : 0.0f;

        left[j] = (midOut + sideOut) * gain;
        if constexpr (stereo)
            right[j] = (midOut - sideOut) * gain;
    }

    currentLanes = c;
    bellIc1 = b1; bellIc2 = b2; shelfIc1 = s1; shelfIc2 = s2;
    wetAmount = wet;
    trimGain = trim;
    // A glide ends exactly on its target, so that off is exactly off.
    const auto settle = [] (float value, float target) { return std::abs (value - target) < settledWithin ? target : value; };
    if constexpr (judging != Judging::none)
        listenAmount = settle (listen, to.listen);
    if constexpr (judging == Judging::all)
    {
        bypassAmount = settle (bypass, to.bypass);
        matchGain = settle (match, to.match);
    }
    else
    {
        bypassAmount = settle (1.0f - wet, to.bypass);
    }
    if constexpr (analyseAhead)
        analysis = ahead;
}

template <bool stereo, EnhancerEngine::Judging judging>
void EnhancerEngine::processRun (bool analyseAhead, float* left, float* right, int start, int count, const OutputTargets& to) noexcept
{
    analyseAhead ? processRun<stereo, true, judging> (left, right, start, count, to)
                 : processRun<stereo, false, judging> (left, right, start, count, to);
}

template <bool stereo>
void EnhancerEngine::processRun (Judging judging, bool analyseAhead, float* left, float* right, int start, int count, const OutputTargets& to) noexcept
{
    switch (judging)
    {
        case Judging::none:   processRun<stereo, Judging::none> (analyseAhead, left, right, start, count, to); break;
        case Judging::listen: processRun<stereo, Judging::listen> (analyseAhead, left, right, start, count, to); break;
        case Judging::all:    processRun<stereo, Judging::all> (analyseAhead, left, right, start, count, to); break;
    }
}

void EnhancerEngine::process (float* const* channelPointers, int channelCount, int numSamples) noexcept
{
    const int channels = std::min (channelCount, numChannels);
    if (channelPointers == nullptr || channels < 1 || numSamples < 1)
        return;

    const bool stereo = channels == 2;
    float* left = channelPointers[0];
    float* right = stereo ? channelPointers[1] : nullptr;

    if (settings.match != matching)
    {
        matching = settings.match;
        levelMatch.reset();
    }
    OutputTargets to;
    to.trim = std::pow (10.0f, settings.trimDb / 20.0f);
    to.wet = settings.bypass ? 0.0f : 1.0f;
    to.bypass = settings.bypass ? 1.0f : 0.0f;
    to.listen = settings.listen && ! settings.bypass ? 1.0f : 0.0f;  // Bypass always passes the input
    to.match = matching ? levelMatch.gain (to.trim) : 1.0f;

    // Nothing has played since prepare: settings that arrived in between (a host that restores
    // a project or sets its controls after activating) are in force from the first sample.
    if (outputSettlesOnNextBlock)
    {
        outputSettlesOnNextBlock = false;
        wetAmount = to.wet;
        trimGain = to.trim;
        listenAmount = to.listen;
        bypassAmount = to.bypass;
        matchGain = to.match;
    }
    const Judging judging = matching || matchGain != 1.0f                    ? Judging::all
                          : to.listen != 0.0f || listenAmount != 0.0f ? Judging::listen
                                                                        : Judging::none;

    // Runs between control steps, so the 16-sample cycle carries across blocks of any size.
    // A full run whose next window also lies in this block analyses that window as it goes.
    bool nextWindowAnalysed = false;
    for (int j = 0; j < numSamples;)
    {
        if (controlCounter == 0)
        {
            const int count = std::min (controlInterval, numSamples - j);
            if (! nextWindowAnalysed)
                analyseWindow (left, right, j, count);
            followVoice (count);
            updateTargets();
        }

        const int run = std::min (controlInterval - controlCounter, numSamples - j);
        nextWindowAnalysed = run == controlInterval && j + 2 * controlInterval <= numSamples;

        if (stereo)
            processRun<true> (judging, nextWindowAnalysed, left, right, j, run, to);
        else
            processRun<false> (judging, nextWindowAnalysed, left, nullptr, j, run, to);

        j += run;
        controlCounter = (controlCounter + run) % controlInterval;
    }

    // A non-finite input or state would poison the filters for ever: start them afresh and
    // silence this block; the next finite block plays normally.
    if (! stateIsFinite())
    {
        resetSignalState();
        currentLevelDb = silenceDb;
        airBoostDb = presenceBoostDb = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
            std::fill (channelPointers[ch], channelPointers[ch] + numSamples, 0.0f);
    }

    readout.airGainDb.store (settings.bypass ? 0.0f : airBoostDb);
    readout.levelDb.store (currentLevelDb);
    readout.guardThresholdDb.store (floorDb + guardOpensAboveFloorDb);
}

bool EnhancerEngine::stateIsFinite() const noexcept
{
    // Any NaN or infinity anywhere makes the sum non-finite; infinities of opposite signs give NaN.
    float sum = analysis.detectorState.ic1eq + analysis.detectorState.ic2eq + floorDb + guardAmount + harshness + airBoostDb + presenceBoostDb;
    for (const Float4& v : { analysis.followers, bellIc1, bellIc2, shelfIc1, shelfIc2, currentLanes.g, currentLanes.k,
                             currentLanes.m0, currentLanes.m1, currentLanes.m2 })
        sum += (v + v.upperPair()).lane0() + (v + v.upperPair()).lane1();
    return std::isfinite (sum);
}

SvfCoefficients EnhancerEngine::getTargetCoefficients (Filter filter) const noexcept
{
    switch (filter)
    {
        case Filter::presenceBell: return presenceBell;
        case Filter::midAirShelf:  return midAirShelf;
        case Filter::sideAirShelf: return sideAirShelf;
    }
    return {};
}

SvfCoefficients EnhancerEngine::getCurrentCoefficients (Filter filter) const noexcept
{
    const auto lane = [filter] (Float4 v)
    {
        switch (filter)
        {
            case Filter::presenceBell: return v.lane0();
            case Filter::midAirShelf:  return v.upperPair().lane0();
            case Filter::sideAirShelf: return v.upperPair().lane1();
        }
        return 0.0f;
    };
    return { lane (currentLanes.g), lane (currentLanes.k), lane (currentLanes.m0), lane (currentLanes.m1), lane (currentLanes.m2) };
}
