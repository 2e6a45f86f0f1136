#include "VoiceLearning.h"

VoiceLearning::VoiceLearning (double sampleRate, int channels, bool cleanGuard)
    : rate (sampleRate), balance (sampleRate), lift (sampleRate, channels, cleanGuard, balance.frameLength() / 2)
{
}

void VoiceLearning::add (const float* const* channels, int channelCount, int count)
{
    balance.addMid (channels, channelCount, count, mid);
    lift.add (channels, count);
}

LearnProposal VoiceLearning::propose (const VoiceBalance::Measure& measured, const LearnTarget& target) const
{
    return proposeLearn (measured, lift.summarise (measured.active, measured.liftedPower), target, rate);
}
