#pragma once

#include "LearnProposal.h"
#include "LearnSearch.h"
#include "LiftReach.h"
#include "VoiceBalance.h"

#include <vector>

// What Learn hears of a voice and what it proposes from it, for every way a voice comes to it
// (the editor's capture of what the host plays, a file in the editor, a file in the renderer):
// the voice's balance band by band (on its mid) and how much of a lift reaches it with the guard
// as set, and the last stretch of what it heard, to settle the proposal on the engine itself.
// Allocates as it grows; not for the audio thread.
class VoiceLearning
{
public:
    // The stretch kept to settle on, and how much of its start only warms the engine up.
    static constexpr double keptSeconds = 20.0, warmUpSeconds = 2.0;

    // `keep`: whether the last keptSeconds are kept (the renderer chooses its own stretches).
    VoiceLearning (double sampleRate, int channels, bool cleanGuard, bool keep = true);

    // `count` samples of each of `channelCount` channels (1 or 2), as the engine receives them.
    void add (const float* const* channels, int channelCount, int count);

    VoiceBalance::Measure measure() const { return balance.measure(); }
    // How much of a lift reaches the voice measured as `measured` (the last measure()).
    LiftReach::Summary liftReach (const VoiceBalance::Measure& measured) const;
    // The model's proposal for what was heard, as measured by `measured`.
    LearnProposal propose (const VoiceBalance::Measure& measured, const LearnTarget&) const;
    // That proposal settled on the engine over the stretch kept, with everything but Presence, Air
    // and Silk as `asSet`.
    LearnProposal settle (const LearnProposal& proposed, const EngineSettings& asSet, const std::atomic<bool>* stop = nullptr) const;

private:
    double rate;
    VoiceBalance balance;
    LiftReach lift;
    std::vector<float> mid;
    std::vector<std::vector<float>> kept;  // a ring per channel
    size_t keptAt = 0, keptCount = 0;
};
