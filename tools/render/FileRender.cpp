#include "FileRender.h"

#include "AudioFileCheck.h"
#include "AutoPlot.h"
#include "BalancePlot.h"
#include "InputBitrate.h"
#include "InputSurvey.h"
#include "KeptAudio.h"
#include "Loudness.h"
#include "OutputWriter.h"
#include "PendingFile.h"
#include "RenderSinks.h"

#include <limits>

namespace
{
// A lossy output is encoded at most this many times to bring its decoded loudness within
// `deliveredWithinLu` of the target (more only to bring its true peak under the ceiling), aiming
// this far under the ceiling.
constexpr int maxLossyWrites = 4;
constexpr double deliveredWithinLu = 0.1;
constexpr double lossyMarginDb = 0.05;
// --auto's settings are set again once they have moved this far (0..1: a tenth of a percent).
constexpr float automationStep = 0.001f;

// Files are read and written in chunks of whole blocks (about 4096 frames): far fewer calls into
// the file system than one per host block, and small enough that a chunk, its copy and the
// measures' buffers stay in the processor's cache between their passes.
int chunkFramesFor (int blockSize) { return juce::jmax (1, 4096 / blockSize) * blockSize; }

void throwIfStopped (const std::atomic<bool>* stop)
{
    if (stop != nullptr && stop->load())
        throw RenderError { "stopped" };
}

// The output's format: the one asked for, or the input's own sample format in the container its
// name gives. --bitrate is for the MP3 and Opus outputs; without it, an output of the input's own
// codec keeps the input's bitrate (nothing gained by more).
OutputFormat outputFormatFor (const FileRender& job, const AudioFileReader& reader)
{
    auto format = job.format.value_or (OutputFormat::like (reader.kind, job.container));
    if (format.hasBitrate())
    {
        if (job.bitrateKbps > 0)
            format.bitrateKbps = job.bitrateKbps;
        else if (const int coded = reader.family == format.family() ? codedBitrateKbps (job.input, reader.family) : 0; coded > 0)
            format.bitrateKbps = format.nearestOfferedBitrate (coded, reader.sampleRate, reader.channels);
        format.bitrateKbps = format.effectiveBitrateKbps (reader.channels);
    }
    return format;
}

void prepareProcessor (OlmaProcessor& processor, int channels, double rate, int blockSize)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! processor.setBusesLayout (layout))
        throw RenderError { "the processor refused a " + juce::String (channels) + "-channel layout" };
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

// The input's samples at its own full scale, counted as read and, where the enhancement is kept
// for a second pass, remembered frame by frame and channel by channel.
class InputFullScale
{
public:
    InputFullScale (const SampleKind& kind, int channelCount)
        : level (InputLevels::fullScaleOf (kind.bits, kind.isFloat || kind.lossy)), channels (channelCount) {}

    float fullScale() const noexcept { return level; }

    void remember (juce::int64 frames) { where.assign ((size_t) (frames * channels), false); }

    // The input's chunk starting at `start`; returns how many of its samples stand at full scale.
    juce::int64 add (const juce::AudioBuffer<float>& chunk, int frames, juce::int64 start)
    {
        juce::int64 count = 0;
        const InputLevels levels { &chunk, level };
        // Looked at sample by sample only where the chunk reaches full scale at all.
        for (int ch = 0; ch < channels; ++ch)
            if (chunk.getMagnitude (ch, 0, frames) >= level)
                for (int i = 0; i < frames; ++i)
                    if (levels.atFullScale (ch, i))
                    {
                        if (! where.empty())
                            where[(size_t) ((start + i) * channels + ch)] = true;
                        ++count;
                    }
        return count;
    }

    // For the second pass over the kept enhancement, from frame `start` on.
    InputLevels remembered (juce::int64 start) const { return { nullptr, level, &where, channels, start }; }

private:
    float level;
    int channels;
    std::vector<bool> where;
};

// The enhancement kept for a loudness to deliver: made and measured in a first pass, the input's
// own measures beside it.
struct KeptEnhancement
{
    std::unique_ptr<KeptAudio> audio;
    LoudnessGain delivery;
    double roomDb = 0.0;  // the gain at which the enhancement's own samples would reach full scale
    double inputLufs = 0.0, inputPeakDb = 0.0;
    juce::int64 fullScaleIn = 0;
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

bool sameFile (const juce::File& a, const juce::File& b)
{
    const auto canonical = [] (const juce::File& f)
    {
        const auto parent = f.getParentDirectory().getLinkedTarget();
        return parent.getChildFile (f.getFileName()).getLinkedTarget().getFullPathName();
    };
    return canonical (a) == canonical (b);
}

namespace
{
// One input rendered into one output, stage by stage: the settings and what is read first, the
// output's format and the processor, the enhancement with its sinks (kept for a loudness to
// deliver), the output written (again for a lossy one, to its ceiling), then the metadata, the
// measures and the commit.
class FileRun
{
public:
    FileRun (OlmaProcessor& p, const FileRender& j, int size, const std::atomic<bool>* s,
             const std::function<void (juce::int64, juce::int64)>& progressTo)
        : processor (p), job (j), blockSize (size), stop (s), progress (progressTo)
    {
    }

