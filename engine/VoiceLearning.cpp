#include "VoiceLearning.h"

#include <algorithm>

VoiceLearning::VoiceLearning (double sampleRate, int channels, bool cleanGuard, int64_t knownLength)
    : rate (sampleRate), keptChannels (std::clamp (channels, 1, 2)), balance (sampleRate),
      lift (sampleRate, channels, cleanGuard, balance.frameLength() / 2), ring (knownLength < 0)
{
    const auto frames = [sampleRate] (double seconds) { return (int64_t) (seconds * sampleRate); };
    if (ring)
        kept.push_back ({ 0, frames (keptSeconds), frames (warmUpSeconds), {} });
    else if (knownLength <= frames (spreadStretches * spreadSeconds))
        kept.push_back ({ 0, knownLength, 0, {} });  // from the recording's own start, as it is rendered
    else
        for (int k = 0; k < spreadStretches; ++k)
        {
            const auto centre = (int64_t) ((k + 0.5) / spreadStretches * (double) knownLength);
            kept.push_back ({ centre - frames (spreadSeconds) / 2, frames (spreadSeconds), frames (spreadWarmUpSeconds), {} });
        }
    for (auto& k : kept)
        k.channels.assign ((size_t) keptChannels, std::vector<float> ((size_t) std::max<int64_t> (0, k.length)));
}

void VoiceLearning::add (const float* const* channels, int channelCount, int count)
{
    balance.addMid (channels, channelCount, count, mid);
    lift.add (channels, count);
    for (auto& k : kept)
    {
        if (k.length <= 0)
            continue;
        for (int ch = 0; ch < keptChannels; ++ch)
        {
            const float* from = channels[std::min (ch, channelCount - 1)];
            auto& to = k.channels[(size_t) ch];
            if (ring)
                for (int i = 0; i < count; ++i)
                    to[(size_t) ((heard + i) % k.length)] = from[i];
            else
                for (auto i = std::max (heard, k.start); i < std::min (heard + count, k.start + k.length); ++i)
                    to[(size_t) (i - k.start)] = from[i - heard];
        }
    }
    heard += count;
}

LiftReach::Summary VoiceLearning::liftReach (const VoiceBalance::Measure& measured) const
{
    return lift.summarise (measured.active, measured.liftedPower);
}

LearnProposal VoiceLearning::propose (const VoiceBalance::Measure& measured, const LearnTarget& target) const
{
    return proposeLearn (measured, liftReach (measured), target, rate);
}

LearnProposal VoiceLearning::settle (const LearnProposal& proposed, const EngineSettings& asSet, const std::atomic<bool>* stop,
                                     const std::function<float (int64_t)>& knownFloorDb) const
{
    std::vector<learnSearch::Stretch> stretches;
    for (const auto& k : kept)
    {
        learnSearch::Stretch stretch;
        stretch.sampleRate = rate;
        if (ring)
        {
            // The ring unrolled, oldest first; warmed up only where enough is kept to measure after it.
            const auto count = std::min (heard, k.length), first = heard - count;
            for (const auto& channel : k.channels)
            {
                std::vector<float> unrolled ((size_t) count);
                for (int64_t i = 0; i < count; ++i)
                    unrolled[(size_t) i] = channel[(size_t) ((first + i) % k.length)];
                stretch.channels.push_back (std::move (unrolled));
            }
            stretch.warmUpFrames = count > 3 * k.warmUp ? k.warmUp : 0;
        }
        else
        {
            const auto count = std::clamp<int64_t> (heard - k.start, 0, k.length);
            for (const auto& channel : k.channels)
                stretch.channels.emplace_back (channel.begin(), channel.begin() + count);
            stretch.warmUpFrames = std::min (k.warmUp, count);
            if (knownFloorDb)
                stretch.knownFloorDb = [knownFloorDb, start = k.start] (int64_t frame) { return knownFloorDb (start + frame); };
        }
        if (! stretch.channels.empty() && ! stretch.channels.front().empty())
            stretches.push_back (std::move (stretch));
    }
    return learnSearch::settle (proposed, liftReach (proposed.measured), stretches, asSet, stop);
}
