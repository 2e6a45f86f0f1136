#pragma once

#include "LearnProposal.h"
#include "LearnSearch.h"
#include "LiftReach.h"
#include "VoiceBalance.h"

#include <functional>
#include <vector>

// What Learn hears of a voice and what it proposes from it, for every way a voice comes to it
// (the editor's capture of what the host plays, a file in the editor, a file in the renderer):
// the voice's balance band by band (on its mid) and how much of a lift reaches it with the guard
// as set, and stretches of what it heard, to settle the proposal on the engine itself.
// Allocates as it grows; not for the audio thread.
class VoiceLearning
{
public:
    // A voice as it comes keeps its last stretch; a recording of known length keeps a few
    // stretches spread over it (all of it when short). Each stretch's start only warms the engine up.
    static constexpr double keptSeconds = 20.0, warmUpSeconds = 2.0;
    static constexpr int spreadStretches = 4;
    static constexpr double spreadSeconds = 6.0, spreadWarmUpSeconds = 1.0;

    // Where the stretches of a recording of `length` frames lie (in the order they are heard).
    struct Place
    {
        int64_t start = 0, length = 0, warmUp = 0;
    };
    static std::vector<Place> spreadOver (int64_t length, double sampleRate);

    // `knownLength`: the frames of a recording heard from its start; negative for a voice as it
    // comes. `keep`: whether the stretches are kept here (else they are given to settleOn).
    VoiceLearning (double sampleRate, int channels, bool cleanGuard, int64_t knownLength = -1, bool keep = true);

    // `count` samples of each of `channelCount` channels (1 or 2), as the engine receives them.
    void add (const float* const* channels, int channelCount, int count);

    // Hears the engine's level of what is added (LiftReach::LevelListener).
    void setLevelListener (LiftReach::LevelListener* listener) noexcept { lift.setLevelListener (listener); }

    VoiceBalance::Measure measure() const { return balance.measure(); }
    int64_t framesHeard() const noexcept { return heard; }
    double sampleRate() const noexcept { return rate; }
    // Of what was heard between two frames of the recording (Auto's stretches).
    VoiceBalance::Measure measureBetween (int64_t from, int64_t to) const { return balance.measureBetween (from, to); }
    // How much of a lift reaches the voice measured as `measured` (the last measure()).
    LiftReach::Summary liftReach (const VoiceBalance::Measure& measured) const;
    // The model's proposal for what was heard, as measured by `measured`.
    LearnProposal propose (const VoiceBalance::Measure& measured, const LearnTarget&) const;
    // That proposal settled on the engine over the stretches kept, with everything but Presence,
    // Air and Silk as `asSet`; `knownFloorDb` gives the guard's floor at a frame of the recording
    // when it is known from outside (the renderer's).
    LearnProposal settle (const LearnProposal& proposed, const EngineSettings& asSet, const std::atomic<bool>* stop = nullptr,
                          const std::function<float (int64_t)>& knownFloorDb = {}) const;
    // Or on stretches from elsewhere (read again from the recording when the search needs them).
    LearnProposal settleOn (const LearnProposal& proposed, const std::function<std::vector<learnSearch::Stretch>()>& stretches,
                            const EngineSettings& asSet, const std::atomic<bool>* stop = nullptr) const;

private:
    struct Kept
    {
        Place place;  // in the recording (a ring's: from the last frame back)
        std::vector<std::vector<float>> channels;
    };

    double rate;
    int keptChannels;
    VoiceBalance balance;
    LiftReach lift;
    std::vector<float> mid;
    bool ring;
    std::vector<Kept> kept;
    int64_t heard = 0;
};