    RenderedFile run()
    {
        applySettings();
        open();
        if (job.loudness)
            keepEnhancement();
        written = audio->handOverFile();
        write (kept ? kept->delivery.gainDb : 0.0);
        processor.releaseResources();
        if (kept && format.isLossy() && ! kept->delivery.silent)
            deliverDecoded();
        finishMeasures();
        commit();
        return result;
    }

private:
    // The preset is the processor's already; the --set values, then Learn where they leave it
    // (it learns with their Mix and guard), each once. Learn and the seeded guard read the whole
    // file first, in one pass; --auto then learns stretch by stretch, automated from the first block.
    void applySettings()
    {
        applySets (processor, job.sets);
        if (job.seedGuard || job.learn || job.autoLearn)
            survey = surveyInput (job.input, job.learn, processor.getEngineSettings(), stop, job.autoLearn.has_value());
        learned = survey ? survey->learned : std::nullopt;
        if (learned && learned->setsValues())
            applyLearned (processor, learned->presence, learned->air, learned->silk, job.sets);
        if (job.autoLearn)
        {
            automation.emplace (*survey->heard, job.input, *job.autoLearn, processor.getEngineSettings(), survey->floors, stop);
            survey->heard.reset();
            if (automation->empty())
                automation.reset();
            else
                automate (0);
        }
    }

    // A parameter moves when the glide has moved it by a step of its own (0.1 %), as a host's
    // automation lane is read; between, the engine keeps what it has.
    void automate (juce::int64 frame)
    {
        const auto s = automation->at (frame);
        const auto moved = [] (float a, float b) { return std::abs (a - b) >= automationStep; };
        if (automated && ! moved (s.presence, automated->presence) && ! moved (s.air, automated->air) && ! moved (s.silk, automated->silk))
            return;
        applyLearned (processor, s.presence, s.air, s.silk, job.sets);
        automated = s;
    }

    // The input, the output's format, the processor, the targets, and what hears the enhancement.
    void open()
    {
        reader = openInput (job.input);
        channels = reader->channels;
        rate = reader->sampleRate;
        length = reader->frames;
        format = outputFormatFor (job, *reader);
        if (const auto refused = format.refusal (length, channels, rate))
            throw RenderError { "'" + job.output.getFullPathName() + "': " + *refused };
        prepareProcessor (processor, channels, rate, blockSize);
        chunkFrames = chunkFramesFor (blockSize);

        // Everything goes to temporary files first: a failure never leaves half a file behind.
        if (job.keepMetadata)
            carried.emplace (job.input, reader->family, reader->chunks, format, rate, channels);
        audio.emplace (job.output);

        // The guard's floor, when read first, is the file's own: the first pause is guarded like every other.
        enhancement.emplace (processor, blockSize, survey ? &survey->floors : nullptr);
        enhancement->addSink (air);
        if (automation)
            enhancement->automate ([this] (juce::int64 frame) { automate (frame); });
        if (job.readout != juce::File())
            enhancement->addSink (readout.emplace (job.readout, automation ? &*automation : nullptr, blockSize));
        if (job.plot != juce::File())
            enhancement->addSink (plot.emplace ((length + blockSize - 1) / blockSize, (double) blockSize / rate, job.output.getFileName()));
        if (learned || automation)
            enhancement->addSink (outputBalance.emplace (rate));
        inputFullScale.emplace (reader->kind, channels);

        result.seconds = (double) length / rate;
        result.format = format;
        result.sampleRate = rate;
        result.channels = channels;
        result.learned = learned;
        if (automation)
        {
            result.automated = RenderedFile::Automated { automation->lowest(), automation->highest(), (int) automation->getPoints().size(),
                                                         automation->describeRange() };
        }
    }

