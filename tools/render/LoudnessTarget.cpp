/*
 * Turns a name or a number into a loudness target, derives from it the one gain for a measured
 * output, and words the result.
 */
#include "LoudnessTarget.h"

#include "common/Numbers.h"

#include <cmath>

std::optional<LoudnessTarget> LoudnessTarget::fromName (const juce::String& name)
{
    // Stereo comes first, then mono; the ceiling keeps its default.
    if (name == "podcast")
        return LoudnessTarget { -16.0, -19.0 };
    if (name == "broadcast")
        return LoudnessTarget { -23.0, -23.0 };
    if (name == "streaming")
        return LoudnessTarget { -14.0, -14.0 };
    const auto lufs = numbers::parseDecimal (name.toStdString());
    if (! lufs || *lufs < -70.0 || *lufs > 0.0)
        return std::nullopt;
    return LoudnessTarget { *lufs, *lufs };
}

LoudnessGain loudnessGainFor (const LoudnessTarget& target, int channels, double lufs, double truePeakDbtp)
{
    LoudnessGain g;
    g.targetLufs = target.lufsFor (channels);
    g.ceilingDbtp = target.ceilingDbtp;
    // Silence measures -inf, which would make the gain infinite.
    if (! std::isfinite (lufs))
    {
        g.silent = true;
        g.resultLufs = lufs;
        return g;
    }
    g.gainDb = g.targetLufs - lufs;
    // The peak rises dB for dB with the gain: from -24 LUFS peaking at -6, a -16 target needs +8
    // and would peak at +2, so a -1 ceiling leaves +5 and -19 LUFS.
    if (std::isfinite (truePeakDbtp) && truePeakDbtp + g.gainDb > target.ceilingDbtp)
    {
        g.gainDb = target.ceilingDbtp - truePeakDbtp;
        g.heldByCeiling = true;
    }
    g.resultLufs = lufs + g.gainDb;
    return g;
}

juce::String LoudnessGain::describe() const
{
    if (silent)
        return "silence: no gain";
    const auto gain = (gainDb >= 0 ? "+" : "") + juce::String (gainDb, 1) + " dB";
    // loudnessGainFor leaves this false; when set, it takes precedence over the ceiling.
    if (heldByFullScale)
        return juce::String (resultLufs, 1) + " LUFS: held where its peaks reach full scale before the encoder (gain " + gain + ")";
    if (heldByCeiling)
        return juce::String (resultLufs, 1) + " LUFS: held by the " + juce::String (ceilingDbtp, 1) + " dBTP ceiling (gain " + gain + ")";
    return juce::String (resultLufs, 1) + " LUFS, gain " + gain;
}
