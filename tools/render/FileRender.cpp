#include "FileRender.h"

#include "AudioFileCheck.h"
#include "Dither.h"
#include "BalancePlot.h"
#include "KeptAudio.h"
#include "Loudness.h"
#include "FloorTrack.h"
#include "InputBitrate.h"
#include "ReadoutPlot.h"

#include "common/Numbers.h"
#include "common/SafeWrite.h"
#include "parameters/ParameterCodec.h"
#include "parameters/Parameters.h"
#include "SndfileAudio.h"

#include <cstdio>
#include <limits>

namespace
{
// A lossy output is encoded at most this many times to bring its decoded loudness within
// `deliveredWithinLu` of the target (more only to bring its true peak under the ceiling), aiming
// this far under the ceiling.
constexpr int maxLossyWrites = 4;
constexpr double deliveredWithinLu = 0.1;
constexpr double lossyMarginDb = 0.05;

void applyPreset (OlmaProcessor& processor, const juce::String& preset)
{
    auto& manager = processor.getSession().getPresets();
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
        if (manager.getFactoryPresetName (i) == preset)
            return manager.applyFactoryPreset (i);

    // A .zivp file by its path; else a user preset by its name, as the editor's menu shows it.
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile (preset);
    if (! file.existsAsFile() && ! preset.endsWithIgnoreCase (PresetManager::fileExtension))
        file = manager.getUserPresetFile (preset);
    if (file.existsAsFile())
    {
        if (! manager.loadUserPreset (file))
            throw RenderError { "'" + file.getFullPathName() + "' is not a ZIV-OLMA preset file" };
        return;
    }

    juce::StringArray names;
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
        names.add ("\"" + manager.getFactoryPresetName (i) + "\"");
    juce::StringArray mine;
    for (const auto& f : manager.getUserPresetFiles())
        mine.add ("\"" + f.getFileNameWithoutExtension() + "\"");
    throw RenderError { "unknown preset '" + preset + "' (factory presets: " + names.joinIntoString (", ")
                        + (mine.isEmpty() ? juce::String ("; no user presets in ") : "; user presets: " + mine.joinIntoString (", ") + " in ")
                        + manager.getPresetsFolder().getFullPathName() + ")" };
}

void applySet (OlmaProcessor& processor, const juce::String& id, double value)
{
    auto* parameter = parameterCodec::find (processor, id);
    if (parameter == nullptr)
        throw RenderError { "unknown parameter '" + id + "' (parameters: " + parameterCodec::allIds (processor).joinIntoString (", ") + ")" };
    const auto set = parameterCodec::fromReal (*parameter, value);
    if (! set.has_value() || set->outOfRange)
    {
        const auto& range = parameter->getNormalisableRange();
        throw RenderError { "'" + id + "' must lie in " + juce::String (range.start) + ".." + juce::String (range.end)
                            + ", not " + juce::String (value) };
    }
    parameter->setValueNotifyingHost (set->normalised);
}

// A file written beside its target and moved into place only once proven (see SafeWrite).
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target) : file (target)
    {
        if (! file.openedOk())
            throw RenderError { file.getError() };
    }

    juce::FileOutputStream& stream() { return *file.stream(); }
    juce::File handOverFile() { return file.handOverFile(); }

    void commit (const std::function<juce::Result (const juce::File&)>& verify = {})
    {
        if (const auto result = file.commit (verify); result.failed())
            throw RenderError { result.getErrorMessage() };
    }

private:
    SafeWrite file;
};

// The audio as it landed, read back through the same strict check as every input: complete, and
// the frames, channels, rate and kind asked for. A writer that failed on its last bytes (a full
// disk, a file-size limit: some formats write their ends only as they close) is caught here.
juce::Result verifyAudio (const juce::File& written, const juce::File& target, const OutputFormat& format, juce::int64 frames,
                          int channels, double rate)
{
    juce::FileInputStream in (written);
    const auto verdict = checkAudioFile (in);
    const auto failed = [&target] (const juce::String& why)
    { return juce::Result::fail ("writing '" + target.getFullPathName() + "' failed: " + why); };
    if (in.failedToOpen())
        return failed ("it cannot be read back");
    if (verdict.damage.has_value())
        return failed ("as written, " + *verdict.damage + " (the disk may be full)");
    const auto& c = verdict.check;
    if (! c.known || c.family != format.family())
        return failed ("it is not the " + format.describe() + " file written");
    if (c.frames != frames || c.channels != channels || c.sampleRate != rate)
        return failed ("it holds " + juce::String (c.frames) + " frames of " + juce::String (c.channels) + " channels at "
                       + juce::String (c.sampleRate) + " Hz where " + juce::String (frames) + " of " + juce::String (channels) + " at "
                       + juce::String (rate) + " Hz were written");
    return juce::Result::ok();
}
} // namespace