    // A loudness to deliver: the enhancement first, measured as it goes and kept beside the
    // output (its floats, planar per chunk), then one gain for the whole file.
    void keepEnhancement()
    {
        auto& k = kept.emplace();
        k.audio = std::make_unique<KeptAudio> (length, channels, job.output.getSiblingFile (job.output.getFileName() + ".enhanced"));
        if (k.audio->getError().isNotEmpty())
            throw RenderError { k.audio->getError() };
        const auto failed = RenderError { "writing beside '" + job.output.getFullPathName() + "' failed (the disk may be full)" };
        RenderLoudness measure (channels, rate);
        PeakMeter peaks (channels, rate, true), peaksIn (channels, rate, false);
        InputChunks input (*reader, chunkFrames);
        auto& chunk = input.buffer();
        juce::AudioBuffer<float> inputCopy;
        inputFullScale->remember (length);
        while (true)
        {
            throwIfStopped (stop);
            if (! input.next())
                break;
            const int n = input.length();
            inputCopy.makeCopyOf (chunk, true);
            peaksIn.add (chunk, n);
            k.fullScaleIn += inputFullScale->add (chunk, n, input.start());
            enhancement->process (chunk, n);
            measure.add (inputCopy, chunk, n);
            peaks.add (chunk, n);
            if (! k.audio->append (chunk, n))
                throw failed;
            if (progress)
                progress ((input.start() + n) / 2, length);
        }
        if (! k.audio->finish())
            throw failed;
        k.delivery = loudnessGainFor (*job.loudness, channels, measure.outputLufs(), peaks.truePeakDb());
        k.roomDb = -peaks.samplePeakDb() - lossyMarginDb;
        k.inputLufs = measure.inputLufs();
        k.inputPeakDb = peaksIn.samplePeakDb();
    }

    // The output: the enhancement as it comes (or as kept, at the delivery's gain), prepared for
    // its format and measured as written.
    void write (double gainDb)
    {
        OutputWriter writer (written, job.output, format, channels, rate, length, job.ditherSeed, carried ? carried->reservation() : 0);
        // The input's side was measured with the enhancement when it was kept.
        std::optional<RenderLoudness> loudness;
        std::optional<PeakMeter> peaksIn, peaksOut;
        if (job.measure)
        {
            loudness.emplace (channels, rate);
            peaksOut.emplace (channels, rate, true);
            if (! kept)
                peaksIn.emplace (channels, rate, false);
        }
        // The chunk as read, beside the output: its measures and its own clipping; or the kept
        // enhancement, with where the input stood at full scale.
        juce::AudioBuffer<float> inputCopy;
        std::optional<InputChunks> input;
        std::optional<KeptAudio::Reader> keptReader;
        juce::AudioBuffer<float> keptChunk;
        if (kept)
        {
            keptReader.emplace (kept->audio->read());
            keptChunk.setSize (channels, chunkFrames);
            result.fullScaleIn = kept->fullScaleIn;
        }
        else
        {
            input.emplace (*reader, chunkFrames);
            result.fullScaleIn = 0;
        }
        const auto gain = (float) juce::Decibels::decibelsToGain (gainDb, -1000.0);
        for (juce::int64 chunkStart = 0;;)
        {
            throwIfStopped (stop);
            int chunkLength = 0;
            InputLevels inputLevels;
            if (kept)
            {
                chunkLength = (int) juce::jmin<juce::int64> (chunkFrames, length - chunkStart);
                if (chunkLength <= 0)
                    break;
                if (! keptReader->next (keptChunk, chunkLength))
                    throw RenderError { "reading back beside '" + job.output.getFullPathName() + "' failed" };
                keptChunk.applyGain (0, chunkLength, gain);
                inputLevels = inputFullScale->remembered (chunkStart);
            }
            else
            {
                if (! input->next())
                    break;
                chunkLength = input->length();
                auto& chunk = input->buffer();
                inputCopy.makeCopyOf (chunk, true);
                result.fullScaleIn += inputFullScale->add (chunk, chunkLength, chunkStart);
                if (peaksIn)
                    peaksIn->add (chunk, chunkLength);
                enhancement->process (chunk, chunkLength);
                inputLevels = { &inputCopy, inputFullScale->fullScale() };
            }
            auto& chunk = kept ? keptChunk : input->buffer();
            writer.write (chunk, chunkLength, inputLevels);
            if (loudness)
            {
                // The output as written.
                loudness->add (kept ? chunk : inputCopy, chunk, chunkLength);
                peaksOut->add (chunk, chunkLength);
            }
            chunkStart += chunkLength;
            if (progress)
                progress (kept ? (length + chunkStart) / 2 : chunkStart, length);
        }
        // Encoders write their last frames and headers as they finish: what landed is read back
        // before it counts.
        writer.finish();
        result.clips = writer.clips();
        if (loudness)
            result.measures = RenderMeasures { kept ? kept->inputPeakDb : peaksIn->samplePeakDb(), peaksOut->samplePeakDb(),
                                               kept ? kept->inputLufs : loudness->inputLufs(), loudness->outputLufs(),
                                               peaksOut->truePeakDb(), air.meanDb(), air.maxDb() };
    }

