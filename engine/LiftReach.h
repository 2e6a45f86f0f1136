#pragma once

#include "EnhancerEngine.h"

#include <array>
#include <cstdint>
#include <vector>

// How much of the lift the settings ask for reaches a voice while it sounds. The noise-floor guard
// and the harshness detector act on the voice itself, whatever the settings: one pass of the
// engine's own detector over it (no filtering, no render) gives, for each stretch, how far the guard
// is open and how harsh the top end is; a boost is then guard × (1 − silk × depth × harshness) of
// what is asked, so these two means answer for any Silk. Allocates as it grows; not for the audio
// thread.
class LiftReach
{
public:
    // `stretchLength`: the samples each measure covers (a VoiceBalance hop, half its frame).
    LiftReach (double sampleRate, int channels, bool cleanGuard, int stretchLength);

    // The input as the engine receives it: `channels` arrays of `count` samples.
    void add (const float* const* channels, int count);

    // Hears the level the detector follows after each of its steps (the frames heard so far, the
    // level in dBFS): what else needs the engine's own level of the same input reads it here
    // rather than following it a second time.
    struct LevelListener
    {
        virtual ~LevelListener() = default;
        virtual void levelAt (int64_t framesHeard, float levelDb) = 0;
    };
    void setLevelListener (LevelListener* listener) noexcept { levelListener = listener; }
    void reset();

    // Means over the stretches of the frames marked active (VoiceBalance's frames: frame i spans
    // stretches i and i + 1), each frame weighed by `weights` (its power where the lift acts: a
    // loud syllable's lift counts for more of the band's power than a fading one's).
    struct Summary
    {
        float guard = 1.0f;           // mean opening of the guard, 0..1
        float guardHarshness = 0.0f;  // mean of guard × harshness
        float harshness() const noexcept { return guard > 0.0f ? guardHarshness / guard : 0.0f; }
        // The share of the asked boosts that reaches the voice at `silk`.
        float presenceScale (float silk) const noexcept { return guard - silk * EnhancerEngine::silkPresenceDepth * guardHarshness; }
        float airScale (float silk) const noexcept { return guard - silk * EnhancerEngine::silkAirDepth * guardHarshness; }
    };
    // `firstFrame`: the frame the lists start at (a measure of a stretch of what was heard).
    Summary summarise (const std::vector<bool>& activeFrames, const std::vector<float>& weights, size_t firstFrame = 0) const;

private:
    EnhancerEngine detector;
    LevelListener* levelListener = nullptr;
    int64_t heard = 0;
    int channels, stretchLength;
    int inStretch = 0;
    double guardSum = 0, guardHarshnessSum = 0;
    int steps = 0;
    std::vector<std::array<float, 2>> stretches;  // each stretch's mean guard, and guard × harshness
};
