#include "OutputFormat.h"

#include "AifcFloatWriter.h"

namespace
{
struct Named
{
    const char* name;
    OutputFormat format;
};

const Named namedFormats[] = {
    { "wav32f", { OutputFormat::Container::wav, 32, true } },
    { "wav24", { OutputFormat::Container::wav, 24, false } },
    { "wav16", { OutputFormat::Container::wav, 16, false } },
    { "flac24", { OutputFormat::Container::flac, 24, false } },
    { "flac16", { OutputFormat::Container::flac, 16, false } },
};
} // namespace

std::optional<OutputFormat> OutputFormat::fromName (const juce::String& name)
{
    for (const auto& n : namedFormats)
        if (name == n.name)
            return n.format;
    return std::nullopt;
}

juce::String OutputFormat::names()
{
    juce::StringArray all;
    for (const auto& n : namedFormats)
        all.add (n.name);
    return all.joinIntoString ("|");
}

std::optional<OutputFormat> OutputFormat::forExtension (const juce::String& extension)
{
    const auto ext = extension.toLowerCase();
    if (ext == ".wav") return OutputFormat { Container::wav, 32, true };
    if (ext == ".aif" || ext == ".aiff") return OutputFormat { Container::aiff, 32, true };
    if (ext == ".flac") return OutputFormat { Container::flac, 24, false };
    return std::nullopt;
}

std::optional<OutputFormat::Container> OutputFormat::containerOf (const juce::File& input)
{
    const auto ext = input.getFileExtension().toLowerCase();
    if (ext == ".wav" || ext == ".wave") return Container::wav;
    if (ext == ".aif" || ext == ".aiff") return Container::aiff;
    if (ext == ".flac") return Container::flac;
    return std::nullopt;
}

OutputFormat OutputFormat::like (const juce::AudioFormatReader& input, Container container)
{
    OutputFormat f;
    f.container = container;
    f.isFloat = input.usesFloatingPointData;
    f.bits = f.isFloat ? 32 : juce::jlimit (8, 32, (int) input.bitsPerSample);
    if (f.container == Container::flac)
    {
        f.isFloat = false;
        f.bits = f.bits > 16 ? 24 : 16;
    }
    // The framework writes 32-bit WAV as float only.
    if (f.container == Container::wav && f.bits == 32)
        f.isFloat = true;
    return f;
}

juce::String OutputFormat::extensionFor (const juce::File& input) const
{
    switch (container)
    {
        case Container::wav:  return ".wav";
        case Container::flac: return ".flac";
        case Container::aiff:
        {
            const auto ext = input.getFileExtension();
            return ext.equalsIgnoreCase (".aif") || ext.equalsIgnoreCase (".aiff") ? ext : juce::String (".aiff");
        }
    }
    return ".wav";
}

AudioFileCheck::Family OutputFormat::family() const noexcept
{
    switch (container)
    {
        case Container::wav: return AudioFileCheck::Family::wav;
        case Container::aiff: return AudioFileCheck::Family::aiff;
        case Container::flac: return AudioFileCheck::Family::flac;
    }
    return AudioFileCheck::Family::none;
}

std::optional<juce::String> OutputFormat::refusal (juce::int64 frames, int channels) const
{
    // FORM and SSND count their bytes in 32 bits (WAV goes on as RF64).
    constexpr juce::int64 aiffLimit = 0xffffffffll - 1024;
    const auto bytes = frames * channels * (bits / 8);
    if (container == Container::aiff && bytes > aiffLimit)
        return "AIFF holds at most 4 GiB of audio; this is " + juce::String ((double) bytes / (1024.0 * 1024.0 * 1024.0), 1)
               + " GiB (write WAV, which goes on as RF64, or FLAC)";
    return std::nullopt;
}

juce::String OutputFormat::describe() const
{
    const char* names[] = { "WAV", "AIFF", "FLAC" };
    return juce::String (names[(int) container]) + " " + juce::String (bits) + "-bit" + (isFloat ? " float" : "");
}

std::unique_ptr<juce::AudioFormatWriter> OutputFormat::createWriter (std::unique_ptr<juce::OutputStream> stream, double rate,
                                                                     int channels) const
{
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (container == Container::aiff && isFloat)
        writer = std::make_unique<AifcFloatWriter> (stream.get(), rate, (unsigned int) channels);
    else if (container == Container::aiff)
        writer.reset (juce::AiffAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
    else if (container == Container::wav)
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));
    else
        writer.reset (juce::FlacAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, 0));

    if (writer != nullptr)
        stream.release();  // the writer owns it now
    return writer;
}
