/*
 * Maps option names, file extensions and an input's sample kind to a container and sample format,
 * and works out the extension, bitrate and limits that go with it. The lookups by name scan
 * formatTable in order and take the first match, skipping null slots; an instance finds its own
 * facts through formatRow with its container. For refusal and lackedCodec an empty optional means
 * that this one test found no objection.
 */
#include "OutputFormat.h"

#include "FormatTable.h"
#include "SndfileAudio.h"

#include <array>

namespace
{
using C = OutputFormat::Container;

// Leaves bitrateKbps at 0, so a format found by name or extension takes the codec's default until
// a caller sets one.
OutputFormat formatOf (C container, const FormatRow::Depth& depth) { return { container, depth.bits, depth.isFloat }; }

// Null when no row claims the extension, which containerOf passes on as nothing. Case is ignored.
const FormatRow* rowOfInputName (const juce::File& input)
{
    const auto ext = input.getFileExtension();
    for (const auto& row : formatTable())
        for (auto* e : row.inputExtensions)
            if (e != nullptr && ext.equalsIgnoreCase (e))
                return &row;
    return nullptr;
}
} // namespace

std::optional<OutputFormat> OutputFormat::fromName (const juce::String& name)
{
    // Compared with case, unlike the extensions: "WAV24" is not "wav24".
    for (const auto& row : formatTable())
        for (const auto& depth : row.named)
            if (depth.name != nullptr && name == depth.name)
                return formatOf (row.container, depth);
    return std::nullopt;
}

juce::String OutputFormat::names()
{
    juce::StringArray all;
    for (const auto& row : formatTable())
        for (const auto& depth : row.named)
            if (depth.name != nullptr)
                all.add (depth.name);
    return all.joinIntoString ("|");
}

std::optional<OutputFormat> OutputFormat::forExtension (const juce::String& extension)
{
    for (const auto& row : formatTable())
        for (auto* e : row.outputExtensions)
            if (e != nullptr && extension.equalsIgnoreCase (e))
                return formatOf (row.container, row.oneFile);
    return std::nullopt;
}

std::optional<OutputFormat::Container> OutputFormat::containerOf (const juce::File& input)
{
    if (const auto* row = rowOfInputName (input))
        return row->container;
    return std::nullopt;
}

juce::String OutputFormat::inputPattern()
{
    juce::StringArray patterns;
    for (const auto& row : formatTable())
        for (auto* e : row.inputExtensions)
            if (e != nullptr)
                patterns.add (juce::String ("*") + e);
    return patterns.joinIntoString (";");
}

juce::String OutputFormat::outputExtensions()
{
    juce::StringArray extensions;
    // Slot 0 is read without a null test here and in extensionFor, so each row of the table must
    // fill it.
    for (const auto& row : formatTable())
        extensions.add (row.outputExtensions[0]);
    // Commas join all but the last entry: three would read ".a, .b or .c".
    return extensions.joinIntoString (", ", 0, extensions.size() - 1) + " or " + extensions[extensions.size() - 1];
}

OutputFormat OutputFormat::like (const SampleKind& input, Container container)
{
    OutputFormat f;
    f.container = container;
    f.isFloat = input.isFloat || input.lossy;
    // A float or coded input becomes 32 bits whatever its own depth; integers are held to 8 to 32,
    // so 20 stays 20 here.
    f.bits = f.isFloat ? 32 : juce::jlimit (8, 32, input.bits);
    if (f.container == Container::flac)
    {
        // FLAC is written as integers: 8 or 16 bits give 16, while 20, 24 or the 32 of a float
        // input give 24.
        f.isFloat = false;
        f.bits = f.bits > 16 ? 24 : 16;
    }
    // 32-bit WAV has always been written as float.
    if (f.container == Container::wav && f.bits == 32)
        f.isFloat = true;
    // Being float keeps OutputWriter from dithering and rounding ahead of the codec; bits may
    // still hold the input's depth, such as 16.
    if (f.isLossy())
        f.isFloat = true;
    return f;
}

bool OutputFormat::hasBitrate() const noexcept
{
    return formatRow (container).defaultKbps > 0;
}

int OutputFormat::effectiveBitrateKbps (int channels) const noexcept
{
    // A bitrate asked for is the total of all channels; only a default can be per channel, and is
    // then multiplied.
    if (bitrateKbps > 0)
        return bitrateKbps;
    const auto& row = formatRow (container);
    return row.kbpsPerChannel ? row.defaultKbps * channels : row.defaultKbps;
}

juce::String OutputFormat::extensionFor (const juce::File& input) const
{
    const auto& row = formatRow (container);
    // AIFF keeps an input's own spelling ("take.aif" stays .aif); the others write their own.
    const auto ext = input.getFileExtension();
    if (row.keepsInputSpelling)
        for (auto* e : row.outputExtensions)
            if (e != nullptr && ext.equalsIgnoreCase (e))
                return ext;
    return row.outputExtensions[0];
}