void applyRenderSettings (OlmaProcessor& processor, const RenderSettings& settings)
{
    applyRenderPreset (processor, settings);
    for (const auto& [id, value] : settings.sets)
        applySet (processor, id, value);
}

void applyRenderPreset (OlmaProcessor& processor, const RenderSettings& settings)
{
    if (settings.preset.isNotEmpty())
        applyPreset (processor, settings.preset);
}

bool cleanGuardOn (OlmaProcessor& processor, const std::vector<std::pair<juce::String, double>>& sets)
{
    for (auto it = sets.rbegin(); it != sets.rend(); ++it)
        if (it->first == parameterIds::clean)
            return it->second > 0.5;
    const auto* clean = parameterCodec::find (processor, parameterIds::clean);
    return clean == nullptr || clean->getValue() > 0.5f;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    const auto canonical = [] (const juce::File& f)
    {
        const auto parent = f.getParentDirectory().getLinkedTarget();
        return parent.getChildFile (f.getFileName()).getLinkedTarget().getFullPathName();
    };
    return canonical (a) == canonical (b);
}

RenderedFile renderFile (OlmaProcessor& processor, const FileRender& job, int blockSize, const std::atomic<bool>* stop,
                         const std::function<void (juce::int64, juce::int64)>& progress)
{
    // The preset is the processor's already; Learn, then the --set values, each once, in that order.
    std::optional<LearnProposal> learned;
    if (job.learn)
    {
        learned = learnFromFile (job.input, cleanGuardOn (processor, job.sets), *job.learn);
        if (learned->setsValues())
        {
            applySet (processor, parameterIds::presence, 100.0 * learned->presence);
            applySet (processor, parameterIds::air, 100.0 * learned->air);
            applySet (processor, parameterIds::silk, 100.0 * learned->silk);
        }
    }
    for (const auto& [id, value] : job.sets)
        applySet (processor, id, value);

    auto reader = openInput (job.input);
    const int channels = reader->channels;
    const double rate = reader->sampleRate;
    const auto length = reader->frames;
    auto format = job.format.value_or (OutputFormat::like (reader->kind, job.container));
    // --bitrate is for the MP3 and Opus outputs of a batch; its other outputs have none. Without
    // it, an output of the input's own codec keeps the input's bitrate (nothing gained by more).
    if (format.container == OutputFormat::Container::mp3 || format.container == OutputFormat::Container::opus)
    {
        if (job.bitrateKbps > 0)
            format.bitrateKbps = job.bitrateKbps;
        else if (const int coded = reader->family == format.family() ? codedBitrateKbps (job.input, reader->family) : 0; coded > 0)
            format.bitrateKbps = format.nearestOfferedBitrate (coded, rate, channels);
        format.bitrateKbps = format.effectiveBitrateKbps (channels);
    }

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        throw RenderError { "the processor refused a " + juce::String (channels) + "-channel layout" };

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // Everything goes to temporary files first: a failure never leaves half a file behind.
    if (const auto refused = format.refusal (length, channels, rate))
        throw RenderError { "'" + job.output.getFullPathName() + "': " + *refused };
    std::optional<metadata::Carrier> carried;
    if (job.keepMetadata)
        carried.emplace (job.input, reader->family, reader->chunks, format, rate, channels);
    PendingFile audio (job.output);

    std::unique_ptr<PendingFile> readout;
    if (job.readout != juce::File())
    {
        readout = std::make_unique<PendingFile> (job.readout);
        readout->stream() << "block,airGainDb,levelDb,guardThresholdDb\n";
    }
    // Files are read and written in chunks of whole blocks (about 4096 frames): far fewer calls
    // into the file system than one per host block, and small enough that a chunk, its copy and
    // the measures' buffers stay in the processor's cache between their passes.
    const int chunkFrames = juce::jmax (1, 4096 / blockSize) * blockSize;
    const auto checkStop = [stop]
    {
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
    };

    // The guard's floor from the whole file, read first; the render reads it again. Learn, which
    // reads the whole file anyway, always has it: the first pause is guarded like every other.
    std::optional<FloorTrack> floors;
    if (job.seedGuard || job.learn)
    {
        floors.emplace (*reader, chunkFrames, stop);
        reader = openInput (job.input);
    }

    const auto blocks = (length + blockSize - 1) / blockSize;
    std::unique_ptr<ReadoutPlot> plot;
    if (job.plot != juce::File())
        plot = std::make_unique<ReadoutPlot> (blocks, (double) blockSize / rate, job.output.getFileName());

    RenderedFile result { (double) length / rate, {}, 0, format, rate, channels, std::nullopt, learned, std::nullopt };
    std::optional<VoiceBalance> outputBalance;
    std::vector<float> mid;
    if (learned)
        outputBalance.emplace (rate);
    double airSum = 0.0, airMax = -std::numeric_limits<double>::infinity();
    juce::MidiBuffer midi;
    juce::int64 block = 0;

    // The enhancement of one chunk, block by block as a host plays it, with what it did.
    const auto enhance = [&] (juce::AudioBuffer<float>& chunk, int chunkLength)
    {
        for (int offset = 0; offset < chunkLength; offset += blockSize, ++block)
        {
            const int n = juce::jmin (blockSize, chunkLength - offset);
            juce::AudioBuffer<float> view (chunk.getArrayOfWritePointers(), channels, offset, n);
            if (floors)
                processor.setKnownFloorDb (floors->floorAt (block * blockSize));
            processor.processBlock (view, midi);

            const auto& r = processor.getReadout();
            if (readout != nullptr)
            {
                // Written as "%.9g" writes in the "C" locale, whatever the process's locale is.
                const auto line = std::to_string (block) + "," + numbers::general (r.airGainDb.load(), 9) + ","
                                  + numbers::general (r.levelDb.load(), 9) + "," + numbers::general (r.guardThresholdDb.load(), 9) + "\n";
                readout->stream().write (line.data(), line.size());
            }
            if (plot != nullptr)
                plot->add (block, r.airGainDb.load(), r.levelDb.load(), r.guardThresholdDb.load());
            const double air = (double) r.airGainDb.load();
            airSum += air;
            airMax = std::max (airMax, air);
        }
        // The balance is the same at any gain: measured on the enhancement itself.
        if (outputBalance)
            outputBalance->addMid (chunk.getArrayOfReadPointers(), channels, chunkLength, mid);
    };

    // A loudness to deliver: the enhancement first, measured as it goes and kept beside the
    // output (its floats, planar per chunk), then one gain for the whole file.
    std::unique_ptr<KeptAudio> enhanced;
    std::optional<LoudnessGain> delivery;
    double enhancedRoomDb = 0.0;  // the gain at which the enhancement's own samples would reach full scale
    double enhancedInputLufs = 0.0, enhancedInputPeakDb = 0.0;  // the input's, measured beside it
    std::vector<bool> inputAtFullScale;  // frame by frame, channel by channel, beside the kept enhancement
    const float inputFullScale = InputLevels::fullScaleOf (reader->kind.bits, reader->kind.isFloat || reader->kind.lossy);
    if (job.loudness)
    {
        enhanced = std::make_unique<KeptAudio> (length, channels, job.output.getSiblingFile (job.output.getFileName() + ".enhanced"));
        if (enhanced->getError().isNotEmpty())
            throw RenderError { enhanced->getError() };
        RenderLoudness measure (channels, rate);
        PeakMeter peaks (channels, rate, true), peaksIn (channels, rate, false);
        InputChunks input (*reader, chunkFrames);
        auto& chunk = input.buffer();
        juce::AudioBuffer<float> inputCopy;
        inputAtFullScale.assign ((size_t) (length * channels), false);
        while (true)
        {
            checkStop();
            if (! input.next())
                break;
            const int n = input.length();
            inputCopy.makeCopyOf (chunk, true);
            peaksIn.add (chunk, n);
            // Looked at sample by sample only where the chunk reaches full scale at all.
            for (int ch = 0; ch < channels; ++ch)
                if (chunk.getMagnitude (ch, 0, n) >= inputFullScale)
                    for (int i = 0; i < n; ++i)
                        if (std::abs (chunk.getSample (ch, i)) >= inputFullScale)
                        {
                            inputAtFullScale[(size_t) ((input.start() + i) * channels + ch)] = true;
                            ++result.fullScaleIn;
                        }
            enhance (chunk, n);
            measure.add (inputCopy, chunk, n);
            peaks.add (chunk, n);
            if (! enhanced->append (chunk, n))
                throw RenderError { "writing beside '" + job.output.getFullPathName() + "' failed (the disk may be full)" };
            if (progress)
                progress ((input.start() + n) / 2, length);
        }
        if (! enhanced->finish())
            throw RenderError { "writing beside '" + job.output.getFullPathName() + "' failed (the disk may be full)" };
        delivery = loudnessGainFor (*job.loudness, channels, measure.outputLufs(), peaks.truePeakDb());
        enhancedRoomDb = -peaks.samplePeakDb() - lossyMarginDb;
        enhancedInputLufs = measure.inputLufs();
        enhancedInputPeakDb = peaksIn.samplePeakDb();
    }

    // The output: the enhancement as it comes (or as kept, at the delivery's gain), prepared for
    // its format and measured as written. A lossy output whose decoded true peak crosses the
    // ceiling is encoded again with that much less gain.
    const auto written = audio.handOverFile();
    const auto writeOutput = [&] (double gainDb)
    {
        juce::String whyNot;
        auto writer = sndfileAudio::create (written, format.encoding (channels), rate, channels, length, whyNot,
                                            carried ? carried->reservation() : 0);
        if (writer == nullptr)
            throw RenderError { "cannot write " + juce::String (channels) + " channels at " + juce::String (rate) + " Hz as "
                                + format.describe() + ": " + whyNot };
        std::optional<TpdfDither> dither;
        if (! format.isFloat && job.dither)
            dither.emplace (format.bits, job.ditherSeed);
        // The input's side was measured with the enhancement when it was kept.
        std::optional<RenderLoudness> loudness;
        std::optional<PeakMeter> peaksIn, peaksOut;
        if (job.measure)
        {
            loudness.emplace (channels, rate);
            peaksOut.emplace (channels, rate, true);
            if (! delivery)
                peaksIn.emplace (channels, rate, false);
        }
        result.clips = {};
        // The chunk as read, beside the output: its measures and its own clipping; or, from the
        // kept enhancement, where the input stood at full scale.
        juce::AudioBuffer<float> inputCopy;
        InputLevels inputLevels { &inputCopy, inputFullScale };
        std::optional<InputChunks> input;
        std::optional<KeptAudio::Reader> kept;
        juce::AudioBuffer<float> keptChunk;
        if (delivery)
        {
            inputLevels = { nullptr, inputFullScale, &inputAtFullScale, channels };
            kept.emplace (enhanced->read());
            keptChunk.setSize (channels, chunkFrames);
        }
        else
        {
            result.fullScaleIn = 0;
            input.emplace (*reader, chunkFrames);
        }
        const auto gain = (float) juce::Decibels::decibelsToGain (gainDb, -1000.0);
        std::vector<int> integerStorage;
        std::vector<const int*> integerChannels;
        for (juce::int64 chunkStart = 0;;)
        {
            checkStop();
            int chunkLength = 0;
            if (delivery)
            {
                chunkLength = (int) juce::jmin<juce::int64> (chunkFrames, length - chunkStart);
                if (chunkLength <= 0)
                    break;
                if (! kept->next (keptChunk, chunkLength))
                    throw RenderError { "reading back beside '" + job.output.getFullPathName() + "' failed" };
                keptChunk.applyGain (0, chunkLength, gain);
                inputLevels.start = chunkStart;
            }
            else
            {
                if (! input->next())
                    break;
                chunkLength = input->length();
                auto& chunk = input->buffer();
                inputCopy.makeCopyOf (chunk, true);
                result.fullScaleIn += inputLevels.countAtFullScale (chunkLength);
                if (peaksIn)
                    peaksIn->add (chunk, chunkLength);
                enhance (chunk, chunkLength);
            }
            auto& chunk = delivery ? keptChunk : input->buffer();

            if (dither)
                result.clips += dither->apply (chunk, chunkLength, inputLevels);
            // A lossy codec's decoded samples end at full scale: limited here, and counted.
            if (format.isLossy())
                result.clips += limitToFullScale (chunk, chunkLength, inputLevels);
            bool done = false;
            if (format.isFloat)
            {
                done = writer->write (chunk.getArrayOfReadPointers(), chunkLength);
            }
            else
            {
                // Rounded and limited here (and counted, when no dither did it before).
                const auto limited = toIntegerSamples (chunk, chunkLength, format.bits, integerStorage, integerChannels, inputLevels);
                if (! dither)
                    result.clips += limited;
                done = writer->writeIntegers (integerChannels.data(), chunkLength);
            }
            if (loudness)
            {
                // The output as written.
                loudness->add (delivery ? chunk : inputCopy, chunk, chunkLength);
                peaksOut->add (chunk, chunkLength);
            }
            if (! done)
                throw RenderError { "writing '" + job.output.getFullPathName() + "' failed: " + writer->getError() + " (the disk may be full)" };
            chunkStart += chunkLength;
            if (progress)
                progress (delivery ? (length + chunkStart) / 2 : chunkStart, length);
        }
        // Encoders write their last frames and headers as they finish: what landed is read back
        // before it counts.
        if (! writer->finish())
            throw RenderError { "writing '" + job.output.getFullPathName() + "' failed: " + writer->getError() + " (the disk may be full)" };
        if (loudness)
            result.measures = RenderMeasures { delivery ? enhancedInputPeakDb : peaksIn->samplePeakDb(), peaksOut->samplePeakDb(),
                                               delivery ? enhancedInputLufs : loudness->inputLufs(), loudness->outputLufs(),
                                               peaksOut->truePeakDb(), block > 0 ? airSum / (double) block : 0.0,
                                               block > 0 ? airMax : 0.0 };
    };

    double gainDb = delivery ? delivery->gainDb : 0.0;
    writeOutput (gainDb);
    processor.releaseResources();
    if (delivery && format.isLossy() && ! delivery->silent)
    {
        // The decoded output is what a listener meets, and a codec moves its peaks and loudness
        // (it smooths clicks, and its band ends take energy): measured as decoded, the gain is
        // corrected towards the target, never past the ceiling, never into clipping before the
        // encoder.
        for (int writes = 1;; ++writes)
        {
            const auto decoded = openInput (written);
            PeakMeter peak (channels, rate, true);
            RenderLoudness measure (channels, rate);
            InputChunks chunks (*decoded, chunkFrames);
            while (chunks.next())
            {
                checkStop();
                peak.add (chunks.buffer(), chunks.length());
                measure.add (chunks.buffer(), chunks.buffer(), chunks.length());
            }
            const double truePeak = peak.truePeakDb(), lufs = measure.outputLufs();
            delivery->resultLufs = lufs;
            delivery->heldByCeiling = delivery->targetLufs - lufs > deliveredWithinLu;
            const double ceiling = job.loudness->ceilingDbtp;
            const double toTarget = delivery->targetLufs - lufs, toCeiling = ceiling - lossyMarginDb - truePeak,
                         toFullScale = enhancedRoomDb - gainDb;
            const double change = std::min ({ toTarget, toCeiling, toFullScale });
            delivery->heldByFullScale = delivery->heldByCeiling && toFullScale < toCeiling;
            const bool under = truePeak <= ceiling;
            if ((under && std::abs (change) < deliveredWithinLu) || (under && writes >= maxLossyWrites) || writes >= maxLossyWrites + 2)
                break;
            gainDb += change;
            delivery->gainDb = gainDb;
            writeOutput (gainDb);
        }
    }
    result.delivery = delivery;
    enhanced.reset();  // its temporary goes

    // The metadata in place before the file is read back: what is verified is what lands.
    if (carried)
    {
        carried->complete (written);
        result.metadata = carried->outcome();
    }

    if (outputBalance)
        result.outputBalance = outputBalance->measure();

    // The audio first, its side files after: a failure never leaves new side files beside old audio.
    std::unique_ptr<PendingFile> png;
    if (plot != nullptr)
    {
        png = std::make_unique<PendingFile> (job.plot);
        // With Learn, what it saw and did below what the enhancer did.
        const auto picture = learned ? balancePlot::below (plot->draw(), balancePlot::draw (*learned, result.outputBalance)) : plot->draw();
        if (! juce::PNGImageFormat().writeImageToStream (picture, png->stream()))
            throw RenderError { "writing '" + job.plot.getFullPathName() + "' failed" };
    }
    audio.commit ([&] (const juce::File& file) { return verifyAudio (file, job.output, format, length, channels, rate); });
    if (readout != nullptr)
        readout->commit();
    if (png != nullptr)
        png->commit();
    return result;
}
