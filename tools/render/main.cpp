// ziv-olma-render: runs audio files through the plug-in's processor block by block, as a host would.
#include "AifcFloatWriter.h"
#include "RenderOptions.h"

#include "processor/OlmaProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int exitFailure = 2;
constexpr double progressAfterSeconds = 5.0;

struct RenderError
{
    juce::String message;
};

enum class OutputKind { wav, aiff, flac };

OutputKind outputKindFor (const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext == ".wav") return OutputKind::wav;
    if (ext == ".aif" || ext == ".aiff") return OutputKind::aiff;
    if (ext == ".flac") return OutputKind::flac;
    throw RenderError { "unsupported output format '" + file.getFileExtension() + "' (use .wav, .aiff or .flac)" };
}

// Two paths name the same file, also through links and relative parts.
bool sameFile (const juce::File& a, const juce::File& b)
{
    const auto canonical = [] (const juce::File& f)
    {
        const auto parent = f.getParentDirectory().getLinkedTarget();
        return parent.getChildFile (f.getFileName()).getLinkedTarget().getFullPathName();
    };
    return canonical (a) == canonical (b);
}

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input)
{
    if (! input.existsAsFile())
        throw RenderError { "cannot read '" + input.getFullPathName() + "': no such file" };

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    if (reader == nullptr)
        throw RenderError { "'" + input.getFullPathName() + "' is not a readable WAV, AIFF or FLAC file" };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RenderError { "'" + input.getFullPathName() + "' has " + juce::String (reader->numChannels)
                            + " channels; only mono and stereo are supported" };
    if (reader->sampleRate < 8000.0 || reader->sampleRate > 768000.0)
        throw RenderError { "unsupported sample rate " + juce::String (reader->sampleRate) + " Hz" };
    return reader;
}

// The writer owns the stream; `stream` is kept to check its status.
std::unique_ptr<juce::AudioFormatWriter> openOutput (OutputKind kind, const juce::File& file, double rate, int channels,
                                                     juce::FileOutputStream*& streamOut)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    streamOut = stream.get();
    if (! stream->openedOk())
        throw RenderError { "cannot write '" + file.getFullPathName() + "'" };

    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (kind == OutputKind::aiff)
        writer = std::make_unique<AifcFloatWriter> (stream.get(), rate, (unsigned int) channels);
    else if (kind == OutputKind::wav)
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) channels, 32, {}, 0));
    else
        writer.reset (juce::FlacAudioFormat().createWriterFor (stream.get(), rate, (unsigned int) channels, 24, {}, 0));

    if (writer == nullptr)
        throw RenderError { "cannot write " + juce::String (channels) + " channels at " + juce::String (rate) + " Hz in this format" };
    stream.release();  // the writer owns it now
    return writer;
}

void applyPreset (OlmaProcessor& processor, const juce::String& preset)
{
    auto& manager = processor.presetManager;
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
        if (manager.getFactoryPresetName (i) == preset)
            return manager.applyFactoryPreset (i);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (preset);
    if (file.existsAsFile())
    {
        if (! manager.loadUserPreset (file))
            throw RenderError { "'" + file.getFullPathName() + "' is not a ZIV-OLMA preset file" };
        return;
    }

    juce::StringArray names;
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
        names.add ("\"" + manager.getFactoryPresetName (i) + "\"");
    throw RenderError { "unknown preset '" + preset + "' (factory presets: " + names.joinIntoString (", ") + ")" };
}

void applySet (OlmaProcessor& processor, const juce::String& id, double value)
{
    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
    {
        juce::StringArray ids;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ids.add (ranged->getParameterID());
        throw RenderError { "unknown parameter '" + id + "' (parameters: " + ids.joinIntoString (", ") + ")" };
    }
    const auto& range = parameter->getNormalisableRange();
    if (value < range.start || value > range.end)
        throw RenderError { "'" + id + "' must lie in " + juce::String (range.start) + ".." + juce::String (range.end)
                            + ", not " + juce::String (value) };

    parameter->setValueNotifyingHost (range.convertTo0to1 ((float) value));
}

class Progress
{
public:
    Progress (juce::int64 total, double seconds) : total (total), shown (isatty (STDERR_FILENO) && seconds > progressAfterSeconds) {}

    void update (juce::int64 done)
    {
        const int percent = total > 0 ? (int) (100 * done / total) : 100;
        if (! shown || percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent / 4;
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (25 - filled), ' ').c_str(), percent);
        if (percent == 100)
            std::fprintf (stderr, "\n");
        std::fflush (stderr);
    }

