#pragma once

#include "TruePeak.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>

// A file's loudness as EBU R128 measures it (libebur128): integrated loudness in LUFS, sample peak
// in dBFS, and, when asked for, the true peak in dBTP. Mono is measured as one front channel, as
// the standard does (so a mono file reads about 3 LU below the same signal in both channels).
class LoudnessMeter
{
public:
    LoudnessMeter (int channels, double sampleRate, bool truePeak);
    ~LoudnessMeter();

    // The first `frames` of `audio`.
    void add (const juce::AudioBuffer<float>& audio, int frames);

    // -inf for silence (or nothing measured).
    double integratedLufs() const;
    double samplePeakDb() const;
    double truePeakDb() const;

private:
    struct State;  // libebur128's
    std::unique_ptr<State> state;
    std::optional<TruePeak> truePeak;
    std::vector<float> interleaved;
    float samplePeak = 0.0f;
    int channels;
};
