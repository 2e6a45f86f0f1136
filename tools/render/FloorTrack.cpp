#include "FloorTrack.h"

#include "engine/EnhancerEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Below this, a level is digital silence, not a noise floor (the guard's own first estimate).
constexpr float quietestNoiseDb = -90.0f;
// The level follower's attack is 5 ms: ten of them, and it has found the level.
constexpr double followerWarmUpSeconds = 0.05;
} // namespace

FloorTrack::FloorTrack (double rate, int channelCount)
    : sampleRate (rate), channels (channelCount), warmUp ((juce::int64) (rate * followerWarmUpSeconds)),
      binFrames (juce::jmax<juce::int64> (1, (juce::int64) (rate * binSeconds)))
{
}

FloorTrack::~FloorTrack() = default;
FloorTrack::FloorTrack (FloorTrack&&) noexcept = default;
FloorTrack& FloorTrack::operator= (FloorTrack&&) noexcept = default;

void FloorTrack::add (const float* const* audio, int count)
{
    if (follower == nullptr)
    {
        follower = std::make_unique<EnhancerEngine>();
        follower->prepare (sampleRate, channels);
    }
    for (int i = 0; i < count;)
    {
        i += juce::jmax (1, follower->followStep (audio, channels, i, count));
        levelAt (heard + i, follower->getCurrentLevelDb());
    }
    heard += count;
}

void FloorTrack::levelAt (int64_t framesHeard, float level)
{
    const auto bin = (size_t) ((framesHeard - 1) / binFrames);
    if (quietest.size() <= bin)
        quietest.resize (bin + 1, std::numeric_limits<float>::infinity());
    // The follower's first steps (rising from nothing) and digital silence (a file's padding)
    // hold no noise to guard against.
    if (level > quietestNoiseDb && framesHeard >= warmUp)
        quietest[bin] = std::min (quietest[bin], level);
}

void FloorTrack::finish()
{
    const auto reach = (size_t) (windowSeconds / binSeconds / 2.0);
    floors.resize (quietest.size());
    for (size_t k = 0; k < quietest.size(); ++k)
    {
        const auto from = k > reach ? k - reach : 0, to = std::min (quietest.size(), k + reach + 1);
        const float lowest = *std::min_element (quietest.begin() + (std::ptrdiff_t) from, quietest.begin() + (std::ptrdiff_t) to);
        // Nothing but digital silence around: the guard's own estimate.
        floors[k] = std::isfinite (lowest) ? lowest : std::numeric_limits<float>::quiet_NaN();
    }
}

float FloorTrack::floorAt (juce::int64 sample) const noexcept
{
    if (floors.empty())
        return std::numeric_limits<float>::quiet_NaN();
    return floors[(size_t) juce::jlimit<juce::int64> (0, (juce::int64) floors.size() - 1, sample / binFrames)];
}
