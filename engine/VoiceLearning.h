#pragma once

#include "LearnProposal.h"
#include "LiftReach.h"
#include "VoiceBalance.h"

#include <vector>

// What Learn hears of a voice and what it proposes from it, for every way a voice comes to it
// (the editor's capture of what the host plays, a file in the editor, a file in the renderer):
// the voice's balance band by band (on its mid) and how much of a lift reaches it with the guard
// as set. Allocates as it grows; not for the audio thread.
class VoiceLearning
{
public:
    VoiceLearning (double sampleRate, int channels, bool cleanGuard);

    // `count` samples of each of `channelCount` channels (1 or 2), as the engine receives them.
    void add (const float* const* channels, int channelCount, int count);

    VoiceBalance::Measure measure() const { return balance.measure(); }
    // The proposal for what was heard, as measured by `measured` (the last measure()).
    LearnProposal propose (const VoiceBalance::Measure& measured, const LearnTarget&) const;

private:
    double rate;
    VoiceBalance balance;
    LiftReach lift;
    std::vector<float> mid;
};
