#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A delivery's loudness (--loudness, --true-peak): after the enhancement, one linear gain brings
// the output to the target, unless it would take the true peak past the ceiling; then the gain
// stops at the ceiling and the output stays below the target. No limiter, no dynamics.
struct LoudnessTarget
{
    double stereoLufs = -16.0, monoLufs = -16.0;
    double ceilingDbtp = -1.0;

    double lufsFor (int channels) const noexcept { return channels == 1 ? monoLufs : stereoLufs; }

    // "podcast" (-16 LUFS stereo, -19 mono), "broadcast" (EBU R128: -23), "streaming" (-14), or
    // LUFS from -70 to 0; nothing for anything else.
    static std::optional<LoudnessTarget> fromName (const juce::String&);
    static constexpr double lowestCeiling = -20.0, highestCeiling = 0.0;
};

// The gain a render gets, and why.
struct LoudnessGain
{
    double gainDb = 0.0;
    double targetLufs = 0.0, ceilingDbtp = 0.0;
    double resultLufs = 0.0;       // what the gain brings the output to
    bool heldByCeiling = false;    // the true peak stopped it short of the target
    bool heldByFullScale = false;  // a lossy output's: its samples before the encoder reached full scale
    bool silent = false;           // nothing to measure: no gain

    // "-16.0 LUFS, gain +8.3 dB", "-18.4 LUFS: held by the -1.0 dBTP ceiling (gain +2.1 dB)",
    // "-18.4 LUFS: held where its peaks reach full scale before the encoder (gain +2.1 dB)" or
    // "silence: no gain".
    juce::String describe() const;
};

// The gain for an output that measures `lufs` with its true peak at `truePeakDbtp` before it.
LoudnessGain loudnessGainFor (const LoudnessTarget&, int channels, double lufs, double truePeakDbtp);
