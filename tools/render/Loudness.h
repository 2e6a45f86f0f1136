#pragma once

#include "TruePeak.h"

#include "engine/LevelMatch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

// A render's integrated loudness (ITU-R BS.1770-4, as EBU R128 measures it), of its input and its
// output at once: the engine's K-weighting design on four lanes (input left and right, output left and
// right), 100 ms pieces, 400 ms blocks every 100 ms, the absolute gate at -70 LUFS and the relative
// gate 10 LU below the loudness of the blocks above it. Mono is one front channel, as the standard
// has it (so a mono file reads about 3 LU below the same signal in both channels). It reads within
// 0.05 LU of libebur128, the reference, at a fraction of its cost (libebur128 filters one sample
// of one channel at a time, in double).
class RenderLoudness
{
public:
    RenderLoudness (int channels, double sampleRate);

    // The first `frames` of the input and of the output as written.
    void add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int frames);

    // LUFS; -inf for silence (or nothing measured).
    double inputLufs() const { return integrated (0); }
    double outputLufs() const { return integrated (1); }

private:
    double integrated (int which) const;

    struct History
    {
        Float4 x1, x2, y1, y2, z1, z2;  // the last two inputs, shelf outputs and weighted outputs
    };

    KWeighting weighting;
    History state { Float4::splat (0.0f), Float4::splat (0.0f), Float4::splat (0.0f), Float4::splat (0.0f), Float4::splat (0.0f), Float4::splat (0.0f) };
    Float4 energy = Float4::splat (0.0f);
    int channels, pieceLength, inPiece = 0;
    std::vector<std::array<double, 2>> pieces;  // each 100 ms piece's weighted energy, input and output
};

// A file's peaks: sample peak in dBFS and, when asked for, true peak in dBTP (TruePeak).
class PeakMeter
{
public:
    PeakMeter (int channels, double sampleRate, bool truePeak);

    void add (const juce::AudioBuffer<float>& audio, int frames);

    double samplePeakDb() const;
    double truePeakDb() const;  // never below the sample peak

private:
    std::optional<TruePeak> truePeak;
    float samplePeak = 0.0f;
    int channels;
};
