#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
// A whole-string decimal number; nothing for text, trailing garbage, NaN or infinity.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    if (s.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod (s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

juce::String renderUsage()
{
    return "usage: ziv-olma-render INPUT OUTPUT [--preset NAME|FILE.zivp] [--set id=value]... [--block N] [--readout FILE.csv]\n"
           "\n"
           "Runs an audio file through ZIV-OLMA block by block, as a host would.\n"
           "  INPUT              WAV, AIFF or FLAC, mono or stereo\n"
           "  OUTPUT             .wav or .aiff (32-bit float) or .flac (24-bit); same rate and channels\n"
           "  --preset NAME      a factory preset (\"Pop Shine\") or a user preset file (.zivp)\n"
           "  --set id=value     a parameter in its units, after the preset: presence, air, silk, mix (0..100),\n"
           "                     trim (-12..12 dB), clean, stereo, bypass (0 or 1)\n"
           "  --block N          host block size (default 512)\n"
           "  --readout FILE     writes block,airGainDb,levelDb,guardThresholdDb per block\n";
}

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto value = [&] () -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };

        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            return options;
        }
        if (arg == "--preset")
        {
            const auto v = value();
            if (! v) return std::nullopt;
            options.preset = *v;
        }
        else if (arg == "--set")
        {
            const auto v = value();
            if (! v) return std::nullopt;
            const auto id = v->upToFirstOccurrenceOf ("=", false, false).trim();
            const auto number = parseNumber (v->fromFirstOccurrenceOf ("=", false, false));
            if (! v->contains ("=") || id.isEmpty())
            {
                error = "--set takes id=value, not '" + *v + "'";
                return std::nullopt;
            }
            if (! number)
            {
                error = "the value of '" + id + "' is not a number: '" + v->fromFirstOccurrenceOf ("=", false, false) + "'";
                return std::nullopt;
            }
            options.sets.emplace_back (id, *number);
        }
        else if (arg == "--block")
        {
            const auto v = value();
            if (! v) return std::nullopt;
            const auto number = parseNumber (*v);
            if (! number || *number != std::floor (*number) || *number < 1 || *number > maxRenderBlockSize)
            {
                error = "the block size must be a whole number from 1 to " + juce::String (maxRenderBlockSize) + ", not '" + *v + "'";
                return std::nullopt;
            }
            options.blockSize = (int) *number;
        }
        else if (arg == "--readout")
        {
            const auto v = value();
            if (! v) return std::nullopt;
            options.readout = resolve (*v);
        }
        else if (arg.startsWith ("--"))
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        else
        {
            positional.add (arg);
        }
    }

    if (positional.size() != 2)
    {
        error = positional.size() < 2 ? "INPUT and OUTPUT are required" : "too many arguments";
        return std::nullopt;
    }

    options.input = resolve (positional[0]);
    options.output = resolve (positional[1]);
    return options;
}