AudioFileCheck::Family OutputFormat::family() const noexcept
{
    return formatRow (container).family;
}

std::optional<juce::String> OutputFormat::refusal (juce::int64 frames, int channels, double rate) const
{
    // FORM and SSND count their bytes in 32 bits (WAV goes on as RF64).
    constexpr juce::int64 aiffLimit = 0xffffffffll - 1024;
    // frames is 64-bit, so the product is too. Stereo at 24 bits takes 6 bytes a frame and fits up
    // to 715,827,711 frames, about 4.1 hours at 48 kHz.
    const auto bytes = frames * channels * (bits / 8);
    if (container == Container::aiff && bytes > aiffLimit)
        return "AIFF holds at most 4 GiB of audio; this is " + juce::String ((double) bytes / (1024.0 * 1024.0 * 1024.0), 1)
               + " GiB (write WAV, which goes on as RF64, or FLAC)";
    const auto kHz = juce::String (rate / 1000.0) + " kHz";
    // The rate is settled first, since MP3's bitrate range below depends on it.
    if (const auto& row = formatRow (container); ! row.takesRate (rate))
        return juce::String (row.shownName) + " takes " + row.ratesText() + ", not " + kHz + " (write another format, or resample first)";
    const int kbps = effectiveBitrateKbps (channels);
    if (container == Container::opus && (kbps < 6 * channels || kbps > 256 * channels))
        return "Opus takes 6 to 256 kbps a channel: " + juce::String (6 * channels) + " to " + juce::String (256 * channels) + " kbps here, not "
               + juce::String (kbps);
    if (container == Container::mp3)
    {
        // So 44.1 kHz allows 32 to 320, 24 kHz 8 to 160, and 11.025 kHz 8 to 64.
        const int lowest = rate >= 32000 ? 32 : 8, highest = rate >= 32000 ? 320 : rate >= 16000 ? 160 : 64;
        if (kbps < lowest || kbps > highest)
            return "MP3 at " + kHz + " takes " + juce::String (lowest) + " to " + juce::String (highest) + " kbps, not " + juce::String (kbps);
    }
    return std::nullopt;
}

int OutputFormat::nearestOfferedBitrate (int kbps, double rate, int channels) const noexcept
{
    if (container == Container::opus)
        return juce::jlimit (6 * channels, 256 * channels, kbps);
    // MPEG-1 Layer III from 32 kHz up, MPEG-2 and 2.5 below.
    static constexpr std::array<int, 14> mpeg1 { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    static constexpr std::array<int, 14> mpeg2 { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
    // The second table runs to 160, but below 16 kHz its steps above 64 are passed over.
    const int highest = rate >= 32000 ? 320 : rate >= 16000 ? 160 : 64;
    // A frame must hold the encoder's header with the stream's length (its delay and padding),
    // or the decoded output would not be as long as its input.
    const double bytesPerKbps = (rate >= 32000 ? 144000.0 : 72000.0) / rate;
    // An MPEG-1 frame has 1152 samples, hence 144000 / rate bytes per kbps; the lower rates have
    // 576 and half that. At 48 kHz this is 3 bytes, so 56 kbps (168 bytes) is too small and 64
    // (192) is the lowest offered.
    constexpr double lengthHeaderBytes = 180.0;
    int best = 0;
    // The highest step passes whatever its frame size, so best cannot stay 0. The strict
    // comparison keeps the lower step on a tie: 72 at 44.1 kHz gives 64, not 80.
    for (const int step : rate >= 32000 ? mpeg1 : mpeg2)
        if (step <= highest && (step * bytesPerKbps >= lengthHeaderBytes || step == highest)
            && (best == 0 || std::abs (step - kbps) < std::abs (best - kbps)))
            best = step;
    return best;
}

juce::String OutputFormat::describe() const
{
    const auto name = juce::String (formatRow (container).shownName);
    // Returns early so that a bitrateKbps set on a Vorbis format is not shown.
    if (container == Container::vorbis)
        return name;
    if (isLossy())
        return name + (bitrateKbps > 0 ? " " + juce::String (bitrateKbps) + " kbps" : juce::String());
    return name + " " + juce::String (bits) + "-bit" + (isFloat ? " float" : "");
}

AudioEncoding OutputFormat::encoding (int channels) const
{
    // A bitrate of 0 is resolved here, because the default can depend on the channel count, which
    // the format does not hold.
    return { container, bits, isFloat, effectiveBitrateKbps (channels) };
}

std::optional<juce::String> OutputFormat::lackedCodec() const
{
    if (sndfileAudio::has (container))
        return std::nullopt;
    return "this build cannot write " + describe() + ": " + sndfileAudio::whatThisBuildTakes();
}
