#pragma once

#include "AudioFile.h"

#include "engine/LiftReach.h"

#include <memory>
#include <vector>

class EnhancerEngine;

// The noise floor of a file around each point, for the guard (--seed-guard): the quietest half
// second of the level the engine's guard follows, within a window centred there that is long
// enough to hold a pause in any natural speech. What the guard would estimate if it heard the file
// ahead and behind: the first pause is guarded like every other, and a long stretch of voice keeps
// its lift while the pauses around it stay guarded.
class FloorTrack : public LiftReach::LevelListener
{
public:
    static constexpr double windowSeconds = 30.0, binSeconds = 0.5;

    FloorTrack (double sampleRate, int channels);
    ~FloorTrack();
    FloorTrack (FloorTrack&&) noexcept;
    FloorTrack& operator= (FloorTrack&&) noexcept;

    // The file's next `count` frames, in order from its start.
    void add (const float* const* channels, int count);
    // Or the level the engine's follower gives after each of its steps, followed elsewhere (Learn
    // follows it for its own measure).
    void levelAt (int64_t framesHeard, float levelDb) override;
    // Once the whole file is added.
    void finish();

    // The floor in dBFS at `sample`.
    float floorAt (juce::int64 sample) const noexcept;

private:
    std::unique_ptr<EnhancerEngine> follower;  // the engine's own follower of the level, listening only: made for add
    double sampleRate;
    int channels;
    juce::int64 heard = 0, warmUp = 0;
    std::vector<float> quietest;  // per half second, as it is heard
    std::vector<float> floors;    // per half second, once finished
    juce::int64 binFrames = 1;
};
