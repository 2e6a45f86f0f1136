/*
 * Takes in a voice block by block: add feeds a band balance and a lift measure, and sets samples
 * aside either in a ring of the latest seconds or at fixed places along a recording of known
 * length. The count `heard` ties the two halves together, since add derives its write positions
 * from it and settle reads the samples back by it. propose works from a measure alone; settle then
 * gives the search the samples set aside. A measure handed back in has to come from this same
 * object, as the lift is summed up over its frames.
 */
#include "VoiceLearning.h"

#include <algorithm>

std::vector<VoiceLearning::Place> VoiceLearning::spreadOver (int64_t length, double sampleRate)
{
    const auto frames = [sampleRate] (double seconds) { return (int64_t) (seconds * sampleRate); };
    if (length <= frames (spreadStretches * spreadSeconds))
        return { { 0, length, 0 } };  // from the recording's own start, as it is rendered
    std::vector<Place> places;
    for (int k = 0; k < spreadStretches; ++k)
    {
        // A recording of 100 s gets centres at 12.5, 37.5, 62.5 and 87.5 s, so its stretches start
        // at 9.5, 34.5, 59.5 and 84.5 s. Only lengths above 24 s get here, so each quarter has
        // room for its 6 s without overlap.
        const auto centre = (int64_t) ((k + 0.5) / spreadStretches * (double) length);
        places.push_back ({ centre - frames (spreadSeconds) / 2, frames (spreadSeconds), frames (spreadWarmUpSeconds) });
    }
    return places;
}

// `balance` has to stay declared before `lift`, whose initialiser asks it for its frame length.
VoiceLearning::VoiceLearning (double sampleRate, int channels, bool cleanGuard, int64_t knownLength, bool keep)
    : rate (sampleRate), keptChannels (std::clamp (channels, 1, 2)), balance (sampleRate),
      lift (sampleRate, channels, cleanGuard, balance.frameLength() / 2), ring (knownLength < 0)
{
    if (ring)
        kept.push_back ({ { 0, (int64_t) (keptSeconds * sampleRate), (int64_t) (warmUpSeconds * sampleRate) }, {} });
    else if (keep)
        for (const auto& place : spreadOver (knownLength, sampleRate))
            kept.push_back ({ place, {} });
    for (auto& k : kept)
        k.channels.assign ((size_t) keptChannels, std::vector<float> ((size_t) std::max<int64_t> (0, k.place.length)));
}

void VoiceLearning::add (const float* const* channels, int channelCount, int count)
{
    balance.addMid (channels, channelCount, count, mid);
    lift.add (channels, count);
    for (auto& k : kept)
    {
        const auto& p = k.place;
        // An empty place would make the ring's modulo divide by zero.
        if (p.length <= 0)
            continue;
        for (int ch = 0; ch < keptChannels; ++ch)
        {
            // A mono block fills both kept channels with its one channel.
            const float* from = channels[std::min (ch, channelCount - 1)];
            auto& to = k.channels[(size_t) ch];
            // The ring overwrites its oldest samples. A fixed place takes only the overlap: with
            // 900 frames heard, a block of 200 and a place starting at 1000, samples 100 to 199 go
            // to slots 0 to 99.
            if (ring)
                for (int i = 0; i < count; ++i)
                    to[(size_t) ((heard + i) % p.length)] = from[i];
            else
                for (auto i = std::max (heard, p.start); i < std::min (heard + count, p.start + p.length); ++i)
                    to[(size_t) (i - p.start)] = from[i - heard];
        }
    }
    // Moved on only after the last copy, as each place and channel above counts from the block's
    // first frame.
    heard += count;
}

LiftReach::Summary VoiceLearning::liftReach (const VoiceBalance::Measure& measured) const
{
    return lift.summarise (measured.active, measured.liftedPower, (size_t) measured.firstFrame);
}

LearnProposal VoiceLearning::propose (const VoiceBalance::Measure& measured, const LearnTarget& target) const
{
    return proposeLearn (measured, liftReach (measured), target, rate);
}

LearnProposal VoiceLearning::settle (const LearnProposal& proposed, const EngineSettings& asSet, const std::atomic<bool>* stop,
                                     const std::function<float (int64_t)>& knownFloorDb) const
{
    // The lambda refers to this object and the arguments, so it must not outlive this call. It
    // copies what is kept, so it can run more than once.
    return settleOn (proposed, [&]
    {
        std::vector<learnSearch::Stretch> stretches;
        for (const auto& k : kept)
        {
            const auto& p = k.place;
            learnSearch::Stretch stretch;
            stretch.sampleRate = rate;
            if (ring)
            {
                // The ring unrolled, oldest first; warmed up only where enough is kept to measure after it.
                const auto count = std::min (heard, p.length), first = heard - count;
                for (const auto& channel : k.channels)
                {
                    std::vector<float> unrolled ((size_t) count);
                    // With a ring of 960,000 slots and 1,000,000 frames heard, reading starts at
                    // slot 40,000 and wraps to end at 39,999.
                    for (int64_t i = 0; i < count; ++i)
                        unrolled[(size_t) i] = channel[(size_t) ((first + i) % p.length)];
                    stretch.channels.push_back (std::move (unrolled));
                }
                stretch.warmUpFrames = count > 3 * p.warmUp ? p.warmUp : 0;
            }
            else
            {
                // A recording that stopped early gives a shorter stretch, or none if its start was
                // never reached.
                const auto count = std::clamp<int64_t> (heard - p.start, 0, p.length);
                for (const auto& channel : k.channels)
                    stretch.channels.emplace_back (channel.begin(), channel.begin() + count);
                stretch.warmUpFrames = std::min (p.warmUp, count);
                // The search counts frames from the stretch's start, the caller from the
                // recording's, hence the added start.
                if (knownFloorDb)
                    stretch.knownFloorDb = [knownFloorDb, start = p.start] (int64_t frame) { return knownFloorDb (start + frame); };
            }
            if (! stretch.channels.empty() && ! stretch.channels.front().empty())
                stretches.push_back (std::move (stretch));
        }
        return stretches;
    }, asSet, stop);
}

LearnProposal VoiceLearning::settleOn (const LearnProposal& proposed, const std::function<std::vector<learnSearch::Stretch>()>& stretches,
                                       const EngineSettings& asSet, const std::atomic<bool>* stop) const
{
    return learnSearch::settle (proposed, liftReach (proposed.measured), stretches, asSet, stop);
}
