#pragma once

#include "EngineReadout.h"
#include "EngineSettings.h"
#include "Float4.h"
#include "LevelMatch.h"
#include "Svf.h"

#include <atomic>

// The vocal air enhancer: a presence bell and an air shelf whose boosts are decided every
// 16 samples by a noise-floor guard and a harshness detector, applied per sample in mid/side.
// Plain C++, no allocation, no locks; single precision except the pre-warping tangents.
class EnhancerEngine
{
public:
    static constexpr int controlInterval = 16;

    // How far Silk takes each boost back at full harshness: a boost is
    // (1 − silk × depth × harshness) × the asked lift × the guard's opening.
    static constexpr float silkAirDepth = 0.85f, silkPresenceDepth = 0.4f;

    EngineReadout readout;
    EngineSettings settings;

    void prepare (double sampleRate, int numChannels) noexcept;

    // Runs in place over channels 0 and 1 at most; further channels are not touched.
    void process (float* const* channelPointers, int channelCount, int numSamples) noexcept;

    // The following half of a control step alone: the level, the noise floor, the guard and the
    // harshness follow up to 16 samples from sampleIndex (numSamples: where the block ends); no
    // boost is decided and no filter designed (what Learn and the renderer's floor ask of a
    // voice). Returns the samples taken.
    int followStep (const float* const* channelPointers, int channelCount, int sampleIndex, int numSamples) noexcept;

    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    int getNumChannels() const noexcept   { return numChannels; }

    // The lift the presence and air settings (0..1) ask for, as the engine designs it when the
    // guard is open and nothing is harsh: the presence bell and the mid air shelf.
    struct RequestedLift
    {
        SvfCoefficients bell, shelf;
        double sampleRate;

        // The two filters' combined gain at `frequency`, in dB.
        float levelDb (double frequency) const noexcept;
    };
    static RequestedLift requestedLift (double sampleRate, float presence, float air) noexcept;

    // What the engine follows, for those that measure beside it (the renderer's floor, Learn's reach).
    float getCurrentLevelDb() const noexcept    { return currentLevelDb; }
    float getGuardAmount() const noexcept       { return guardAmount; }
    float getHarshness() const noexcept         { return harshness; }

    // --- Read by the tests alone: the inner state they hold to the design, block by block. ---
    enum class Filter { presenceBell, midAirShelf, sideAirShelf };
    SvfCoefficients getTargetCoefficients (Filter) const noexcept;
    SvfCoefficients getCurrentCoefficients (Filter) const noexcept;
    float getAirBoostDb() const noexcept        { return airBoostDb; }
    float getPresenceBoostDb() const noexcept   { return presenceBoostDb; }
    float getFloorDb() const noexcept           { return floorDb; }
    float getWetAmount() const noexcept         { return wetAmount; }
    float getTrimGain() const noexcept          { return trimGain; }
    float getMatchGain() const noexcept         { return matchGain; }

private:
    struct Smoothing
    {
        float coefficientGlide = 0, fastAttack = 0, fastRelease = 0, slowAttack = 0, slowRelease = 0,
              envelopeAttack = 0, envelopeRelease = 0, outputGlide = 0;
    };

    // One coefficient of all four audio filters, lanes: mid bell, side bell, mid shelf, side shelf.
    // The two bells share their coefficients; both lanes glide identically.
    struct CoefficientLanes
    {
        Float4 g, k, m0, m1, m2;
    };

    // The input analysis of the control path: a peak envelope and the high-band energy followers.
    // The three followers share one vector; lanes: envelope, fast energy, slow energy, unused.
    struct Analysis
    {
        SvfState detectorState;
        Float4 followers = Float4::splat (0.0f);

        float envelope() const noexcept   { return followers.lane0(); }
        float fastEnergy() const noexcept { return followers.lane1(); }
        float slowEnergy() const noexcept { return followers.upperPair().lane0(); }
    };

    // Rise and fall rates of the followers, lane for lane.
    struct FollowerRates
    {
        Float4 rise = Float4::splat (0.0f), fall = Float4::splat (0.0f);
    };

    static SvfCoefficients presenceDesign (float prewarpedG, float boostDb) noexcept;
    static SvfCoefficients airDesign (float prewarpedG, float boostDb) noexcept;
    static void analyseSample (float x, Analysis&, const SvfCoefficients& detector, const FollowerRates&) noexcept;
    void analyseWindow (const float* left, const float* right, int start, int count) noexcept;
    void followVoice (int analysedCount) noexcept;  // level, floor, guard, harshness
    void updateTargets() noexcept;                  // the boosts and filter designs they decide

    // Where the output glides to in this block.
    struct OutputTargets
    {
        float wet, trim, listen, bypass, match;
    };

    // What a run does beyond the enhancement: nothing, Listen alone, or Listen and Level Match.
    // Each costs only when in use; off, the output is exactly as without them.
    enum class Judging { none, listen, all };

    // Filters `count` samples from `start`. With analyseAhead it also analyses the next
    // 16-sample window: two independent dependency chains the CPU runs side by side.
    template <bool stereo, bool analyseAhead, Judging judging>
    void processRun (float* left, float* right, int start, int count, const OutputTargets&) noexcept;
    template <bool stereo, Judging judging>
    void processRun (bool analyseAhead, float* left, float* right, int start, int count, const OutputTargets&) noexcept;
    template <bool stereo>
    void processRun (Judging, bool analyseAhead, float* left, float* right, int start, int count, const OutputTargets&) noexcept;

    void resetSignalState() noexcept;
    void packTargets() noexcept;
    bool stateIsFinite() const noexcept;

    std::atomic<double> sampleRate { 48000.0 };
    int numChannels = 2;
    int controlCounter = 0;
    float sampleRateF = 48000.0f;

    Smoothing smoothing;
    FollowerRates followerRates;

    // Pre-warped tangents of the fixed design frequencies, computed once per rate.
    float presenceG = 0, airG = 0, stereoAirG = 0;

    SvfCoefficients detectorCoefficients;
    Analysis analysis;

    float floorRing[8] {};
    int ringIndex = 0;
    float runningMinimum = 0;
    float ringTimer = 0;
    float floorDb = -90.0f;
    bool floorWasKnown = false;  // a known floor was taken at once; later ones glide

    float guardAmount = 1.0f;
    float harshness = 0.0f;
    float currentLevelDb = -100.0f, airBoostDb = 0.0f, presenceBoostDb = 0.0f;

    SvfCoefficients presenceBell, midAirShelf, sideAirShelf;  // targets
    CoefficientLanes targetLanes, currentLanes;

    Float4 bellIc1 = Float4::splat (0), bellIc2 = Float4::splat (0);    // lanes: mid, side
    Float4 shelfIc1 = Float4::splat (0), shelfIc2 = Float4::splat (0);  // lanes: mid, side

    float wetAmount = 1.0f, trimGain = 1.0f;
    bool outputSettlesOnNextBlock = true;

    // Listen subtracts this much of the input (at the output gain); Level Match scales the
    // bypassed part of the output (bypassAmount of it) by matchGain. Both glide like the wet amount.
    float listenAmount = 0.0f, bypassAmount = 0.0f, matchGain = 1.0f;
    bool matching = false;
    LevelMatch levelMatch;
};