private:
    juce::int64 total;
    bool shown;
    int lastPercent = -1;
};

void render (const RenderOptions& options)
{
    if (sameFile (options.input, options.output))
        throw RenderError { "the output would overwrite the input '" + options.input.getFullPathName() + "'" };
    if (options.readout != juce::File() && (sameFile (options.readout, options.input) || sameFile (options.readout, options.output)))
        throw RenderError { "the readout file must differ from the input and the output" };

    const auto kind = outputKindFor (options.output);
    for (const auto& target : { options.output, options.readout })
        if (target != juce::File() && ! target.getParentDirectory().isDirectory())
            throw RenderError { "the folder of '" + target.getFullPathName() + "' does not exist" };

    const auto reader = openInput (options.input);
    const int channels = (int) reader->numChannels;
    const double rate = reader->sampleRate;
    const auto length = reader->lengthInSamples;

    OlmaProcessor processor;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        throw RenderError { "the processor refused a " + juce::String (channels) + "-channel layout" };

    if (options.preset.isNotEmpty())
        applyPreset (processor, options.preset);
    for (const auto& [id, value] : options.sets)
        applySet (processor, id, value);

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, options.blockSize);
    processor.prepareToPlay (rate, options.blockSize);

    // Everything goes to temporary files first: a failure never leaves half a file behind.
    juce::TemporaryFile audioTemp (options.output);
    juce::FileOutputStream* audioStream = nullptr;
    auto writer = openOutput (kind, audioTemp.getFile(), rate, channels, audioStream);

    std::unique_ptr<juce::TemporaryFile> readoutTemp;
    std::unique_ptr<juce::FileOutputStream> readoutStream;
    if (options.readout != juce::File())
    {
        readoutTemp = std::make_unique<juce::TemporaryFile> (options.readout);
        readoutStream = std::make_unique<juce::FileOutputStream> (readoutTemp->getFile());
        if (! readoutStream->openedOk())
            throw RenderError { "cannot write '" + options.readout.getFullPathName() + "'" };
        *readoutStream << "block,airGainDb,levelDb,guardThresholdDb\n";
    }

    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;
    Progress progress (length, (double) length / rate);
    juce::int64 block = 0;
    for (juce::int64 position = 0; position < length; position += options.blockSize, ++block)
    {
        const int n = (int) juce::jmin ((juce::int64) options.blockSize, length - position);
        buffer.setSize (channels, n, false, false, true);
        if (! reader->read (&buffer, 0, n, position, true, channels > 1))
            throw RenderError { "reading '" + options.input.getFullPathName() + "' failed" };

        processor.processBlock (buffer, midi);

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            throw RenderError { "writing '" + options.output.getFullPathName() + "' failed" };

        if (readoutStream != nullptr)
        {
            const auto& r = processor.getReadout();
            char line[128];
            std::snprintf (line, sizeof (line), "%lld,%.9g,%.9g,%.9g\n", (long long) block,
                           (double) r.airGainDb.load(), (double) r.levelDb.load(), (double) r.guardThresholdDb.load());
            *readoutStream << line;
        }
        progress.update (position + n);
    }
    processor.releaseResources();

    // Not every format can flush early (FLAC finishes as the writer closes); the stream tells.
    writer->flush();
    audioStream->flush();
    if (audioStream->getStatus().failed())
        throw RenderError { "writing '" + options.output.getFullPathName() + "' failed" };
    writer.reset();
    if (readoutStream != nullptr)
    {
        readoutStream->flush();
        if (readoutStream->getStatus().failed())
            throw RenderError { "writing '" + options.readout.getFullPathName() + "' failed" };
        readoutStream.reset();
    }

    if (! audioTemp.overwriteTargetFileWithTemporary())
        throw RenderError { "cannot replace '" + options.output.getFullPathName() + "'" };
    if (readoutTemp != nullptr && ! readoutTemp->overwriteTargetFileWithTemporary())
        throw RenderError { "cannot replace '" + options.readout.getFullPathName() + "'" };
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parseRenderOptions (args, error);
    if (! options)
    {
        std::fprintf (stderr, "ziv-olma-render: %s (see --help)\n", error.toRawUTF8());
        return exitFailure;
    }
    if (options->help)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return 0;
    }

    // The processor's parameter tree needs the framework's message loop objects.
    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        render (*options);
    }
    catch (const RenderError& e)
    {
        std::fprintf (stderr, "ziv-olma-render: %s\n", e.message.toRawUTF8());
        return exitFailure;
    }
    return 0;
}