    // The decoded output is what a listener meets, and a codec moves its peaks and loudness (it
    // smooths clicks, and its band ends take energy): measured as decoded, the gain is corrected
    // towards the target, never past the ceiling, never into clipping before the encoder.
    void deliverDecoded()
    {
        auto& delivery = kept->delivery;
        double gainDb = delivery.gainDb;
        for (int writes = 1;; ++writes)
        {
            const auto decoded = openInput (written);
            PeakMeter peak (channels, rate, true);
            RenderLoudness measure (channels, rate);
            InputChunks chunks (*decoded, chunkFrames);
            while (chunks.next())
            {
                throwIfStopped (stop);
                peak.add (chunks.buffer(), chunks.length());
                measure.add (chunks.buffer(), chunks.buffer(), chunks.length());
            }
            const double truePeak = peak.truePeakDb(), lufs = measure.outputLufs();
            delivery.resultLufs = lufs;
            delivery.heldByCeiling = delivery.targetLufs - lufs > deliveredWithinLu;
            const double ceiling = job.loudness->ceilingDbtp;
            const double toTarget = delivery.targetLufs - lufs, toCeiling = ceiling - lossyMarginDb - truePeak,
                         toFullScale = kept->roomDb - gainDb;
            const double change = std::min ({ toTarget, toCeiling, toFullScale });
            delivery.heldByFullScale = delivery.heldByCeiling && toFullScale < toCeiling;
            const bool under = truePeak <= ceiling;
            if ((under && std::abs (change) < deliveredWithinLu) || (under && writes >= maxLossyWrites) || writes >= maxLossyWrites + 2)
                break;
            gainDb += change;
            delivery.gainDb = gainDb;
            write (gainDb);
        }
    }

    // The delivery, the metadata in place (before the file is read back: what is verified is what
    // lands), and the output's balance.
    void finishMeasures()
    {
        if (kept)
        {
            result.delivery = kept->delivery;
            kept->audio.reset();  // its temporary goes
        }
        if (carried)
        {
            carried->complete (written);
            result.metadata = carried->outcome();
        }
        if (outputBalance)
        {
            result.outputBalance = outputBalance->measure();
            // Learn that did not render (the lift at its top, clearly short) says how short the render came.
            if (auto& l = result.learned; l && l->outcome == LearnProposal::Outcome::tooDark && ! l->rendered)
            {
                l->predictedBalanceDb = result.outputBalance->balanceDb;
                l->predictedAirBalanceDb = result.outputBalance->airBalanceDb;
                l->shortOfTargetDb = std::max (0.0f, l->target.balanceDb - result.outputBalance->balanceDb);
                l->rendered = true;
            }
        }
    }

    // The audio first, its side files after: a failure never leaves new side files beside old audio.
    void commit()
    {
        std::optional<PendingFile> png;
        if (plot)
        {
            png.emplace (job.plot);
            // With Learn, what it saw and did below what the enhancer did; with --auto, what it set over time.
            auto picture = learned ? balancePlot::below (plot->draw(), balancePlot::draw (*learned, result.outputBalance)) : plot->draw();
            if (automation)
                picture = balancePlot::below (picture, autoPlot::draw (*automation, result.seconds, rate));
            if (! juce::PNGImageFormat().writeImageToStream (picture, png->stream()))
                throw RenderError { "writing '" + job.plot.getFullPathName() + "' failed" };
        }
        audio->commit ([this] (const juce::File& file) { return verifyAudio (file, job.output, format, length, channels, rate); });
        if (readout)
            readout->commit();
        if (png)
            png->commit();
    }

    OlmaProcessor& processor;
    const FileRender& job;
    const int blockSize;
    const std::atomic<bool>* stop;
    const std::function<void (juce::int64, juce::int64)>& progress;

    std::optional<InputSurvey> survey;
    std::optional<LearnProposal> learned;
    std::optional<AutoTrack> automation;
    std::optional<AutoTrack::Settings> automated;  // the settings --auto last set

    std::unique_ptr<AudioFileReader> reader;
    int channels = 0, chunkFrames = 0;
    double rate = 0;
    juce::int64 length = 0;
    OutputFormat format;
    std::optional<metadata::Carrier> carried;
    std::optional<PendingFile> audio;
    juce::File written;

    std::optional<Enhancement> enhancement;
    AirGainTally air;
    std::optional<ReadoutCsv> readout;
    std::optional<ReadoutPlotSink> plot;
    std::optional<BalanceSink> outputBalance;
    std::optional<InputFullScale> inputFullScale;
    std::optional<KeptEnhancement> kept;
    RenderedFile result;
};
} // namespace

RenderedFile renderFile (OlmaProcessor& processor, const FileRender& job, int blockSize, const std::atomic<bool>* stop,
                         const std::function<void (juce::int64, juce::int64)>& progress)
{
    return FileRun (processor, job, blockSize, stop, progress).run();
}
