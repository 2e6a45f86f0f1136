#pragma once

#include "EngineSettings.h"
#include "LearnProposal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// Learn's proposal settled on the engine itself. The voice is rendered offline with candidate
// Presence and Air (Silk as proposed, everything else as set: the guard, Mix, Stereo Air) and
// measured as Learn measures it, and the two settings move until the balance and the air balance
// land within landsWithinDb of the target, or the lift is at its top. The model's proposal is the
// first candidate, and its slopes guide each step, corrected by what every render shows.
// Allocates; not for the audio thread.
namespace learnSearch
{
constexpr float landsWithinDb = 0.25f;
// An air balance at or above its target is never lifted more than this past where it stood (a
// balance there is not lifted at all).
constexpr float mostPastTargetDb = 0.25f;
constexpr int mostRenders = 8;
// The model's proposal at the top of the range and this far short of the target is short on the
// engine too (the model misses by less): nothing to search, and no render to spend on it.
constexpr float clearlyShortDb = 1.5f;

// A stretch of the voice as the engine receives it (planar, one or two channels).
struct Stretch
{
    std::vector<std::vector<float>> channels;
    double sampleRate = 48000.0;
    // The first frames only bring the engine's followers to where a host's would be; not measured.
    int64_t warmUpFrames = 0;
    // The guard's floor known from outside at a frame of the stretch (the renderer's, from the
    // file); empty: the guard listens, as in a host.
    std::function<float (int64_t frame)> knownFloorDb;
};

// Settles `proposed` (the model's, for the voice measured as `measured` with `lift`) on the
// stretches `stretches` gives (asked for only when there is something to render); `asSet` gives
// everything but Presence, Air and Silk. Returns the proposal with the balances as rendered.
// `stop`, when set, ends the search at the next render with what it has.
LearnProposal settle (const LearnProposal& proposed, const LiftReach::Summary& lift, const std::function<std::vector<Stretch>()>& stretches,
                      const EngineSettings& asSet, const std::atomic<bool>* stop = nullptr);

// Whether settling `proposed` renders at all: not for a voice left alone, nothing to lift, or one
// clearly short at the top of the range.
bool rendersFor (const LearnProposal& proposed) noexcept;

// The balances of the stretches rendered at `settings` (measured after each warm-up).
VoiceBalance::Measure renderedBalance (const std::vector<Stretch>& stretches, const EngineSettings& settings);
} // namespace learnSearch
