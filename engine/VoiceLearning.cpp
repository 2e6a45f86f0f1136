#include "VoiceLearning.h"

#include <algorithm>

VoiceLearning::VoiceLearning (double sampleRate, int channels, bool cleanGuard, bool keep)
    : rate (sampleRate), balance (sampleRate), lift (sampleRate, channels, cleanGuard, balance.frameLength() / 2)
{
    if (keep)
        kept.assign ((size_t) std::max (1, std::min (channels, 2)), std::vector<float> ((size_t) (keptSeconds * sampleRate)));
}

void VoiceLearning::add (const float* const* channels, int channelCount, int count)
{
    balance.addMid (channels, channelCount, count, mid);
    lift.add (channels, count);
    if (kept.empty() || count <= 0)
        return;
    const size_t size = kept.front().size();
    for (size_t ch = 0; ch < kept.size(); ++ch)
    {
        const float* from = channels[std::min<size_t> (ch, (size_t) channelCount - 1)];
        for (int i = 0; i < count; ++i)
            kept[ch][(keptAt + (size_t) i) % size] = from[i];
    }
    keptAt = (keptAt + (size_t) count) % size;
    keptCount = std::min (size, keptCount + (size_t) count);
}

LiftReach::Summary VoiceLearning::liftReach (const VoiceBalance::Measure& measured) const
{
    return lift.summarise (measured.active, measured.liftedPower);
}

LearnProposal VoiceLearning::propose (const VoiceBalance::Measure& measured, const LearnTarget& target) const
{
    return proposeLearn (measured, liftReach (measured), target, rate);
}

LearnProposal VoiceLearning::settle (const LearnProposal& proposed, const EngineSettings& asSet, const std::atomic<bool>* stop) const
{
    if (keptCount == 0)
        return proposed;
    learnSearch::Stretch stretch;
    stretch.sampleRate = rate;
    const size_t size = kept.front().size(), first = (keptAt + size - keptCount) % size;
    for (const auto& ring : kept)
    {
        std::vector<float> unrolled (keptCount);
        for (size_t i = 0; i < keptCount; ++i)
            unrolled[i] = ring[(first + i) % size];
        stretch.channels.push_back (std::move (unrolled));
    }
    // Warmed up only where enough is kept to measure after it.
    stretch.warmUpFrames = keptCount > (size_t) (3 * warmUpSeconds * rate) ? (int64_t) (warmUpSeconds * rate) : 0;
    return learnSearch::settle (proposed, liftReach (proposed.measured), { stretch }, asSet, stop);
}
