/*
 * Runs a detector over the input step by step and averages its guard opening, and guard times
 * harshness, over stretches of fixed length. A later summary weighs those stretches by a list of
 * active frames. Sums of an unfinished stretch carry over from one add to the next, so blocks may
 * have any size.
 */
#include "LiftReach.h"

#include <algorithm>

LiftReach::LiftReach (double sampleRate, int channelCount, bool cleanGuard, int length)
    : channels (std::clamp (channelCount, 1, 2)), stretchLength (std::max (length, EnhancerEngine::controlInterval))
{
    detector.settings.clean = cleanGuard;
    detector.prepare (sampleRate, channels);
}

// The listener stays registered, and the count it hears starts again from 0.
void LiftReach::reset()
{
    detector.prepare (detector.getSampleRate(), channels);
    stretches.clear();
    heard = 0;
    inStretch = 0;
    guardSum = guardHarshnessSum = 0;
    steps = 0;
}

void LiftReach::add (const float* const* input, int count)
{
    for (int start = 0; start < count;)
    {
        // Whole control steps, none across a stretch's end.
        const int n = std::min ({ EnhancerEngine::controlInterval, count - start, stretchLength - inStretch });
        detector.followStep (input, channels, start, start + n);
        heard += n;
        if (levelListener != nullptr)
            levelListener->levelAt (heard, detector.getCurrentLevelDb());
        guardSum += detector.getGuardAmount();
        guardHarshnessSum += detector.getGuardAmount() * detector.getHarshness();
        ++steps;
        start += n;
        inStretch += n;
        if (inStretch == stretchLength)
        {
            // Each step counts once in the mean, whatever its length. An unfinished stretch is not
            // stored, so summaries leave it out.
            stretches.push_back ({ (float) (guardSum / steps), (float) (guardHarshnessSum / steps) });
            inStretch = 0;
            guardSum = guardHarshnessSum = 0;
            steps = 0;
        }
    }
}

LiftReach::Summary LiftReach::summarise (const std::vector<bool>& activeFrames, const std::vector<float>& weights, size_t firstFrame) const
{
    double guard = 0, guardHarshness = 0, total = 0;
    for (size_t frame = 0; frame < activeFrames.size() && frame < weights.size(); ++frame)
        if (activeFrames[frame])
            for (size_t s = firstFrame + frame; s <= firstFrame + frame + 1 && s < stretches.size(); ++s)
            {
                const double w = weights[frame];
                guard += w * stretches[s][0];
                guardHarshness += w * stretches[s][1];
                total += w;
            }
    // Nothing active, or no weight: the defaults stand, guard 1 and no harshness, so the lift
    // counts as reaching in full.
    if (total <= 0.0)
        return {};
    return { (float) (guard / total), (float) (guardHarshness / total) };
}
