// ziv-olma-render's batch form on real files and folders, as a user runs it.
#include "processor/OlmaProcessor.h"
#include "support/AudioDifference.h"
#include "support/ProcessorRender.h"
#include "support/TempDocuments.h"
#include "support/TestVoice.h"

#include "common/SafeWrite.h"
#include "InputFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include "engine/Signals.h"
#include "support/FrameworkCompat.h"
#include "support/LibraryEncoded.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sndfile.h>

#include <unistd.h>

namespace
{
struct BatchRender : TempDocuments
{
    struct Result
    {
        int exitCode;
        juce::String output;
    };

    // Runs the renderer through a shell line (for prlimit, setpriv and signals); `args` are quoted.
    Result shell (const juce::String& before, const juce::StringArray& args, const juce::String& after = {})
    {
        juce::String line = before + " '" + juce::String (OLMA_RENDER_PATH) + "'";
        for (const auto& a : args)
            line << " '" << a.replace ("'", "'\\''") << "'";
        return command (line + " " + after);
    }

    // A shell command line run in the test's folder.
    Result command (const juce::String& line)
    {
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (juce::StringArray { "/bin/sh", "-c", "cd '" + documents.getFullPathName() + "' || exit 9; " + line }));
        const auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return { (int) process.getExitCode(), text };
    }

    Result run (const juce::StringArray& args) { return shell ({}, args); }

    juce::File file (const juce::String& path) const { return documents.getChildFile (path); }

    // Noisy tones written as `name` (WAV, FLAC or AIFF by extension) with `bits` per sample (32: float).
    juce::File write (const juce::String& path, int channels, double rate, int length, int bits, float gain = 1.0f)
    {
        const auto f = file (path);
        f.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> audio (channels, length);
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto tone = signals::sine (330.0 * (ch + 1), rate, length, 0.3f * gain);
            const auto hiss = signals::noise (length, 0.05f * gain, (uint32_t) ch + 7);
            for (int i = 0; i < length; ++i)
                audio.setSample (ch, i, tone[(size_t) i] + hiss[(size_t) i]);
        }
        EXPECT_TRUE (writtenByLibrary (f, audio, rate, bits)) << path;
        return f;
    }

    static std::unique_ptr<juce::AudioFormatReader> open (const juce::File& f)
    {
        return LibraryReader::open (f);
    }

    static juce::AudioBuffer<float> read (const juce::File& f)
    {
        const auto reader = open (f);
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    // What the processor gives for the input file, block by block.
    static juce::AudioBuffer<float> expected (const juce::File& input)
    {
        return processorRender (read (input), open (input)->sampleRate, 512);
    }


    // The files below `folder` whose bytes differ from those of the same name below `reference`,
    // or are missing there.
    juce::StringArray differingFiles (const juce::String& folder, const juce::String& reference) const
    {
        juce::StringArray differing;
        for (const auto& name : listing (file (reference)))
        {
            juce::MemoryBlock a, b;
            file (reference).getChildFile (name).loadFileAsData (a);
            if (! file (folder).getChildFile (name).loadFileAsData (b) || ! (a == b))
                differing.add (name);
        }
        return differing;
    }

    // Every file below `folder`, as paths relative to it.
    static juce::StringArray listing (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (f.getRelativePathFrom (folder));
        names.sort (false);
        return names;
    }
};
} // namespace

TEST_F (BatchRender, KeepsEachInputsFormatRateChannelsAndDepthAndTheTree)
{
    struct Case
    {
        const char* input;
        int channels;
        double rate;
        int bits;
        const char* format;
        float tolerance;  // dither and rounding of integer outputs: 2 steps
    };
    const Case cases[] = {
        { "lib/mono16.wav", 1, 44100, 16, "WAV", 2.0f / 32768.0f },
        { "lib/stereo24.flac", 2, 48000, 24, "FLAC", 2.0f / 8388608.0f },
        { "lib/float96k.wav", 2, 96000, 32, "WAV", 0.0f },
        { "lib/sub/deep16.aiff", 1, 22050, 16, "AIFF", 2.0f / 32768.0f },
    };
    for (const auto& c : cases)
        write (c.input, c.channels, c.rate, 9000, c.bits);

    // Without --recursive the subfolder is left alone.
    auto result = run ({ "lib", "--out-dir", "flat" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (listing (file ("flat")).joinIntoString (","), "float96k.wav,mono16.wav,stereo24.flac");

    result = run ({ "lib", "--out-dir", "out", "--recursive", "--jobs", "2" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("rendered 4 files, skipped 0, failed 0")) << result.output;
    EXPECT_FALSE (result.output.contains ("\r")) << "no progress bar when the output is not a terminal";
    for (const auto& c : cases)
    {
        const auto input = file (c.input);
        const auto output = file ("out").getChildFile (input.getRelativePathFrom (file ("lib")));
        const auto reader = open (output);
        ASSERT_NE (reader, nullptr) << output.getFullPathName();
        EXPECT_TRUE (reader->getFormatName().contains (c.format)) << c.input;
        EXPECT_EQ (reader->sampleRate, c.rate) << c.input;
        EXPECT_EQ ((int) reader->numChannels, c.channels) << c.input;
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits) << c.input;
        EXPECT_EQ (reader->lengthInSamples, 9000) << c.input;
        EXPECT_LE (largestDifference (read (output), expected (input)), c.tolerance) << c.input;
        EXPECT_TRUE (result.output.contains ("rendered  " + input.getRelativePathFrom (documents)))
            << result.output;
    }

    // Two jobs give the very bytes that one gives.
    ASSERT_EQ (run ({ "lib", "--out-dir", "serial", "--recursive", "--jobs", "1" }).exitCode, 0);
    EXPECT_EQ (differingFiles ("serial", "out").joinIntoString (","), "");
}

TEST_F (BatchRender, OnATerminalOneProgressBarShowsFilesAudioAndTimeLeft)
{
    for (int i = 0; i < 3; ++i)
        write ("in/" + juce::String (i) + ".wav", 2, 48000, 48000 * 4, 16);
    // `script` gives the renderer a terminal.
    juce::String line = "script -qec \"'" + juce::String (OLMA_RENDER_PATH) + "' in --out-dir out --jobs 1\" /dev/null";
    const auto result = command (line);
    EXPECT_TRUE (result.output.contains ("\r\033[K[")) << result.output;
    EXPECT_TRUE (result.output.contains ("3/3 files  0:00:12 of 0:00:12 audio  0:00:00 left")) << result.output;
    EXPECT_TRUE (result.output.contains ("rendered 3 files, skipped 0, failed 0")) << result.output;
}

TEST_F (BatchRender, FormatSuffixAndExistingOutputs)
{
    write ("in/a.wav", 2, 48000, 4000, 24);
    write ("in/b.flac", 1, 48000, 4000, 16);

    auto result = run ({ "in/a.wav", "in/b.flac", "--out-dir", "out", "--format", "flac16", "--suffix", "-olma" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (listing (file ("out")).joinIntoString (","), "a-olma.flac,b-olma.flac");
    EXPECT_EQ ((int) open (file ("out/a-olma.flac"))->bitsPerSample, 16);

    // An existing output is reported and skipped, untouched; --overwrite replaces it.
    file ("out/a-olma.flac").replaceWithText ("an earlier render");
    result = run ({ "in/a.wav", "--out-dir", "out", "--format", "flac16", "--suffix", "-olma" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("skipped   in/a.wav")) << result.output;
    EXPECT_TRUE (result.output.contains ("rendered 0 files, skipped 1, failed 0")) << result.output;
    EXPECT_EQ (file ("out/a-olma.flac").loadFileAsString(), "an earlier render");

    result = run ({ "in/a.wav", "--out-dir", "out", "--format", "flac16", "--suffix", "-olma", "--overwrite" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (open (file ("out/a-olma.flac"))->lengthInSamples, 4000);

    // A plot or readout beside the output is a file too: never replaced unasked.
    file ("out/b-olma.flac").deleteFile();
    file ("out/b-olma.flac.png").replaceWithText ("the user's own picture");
    result = run ({ "in/b.flac", "--out-dir", "out", "--format", "flac16", "--suffix", "-olma", "--plot" });
    EXPECT_TRUE (result.output.contains ("b-olma.flac.png' exists")) << result.output;
    EXPECT_EQ (file ("out/b-olma.flac.png").loadFileAsString(), "the user's own picture");
    EXPECT_FALSE (file ("out/b-olma.flac").exists());

    // Two inputs that would write one output: the second is refused, the first rendered.
    write ("in/a.flac", 1, 48000, 1000, 16);
    result = run ({ "in/a.wav", "in/a.flac", "--out-dir", "same", "--format", "wav16" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("another input of this batch")) << result.output;
    EXPECT_EQ (open (file ("same/a.wav"))->lengthInSamples, 4000);
}

TEST_F (BatchRender, NeverWritesOverItsOwnInput)
{
    const auto input = write ("lib/voice.wav", 2, 48000, 3000, 16);
    const auto before = input.loadFileAsString();
    const auto result = run ({ "lib", "--out-dir", "lib" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("its own input")) << result.output;
    EXPECT_EQ (input.loadFileAsString(), before);
    EXPECT_EQ (listing (file ("lib")).joinIntoString (","), "voice.wav");

    // With a suffix the same folder is fine.
    EXPECT_EQ (run ({ "lib", "--out-dir", "lib", "--suffix", " (olma)" }).exitCode, 0);
    EXPECT_TRUE (file ("lib/voice (olma).wav").existsAsFile());
}

TEST_F (BatchRender, BadFilesAreReportedAndTheBatchGoesOn)
{
    write ("in/good.wav", 2, 48000, 2000, 16);
    file ("in/empty.wav").create();
    file ("in/text.wav").replaceWithText ("hello");
    write ("in/surround.wav", 3, 48000, 100, 16);
    // An interrupted copy: the header promises 10 s, the file holds 7.6 ms.
    juce::MemoryBlock whole;
    write ("in/cut.wav", 2, 48000, 480000, 16).loadFileAsData (whole);
    file ("in/cut.wav").replaceWithData (whole.getData(), whole.getSize() - (480000 - 366) * 4);

    const auto result = run ({ "in", "in/missing.wav", "--out-dir", "out" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    for (const char* expectedLine : { "failed    in/empty.wav: ", "failed    in/text.wav: ", "failed    in/surround.wav: ",
                                      "failed    in/cut.wav: ", "the file ends after 0.008 s of the 10.0 s its header promises",
                                      "failed    in/missing.wav: no such file or folder", "rendered  in/good.wav -> out/good.wav" })
        EXPECT_TRUE (result.output.contains (expectedLine)) << expectedLine << "\n" << result.output;
    EXPECT_TRUE (result.output.contains ("is empty")) << result.output;
    EXPECT_TRUE (result.output.contains ("only mono and stereo")) << result.output;
    EXPECT_TRUE (result.output.contains ("rendered 1 file, skipped 0, failed 5")) << result.output;
    EXPECT_EQ (listing (file ("out")).joinIntoString (","), "good.wav");
}

TEST_F (BatchRender, BadArgumentsStopBeforeAnythingStarts)
{
    write ("in/a.wav", 1, 48000, 1000, 16);
    file ("afile").replaceWithText ("x");
    const juce::StringArray cases[] = {
        { "in", "--out-dir", "out", "--jobs", "0" },
        { "in", "--out-dir", "out", "--jobs", "two" },
        { "in", "--out-dir", "out", "--format", "aac" },
        { "in", "--out-dir", "out", "--suffix", "a/b" },
        { "in", "--out-dir", "out", "--set", "air=200" },
        { "in", "--out-dir", "out", "--preset", "Nope" },
        { "--out-dir", "out" },
        { "in", "--out-dir", "afile" },
        { "in", "--out-dir" },
        { "in", "out.wav", "--recursive" },
        { "in", "out.wav", "--jobs", "2" },
        { "nothing-here", "--out-dir", "out", "--format", "wav16", "--suffix", "x" , "--bogus" },
        { "in", "--out-dir", "out", "--shard", "0/3" },
        { "in", "--out-dir", "out", "--shard", "4/3" },
        { "in", "--out-dir", "out", "--shard", "1/0" },
        { "in", "--out-dir", "out", "--shard", "one/3" },
        { "in", "--out-dir", "out", "--shard", "2" },
        { "in", "--out-dir", "out", "--report", "report.txt" },
        { "in", "--out-dir", "out", "--report", "no/such/folder/r.jsonl" },
        { "in", "out.wav", "--shard", "1/2" },
    };
    for (const auto& args : cases)
    {
        const auto result = run (args);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ") << "\n" << result.output;
        EXPECT_TRUE (result.output.startsWith ("ziv-olma-render: ")) << result.output;
        EXPECT_FALSE (file ("out").exists()) << args.joinIntoString (" ");
    }
}

TEST_F (BatchRender, IntegerOutputsAreDitheredAndClipsCounted)
{
    // A tone far below one 16-bit step, passed through untouched (bypass): plain rounding would
    // give silence; TPDF dither keeps it, on average, as noise of at most one step either way.
    const int length = 48000;
    write ("quiet.wav", 1, 48000, length, 32, 0.2f / 32768.0f);
    auto result = run ({ "quiet.wav", "--out-dir", "out", "--format", "wav16", "--set", "bypass=1" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto dithered = read (file ("out/quiet.wav")), dry = read (file ("quiet.wav"));
    int nonZero = 0;
    double correlation = 0;
    for (int i = 0; i < length; ++i)
    {
        const float steps = dithered.getSample (0, i) * 32768.0f;
        ASSERT_LE (std::abs (steps), 2.0f) << i;
        nonZero += steps != 0.0f ? 1 : 0;
        correlation += (double) steps * dry.getSample (0, i);
    }
    EXPECT_GT (nonZero, length / 4);
    EXPECT_GT (correlation, 0.0);  // the tone is still in there
    EXPECT_FALSE (result.output.contains ("clipped")) << result.output;

    // The one-file form is a batch of one: its integer output gets the same dither, seeded by the
    // input's name (wherever it lies, on any machine), so it is the batch's file byte for byte (it
    // used to be rounded undithered).
    ASSERT_EQ (run ({ file ("quiet.wav").getFullPathName(), "alone.flac", "--set", "bypass=1" }).exitCode, 0);
    ASSERT_EQ (run ({ "quiet.wav", "--out-dir", "batch", "--format", "flac24", "--set", "bypass=1" }).exitCode, 0);
    juce::MemoryBlock alone, batched;
    ASSERT_TRUE (file ("alone.flac").loadFileAsData (alone) && file ("batch/quiet.flac").loadFileAsData (batched));
    EXPECT_TRUE (alone == batched);
    const auto aloneAudio = read (file ("alone.flac"));
    int notRounded = 0;
    for (int i = 0; i < length; ++i)
        notRounded += aloneAudio.getSample (0, i) * 8388608.0f != std::round (dry.getSample (0, i) * 8388608.0f) ? 1 : 0;
    EXPECT_GT (notRounded, length / 4);

    // +12 dB on a loud input overloads 16 bits: the clips are counted and reported.
    write ("loud.wav", 2, 48000, 4800, 16, 3.0f);
    result = run ({ "loud.wav", "--out-dir", "out", "--format", "wav16", "--set", "trim=12", "--set", "mix=0" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("samples clipped")) << result.output;
    const auto loud = read (file ("out/loud.wav"));
    const auto range = loud.findMinMax (0, 0, loud.getNumSamples());
    EXPECT_EQ (range.getEnd() * 32768.0f, 32767.0f) << "positive full scale";
    EXPECT_EQ (range.getStart() * 32768.0f, -32767.0f);

    // The dithered values exactly, above half scale too: a steady 0.9 averages 0.9 of full scale
    // (a writer that scaled by 2^31 - 1 would write every such sample a step low).
    for (const int bits : { 16, 24 })
    {
        juce::AudioBuffer<float> steady (1, 48000);
        for (int i = 0; i < steady.getNumSamples(); ++i)
            steady.setSample (0, i, 0.9f);
        const auto f = file ("steady" + juce::String (bits) + ".wav");
        juce::WavAudioFormat wav;
        auto writer = compat::createWriter (wav, f.createOutputStream(), 48000, 1, 32);
        writer->writeFromAudioSampleBuffer (steady, 0, steady.getNumSamples());
        writer.reset();
        result = run ({ f.getFullPathName(), "--out-dir", "out", "--format", "wav" + juce::String (bits), "--set", "bypass=1" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto out = read (file ("out").getChildFile (f.getFileName()));
        const double steps = (double) (1 << (bits - 1));
        double sum = 0.0;
        for (int i = 0; i < out.getNumSamples(); ++i)
            sum += (double) out.getSample (0, i) * steps;
        EXPECT_NEAR (sum / out.getNumSamples(), (double) 0.9f * steps, 0.05) << bits << " bits";
    }
}

TEST_F (BatchRender, WriteFailuresLeaveNoFileBehind)
{
    write ("in/a.wav", 2, 48000, 48000, 16);
    write ("in/b.wav", 2, 48000, 48000, 16);

    // A full disk: files may grow to 64 kB only.
    file ("full").createDirectory();
    auto result = shell ("prlimit --fsize=65536", { "in", "--out-dir", "full" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("rendered 0 files, skipped 0, failed 2")) << result.output;
    EXPECT_TRUE (listing (file ("full")).isEmpty()) << listing (file ("full")).joinIntoString (",");

    // A folder the user may not write to (as root, the renderer runs as "nobody").
    const auto readOnly = file ("readonly");
    readOnly.createDirectory();
    ASSERT_TRUE (readOnly.setReadOnly (true, false));
    documents.setReadOnly (false, false);
    ::chmod (documents.getFullPathName().toRawUTF8(), 0755);
    for (const auto& f : listing (file ("in")))
        ::chmod (file ("in").getChildFile (f).getFullPathName().toRawUTF8(), 0644);
    ::chmod (file ("in").getFullPathName().toRawUTF8(), 0755);
    result = shell (geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "", { "in", "--out-dir", "readonly" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("cannot write")) << result.output;
    readOnly.setReadOnly (false, false);
    EXPECT_TRUE (listing (readOnly).isEmpty());
}

TEST_F (BatchRender, EverySignalASchedulerSendsStopsCleanly)
{
    for (int i = 0; i < 6; ++i)
        write ("in/long" + juce::String (i) + ".wav", 2, 48000, 48000 * 60, 16);

    // Ctrl-C at a terminal; SIGTERM from Slurm, Kubernetes or GNU parallel; SIGHUP as the terminal closes.
    const struct
    {
        const char* signal;
        int status;
        const char* says;
    } signals[] = { { "INT", 130, "Stopped by Ctrl-C: rendered " }, { "TERM", 143, "Stopped by SIGTERM: rendered " },
                    { "HUP", 129, "Stopped by SIGHUP: rendered " } };
    for (const auto& s : signals)
    {
        file ("out").deleteRecursively();
        // Stopped as soon as the first file is finished, while the second renders.
        const auto result = shell ("", { "in", "--out-dir", "out", "--jobs", "1", "--block", "1" },
                                   "& pid=$!; n=0; while [ ! -e out/long0.wav ] && [ $n -lt 3000 ]; do sleep 0.01; n=$((n+1)); done; "
                                   "kill -" + juce::String (s.signal) + " $pid; wait $pid; echo \"exit=$?\"");
        EXPECT_TRUE (result.output.contains ("exit=" + juce::String (s.status))) << s.signal << ": " << result.output;
        EXPECT_TRUE (result.output.contains (s.says)) << result.output;
        EXPECT_TRUE (result.output.contains ("not finished")) << result.output;
        // Whatever is in the output folder is whole: no partial file, no temporary.
        const auto names = listing (file ("out"));
        EXPECT_GE (names.size(), 1) << s.signal;
        EXPECT_LT (names.size(), 6) << s.signal;
        for (const auto& name : names)
        {
            const auto reader = open (file ("out").getChildFile (name));
            ASSERT_NE (reader, nullptr) << s.signal << ": " << name;
            EXPECT_EQ (reader->lengthInSamples, 48000 * 60) << name;
        }
    }
}

TEST_F (BatchRender, NothingIsLostAtTheEdges)
{
    // Outputs that a full disk cuts short in their last bytes, in every format: each written, then
    // written again with the file-size limit just below its full size.
    const struct
    {
        const char* input;
        int bits;
        const char* format;  // --format, or empty for the input's own
        const char* output;
        double rate = 44100;
    } formats[] = {
        { "e/a.wav", 16, "wav24", "a.wav" },   { "e/b.wav", 16, "", "b.wav" },        { "e/c.wav", 32, "", "c.wav" },
        { "e/d.flac", 24, "", "d.flac" },      { "e/f.wav", 16, "flac16", "f.flac" }, { "e/g.aiff", 24, "", "g.aiff" },
        { "e/h.wav", 16, "ogg", "h.ogg" },     { "e/i.wav", 16, "opus", "i.opus", 48000 }, { "e/j.wav", 16, "mp3", "j.mp3" },
    };
    for (const auto& f : formats)
    {
        file ("e").deleteRecursively();
        file ("whole").deleteRecursively();
        file ("cut").deleteRecursively();
        write (f.input, 2, f.rate, (int) f.rate * 2, f.bits);
        juce::StringArray args { "e", "--out-dir", "whole" };
        if (juce::String (f.format).isNotEmpty())
            args.addArray ({ "--format", f.format });
        ASSERT_EQ (run (args).exitCode, 0);
        const auto fullSize = file ("whole").getChildFile (f.output).getSize();
        ASSERT_GT (fullSize, 4096);

        for (const juce::int64 shortBy : { (juce::int64) 1, (juce::int64) 3000 })
        {
            // The batch form: reported failed, in the report too, and nothing left in the folder.
            args.set (2, "cut");
            auto withReport = args;
            withReport.addArray ({ "--report", "report.jsonl" });
            file ("report.jsonl").deleteFile();
            auto result = shell ("prlimit --fsize=" + juce::String (fullSize - shortBy), withReport);
            const auto label = juce::String (f.output) + " " + juce::String (shortBy) + " bytes short";
            EXPECT_EQ (result.exitCode, 1) << label << ": " << result.output;
            EXPECT_TRUE (result.output.contains ("rendered 0 files, skipped 0, failed 1")) << label << ": " << result.output;
            EXPECT_TRUE (file ("report.jsonl").loadFileAsString().contains ("\"status\":\"failed\"")) << label;
            EXPECT_TRUE (listing (file ("cut")).isEmpty()) << label << ": " << listing (file ("cut")).joinIntoString (",");

            // The one-file form: an error, and no output.
            const auto one = file ("one-" + juce::String (f.output));
            result = shell ("prlimit --fsize=" + juce::String (fullSize - shortBy),
                            { file (f.input).getFullPathName(), one.getFullPathName() });
            if (juce::String (f.format).isEmpty())  // the one-file form writes by the output's extension: float WAV and AIFF, 24-bit FLAC
                EXPECT_NE (result.exitCode, 0) << label;
            EXPECT_FALSE (one.exists() && result.exitCode != 0) << label;
            one.deleteFile();
        }
    }
    EXPECT_FALSE (listing (documents).joinIntoString (",").contains (".part")) << listing (documents).joinIntoString (",");

    // A report that cannot be written (its disk is full) stops the batch with the reason; the
    // files rendered before it are whole, and no temporary is left.
    for (int i = 0; i < 4; ++i)
        write ("r/in" + juce::String (i) + ".wav", 2, 48000, 48000 * 4, 16);
    ASSERT_EQ (::symlink ("/dev/full", file ("full.jsonl").getFullPathName().toRawUTF8()), 0);
    auto result = run ({ "r", "--out-dir", "rout", "--jobs", "2", "--report", "full.jsonl" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("writing the report")) << result.output;
    EXPECT_TRUE (result.output.contains ("the batch stopped")) << result.output;
    EXPECT_TRUE (result.output.contains ("Stopped: rendered ")) << result.output;
    for (const auto& name : listing (file ("rout")))
    {
        EXPECT_FALSE (name.contains (".part")) << name;
        const auto reader = open (file ("rout").getChildFile (name));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->lengthInSamples, 48000 * 4) << name;
    }

    // Bytes after the RIFF or FORM that no header claims (a tagger's ID3, a recorder's padding): the file is whole.
    for (const char* name : { "t/tagged.wav", "t/tagged.aiff" })
    {
        const auto input = write (name, 1, 48000, 4800, 16);
        juce::MemoryBlock tag;
        tag.append ("ID3\x03\x00\x00\x00\x00\x00\x10TIT2", 14);
        tag.setSize (200, true);
        input.appendData (tag.getData(), tag.getSize());
        const auto out = file ("t-out.wav");
        const auto rendered = run ({ input.getFullPathName(), out.getFullPathName() });
        EXPECT_EQ (rendered.exitCode, 0) << name << ": " << rendered.output;
        const auto reader = open (out);
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->lengthInSamples, 4800) << name;
        out.deleteFile();
    }

    // Temporaries of earlier runs that were killed outright go as a batch starts in their folder;
    // one whose process still runs stays.
    const pid_t gone = fork();
    if (gone == 0)
        _exit (0);
    waitpid (gone, nullptr, 0);
    file ("rout").createDirectory();
    const auto leftover = file ("rout").getChildFile (SafeWrite::temporaryName (file ("rout/in0.wav"), gone));
    const auto running = file ("rout").getChildFile (SafeWrite::temporaryName (file ("rout/in1.wav"), getpid()));
    leftover.replaceWithText ("half a file");
    running.replaceWithText ("being written");
    run ({ "r", "--out-dir", "rout" });
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (running.exists());
}

// MP3, Ogg Vorbis and Opus come in and go out as themselves, as long as they came, at the
// bitrate asked for; the enhancer's sound survives the codec.
TEST_F (BatchRender, CodedFilesComeInAndGoOutWhole)
{
    const auto source = write ("source.wav", 2, 48000, 72000, 24, 0.5f);
    file ("in").createDirectory();
    for (const char* name : { "a.mp3", "b.ogg", "c.opus" })
        ASSERT_EQ (run ({ source.getFullPathName(), file (juce::String ("in/") + name).getFullPathName() }).exitCode, 0) << name;
    write ("in/d.wav", 2, 48000, 72000, 16);  // beside a kind it always took
    auto result = run ({ "in", "--out-dir", "out", "--report", "report.jsonl" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("rendered 4 files")) << result.output;
    for (const char* name : { "a.mp3", "b.ogg", "c.opus" })
    {
        const auto out = file (juce::String ("out/") + name);
        const auto reader = openInput (out);
        EXPECT_EQ (reader->frames, 72000) << name;
        EXPECT_EQ (reader->sampleRate, 48000.0) << name;
        EXPECT_EQ (out.getFileExtension(), file (juce::String ("in/") + name).getFileExtension());
    }
    EXPECT_EQ (juce::StringArray::fromLines (file ("report.jsonl").loadFileAsString().trim()).size(), 4);

    // The bitrate: half of MP3's default makes half the file.
    ASSERT_EQ (run ({ "in/a.mp3", "--out-dir", "half", "--bitrate", "96" }).exitCode, 0);
    const double ratio = (double) file ("half/a.mp3").getSize() / (double) file ("out/a.mp3").getSize();
    EXPECT_NEAR (ratio, 0.5, 0.1);
    // And what a codec cannot take is refused before anything is written.
    result = run ({ "in/c.opus", "--out-dir", "bad", "--bitrate", "600" });
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("Opus takes 6 to 256 kbps a channel")) << result.output;
    write ("hi/high.wav", 2, 96000, 9600, 16);
    result = run ({ "hi", "--out-dir", "bad", "--format", "mp3" });
    EXPECT_TRUE (result.output.contains ("MP3 takes 8, 11.025, 12, 16, 22.05, 24, 32, 44.1 or 48 kHz, not 96 kHz")) << result.output;
    EXPECT_TRUE (listing (file ("bad")).isEmpty()) << listing (file ("bad")).joinIntoString (",");
}

TEST_F (BatchRender, PlotsWhatTheEnhancerDidBesideEachOutput)
{
    write ("in/voice.wav", 2, 48000, 48000 * 3, 16);
    const auto result = run ({ "in", "--out-dir", "out", "--plot", "--readout" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (listing (file ("out")).joinIntoString (","), "voice.wav,voice.wav.csv,voice.wav.png");

    const auto image = juce::ImageFileFormat::loadFrom (file ("out/voice.wav.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 440);
    // The air gain (primary accent) and the level (secondary accent) run across the plot.
    const auto near = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 90; };
    int primaryColumns = 0, secondaryColumns = 0;
    for (int x = 64; x < image.getWidth() - 64; ++x)
    {
        bool primary = false, secondary = false;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto c = image.getPixelAt (x, y);
            primary = primary || near (c, juce::Colour (0xFF59D8FF));
            secondary = secondary || near (c, juce::Colour (0xFFB48CFF));
        }
        primaryColumns += primary ? 1 : 0;
        secondaryColumns += secondary ? 1 : 0;
    }
    EXPECT_GT (primaryColumns, 1000);
    EXPECT_GT (secondaryColumns, 1000);

    juce::StringArray lines;
    lines.addLines (file ("out/voice.wav.csv").loadFileAsString().trimEnd());
    EXPECT_EQ (lines.size(), 1 + (48000 * 3 + 511) / 512);
}

namespace
{
// The records of a JSON Lines report, each parsed.
std::vector<juce::var> records (const juce::File& report)
{
    std::vector<juce::var> parsed;
    juce::StringArray lines;
    lines.addLines (report.loadFileAsString());
    for (const auto& line : lines)
        if (line.isNotEmpty())
            parsed.push_back (juce::JSON::parse (line));
    return parsed;
}

juce::StringArray inputsOf (const std::vector<juce::var>& recs)
{
    juce::StringArray inputs;
    for (const auto& r : recs)
        inputs.add (r["input"].toString());
    inputs.sort (false);
    return inputs;
}
} // namespace

TEST_F (BatchRender, ShardsSplitALibraryWithNoCoordinationAndRenderTheSameBytes)
{
    juce::StringArray all;
    for (int i = 0; i < 12; ++i)
    {
        const auto path = juce::String ("lib/") + (i % 3 == 0 ? "talks/" : "") + "ep" + juce::String (i) + (i % 4 == 1 ? ".flac" : ".wav");
        write (path, 1 + i % 2, 44100, 3000 + 100 * i, i % 4 == 1 ? 24 : 16);
        all.add (path);
    }
    all.sort (false);
    ASSERT_EQ (run ({ "lib", "--recursive", "--out-dir", "whole", "--jobs", "2" }).exitCode, 0);

    // Three machines, each its share, in any order: disjoint, together the library, the same bytes.
    for (const int k : { 3, 1, 2 })
    {
        const auto share = juce::String (k) + "/3";
        const auto result = run ({ "lib", "--recursive", "--out-dir", "split", "--shard", share, "--report", "r" + juce::String (k) + ".jsonl" });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("(shard " + share + ")")) << result.output;
    }
    juce::StringArray joined;
    for (const int k : { 1, 2, 3 })
    {
        const auto share = inputsOf (records (file ("r" + juce::String (k) + ".jsonl")));
        EXPECT_GT (share.size(), 0) << k;
        for (const auto& input : share)
            EXPECT_FALSE (joined.contains (input)) << input;
        joined.addArray (share);
    }
    joined.sort (false);
    EXPECT_EQ (joined, all);
    EXPECT_EQ (listing (file ("split")), listing (file ("whole")));
    EXPECT_EQ (differingFiles ("split", "whole"), juce::StringArray());

    // The same three shares through GNU parallel, as over ssh hosts; their reports concatenate into one.
    if (! juce::File ("/usr/bin/parallel").existsAsFile())
        GTEST_SKIP() << "GNU parallel is not installed";
    const auto line = "parallel --will-cite '" + juce::String (OLMA_RENDER_PATH)
                      + "' lib --recursive --out-dir par --shard {}/3 --report par-{}.jsonl ::: 1 2 3 && cat par-1.jsonl par-2.jsonl par-3.jsonl > par.jsonl";
    const auto result = command (line);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (inputsOf (records (file ("par.jsonl"))), all);
    EXPECT_EQ (differingFiles ("par", "whole"), juce::StringArray());
}

TEST_F (BatchRender, ShardsCannotRenderTwoInputsToOneOutput)
{
    // "take.wav" and "take.flac" both render to "take.wav" with --format wav16: whatever the shard
    // count, they meet in one share, where one renders and the other is refused, as unsharded.
    write ("two/take.wav", 1, 44100, 3000, 16);
    write ("two/take.flac", 1, 44100, 3000, 16);
    for (const int shards : { 1, 2, 3, 7 })
    {
        file ("o").deleteRecursively();
        int rendered = 0, refused = 0;
        for (int k = 1; k <= shards; ++k)
        {
            const auto result = run ({ "two", "--out-dir", "o", "--format", "wav16", "--shard", juce::String (k) + "/" + juce::String (shards) });
            rendered += result.output.contains ("rendered  ") ? 1 : 0;
            refused += result.output.contains ("another input of this batch renders to") ? 1 : 0;
        }
        EXPECT_EQ (rendered, 1) << shards << " shards";
        EXPECT_EQ (refused, 1) << shards << " shards";
    }

    // Names that differ only in their last characters spread evenly over the shares.
    file ("many").createDirectory();
    for (int i = 0; i < 400; ++i)
        file ("many/take" + juce::String (i) + ".wav").create();
    int total = 0;
    for (int k = 1; k <= 4; ++k)
    {
        // Empty files: each share reports its own as failed, which counts them.
        const auto result = run ({ "many", "--out-dir", "m", "--shard", juce::String (k) + "/4" });
        int share = 0;
        for (const auto& line : juce::StringArray::fromLines (result.output))
            share += line.startsWith ("failed    many/take") ? 1 : 0;
        EXPECT_GT (share, 70) << k;
        EXPECT_LT (share, 130) << k;
        total += share;
    }
    EXPECT_EQ (total, 400);

    // Planning reads names and headers only: an output that exists is skipped without its input
    // being read, however damaged the input (here a FLAC stream cut in half).
    juce::MemoryBlock flac;
    write ("plan/long.flac", 1, 44100, 44100 * 4, 16).loadFileAsData (flac);
    file ("plan/long.flac").replaceWithData (flac.getData(), flac.getSize() / 2);
    file ("planned").createDirectory();
    file ("planned/long.flac").replaceWithText ("an earlier render");
    const auto result = run ({ "plan", "--out-dir", "planned" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("skipped   plan/long.flac")) << result.output;
}

TEST_F (BatchRender, TheReportRecordsEveryInputAsItFinishes)
{
    write ("in/voice.wav", 2, 48000, 48000, 24);
    write ("in/done.wav", 1, 48000, 4800, 16);
    file ("in/text.wav").replaceWithText ("hello");
    write ("out/done.wav", 1, 48000, 10, 16);  // rendered before: skipped

    for (const char* name : { "report.jsonl", "report.csv" })
    {
        const auto result = run ({ "in", "--out-dir", "out", "--report", name });
        EXPECT_EQ (result.exitCode, 1) << result.output;
        // The summary adds the loudness change over what it rendered (the second run finds it all done).
        EXPECT_EQ (result.output.contains ("LU on average"), juce::String (name).endsWith ("jsonl")) << result.output;
    }
    const auto recs = records (file ("report.jsonl"));
    ASSERT_EQ (recs.size(), 3u);
    std::map<juce::String, juce::var> byInput;
    for (const auto& r : recs)
        byInput[r["input"].toString()] = r;
    const auto& voice = byInput["in/voice.wav"];
    EXPECT_EQ (voice["status"].toString(), "rendered");
    EXPECT_EQ (voice["output"].toString(), "out/voice.wav");
    EXPECT_NEAR ((double) voice["duration_s"], 1.0, 1e-9);
    EXPECT_EQ ((int) voice["sample_rate"], 48000);
    EXPECT_EQ ((int) voice["channels"], 2);
    for (const char* field : { "peak_in_dbfs", "peak_out_dbfs", "loudness_in_lufs", "loudness_out_lufs", "true_peak_out_dbtp",
                               "air_gain_mean_db", "air_gain_max_db" })
        EXPECT_TRUE (voice[field].isDouble() || voice[field].isInt()) << field;
    EXPECT_EQ ((int) voice["clipped_samples"], 0);
    EXPECT_GE ((double) voice["true_peak_out_dbtp"], (double) voice["peak_out_dbfs"] - 0.01);
    EXPECT_GT ((double) voice["air_gain_max_db"], 0.0);
    EXPECT_EQ (byInput["in/done.wav"]["status"].toString(), "skipped");
    EXPECT_EQ (byInput["in/text.wav"]["status"].toString(), "failed");
    EXPECT_TRUE (byInput["in/text.wav"]["reason"].toString().contains ("not a readable")) << byInput["in/text.wav"]["reason"].toString();
    EXPECT_FALSE (byInput["in/text.wav"]["loudness_in_lufs"].isDouble()) << "a failed input has no measures";

    // CSV: a header, then a row per input; a re-run adds its rows (now all three are done or failed).
    EXPECT_EQ (run ({ "in", "--out-dir", "out", "--report", "report.csv" }).exitCode, 1);
    juce::StringArray rows;
    rows.addLines (file ("report.csv").loadFileAsString().trimEnd());
    ASSERT_EQ (rows.size(), 7);
    EXPECT_TRUE (rows[0].startsWith ("input,output,status,reason,duration_s,sample_rate,channels,peak_in_dbfs,"));
    EXPECT_EQ (rows.joinIntoString ("\n").indexOf ("input,output"), 0);
    EXPECT_EQ (rows.joinIntoString ("\n").lastIndexOf ("input,output"), 0);

    // A CSV of an earlier version's columns is not added to: its rows would not line up.
    const auto older = rows[0].upToFirstOccurrenceOf (",full_scale_in_samples", false, false) + "\n" + rows[1] + "\n";
    ASSERT_TRUE (file ("older.csv").replaceWithText (older, false, false, "\n"));
    const auto refused = run ({ "in", "--out-dir", "out", "--report", "older.csv" });
    EXPECT_EQ (refused.exitCode, 2) << refused.output;
    EXPECT_TRUE (refused.output.contains ("has other columns")) << refused.output;
    EXPECT_EQ (file ("older.csv").loadFileAsString(), older);
}

TEST_F (BatchRender, TheInputsOwnClippingIsToldApartFromTheRenders)
{
    // A voice normalised to full scale, as recorders and editors leave it: its peaks at +32767 and
    // -32768, the most negative step, which no symmetric output reaches.
    const int length = 48000;
    std::vector<short> samples ((size_t) length);
    int positive = 0, negative = 0;
    const auto tone = signals::sine (220.0, 48000.0, length, 1.4f);
    for (int i = 0; i < length; ++i)
    {
        const double v = juce::jlimit (-32768.0, 32767.0, std::round (tone[(size_t) i] * 32768.0));
        samples[(size_t) i] = (short) v;
        positive += v == 32767.0 ? 1 : 0;
        negative += v == -32768.0 ? 1 : 0;
    }
    ASSERT_GT (positive, 1000);
    ASSERT_GT (negative, 1000);
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open (file ("full.wav").getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (sf, nullptr);
    ASSERT_EQ (sf_writef_short (sf, samples.data(), length), length);
    sf_close (sf);

    enum class Clipped { asInput, byRender, none };
    struct Case
    {
        juce::StringArray settings;
        Clipped expected;
    };
    const Case cases[] = {
        { { "--set", "bypass=1" }, Clipped::asInput },   // nothing lifted: what reaches full scale is the input's own
        { { "--set", "trim=6" }, Clipped::byRender },    // 6 dB more: most of the clipping is the render's
        // Delivered at a loudness, the gain stops at the ceiling: nothing clips, and the input's
        // own full-scale samples are still counted (the input read once, beside the enhancement).
        { { "--set", "bypass=1", "--loudness", "-3", "--true-peak", "0" }, Clipped::none },
    };
    for (const auto& c : cases)
    {
        file ("out").deleteRecursively();
        file ("clips.jsonl").deleteFile();
        auto args = juce::StringArray { "full.wav", "--out-dir", "out", "--format", "wav16", "--report", "clips.jsonl" };
        args.addArray (c.settings);
        const auto result = run (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto recs = records (file ("clips.jsonl"));
        ASSERT_EQ (recs.size(), 1u);
        const auto& r = recs[0];
        const auto label = c.settings.joinIntoString (" ");
        EXPECT_EQ ((int) r["full_scale_in_samples"], positive + negative) << label;
        const int all = r["clipped_samples"], byRender = r["clipped_by_render_samples"];
        if (c.expected == Clipped::none)
        {
            EXPECT_EQ (all, 0) << label;
        }
        else if (c.expected == Clipped::byRender)
        {
            EXPECT_GT (byRender, length / 4) << label;
            EXPECT_TRUE (result.output.contains (juce::String (byRender) + " samples clipped")) << result.output;
        }
        else
        {
            // Bypassed, the -32768 steps (and, with the dither, some +32767) land beyond -32767
            // or +32767: limited, but every one where the input stood at full scale.
            EXPECT_GT (all, negative / 2) << label;
            EXPECT_EQ (byRender, 0) << label;
            EXPECT_FALSE (result.output.contains ("samples clipped")) << result.output;
            EXPECT_TRUE (result.output.contains (juce::String (all) + " samples at full scale as in the input")) << result.output;
        }
    }
}

TEST_F (BatchRender, LoudnessIsMeasuredAsTheStandardsTestSignalsRead)
{
    // EBU Tech 3341: a 1 kHz sine of peak -23 dBFS in both channels reads -23.0 LUFS; in a mono
    // file (one front channel) about 3 LU lower.
    for (const int channels : { 2, 1 })
    {
        const auto name = "sine" + juce::String (channels) + ".wav";
        const int length = 48000 * 10;
        juce::AudioBuffer<float> audio (channels, length);
        const float peak = juce::Decibels::decibelsToGain (-23.0f);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                audio.setSample (ch, i, peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));
        const auto f = file ("tone/" + name);
        f.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        auto writer = compat::createWriter (wav, f.createOutputStream(), 48000.0, channels, 32);
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        writer.reset();

        ASSERT_EQ (run ({ f.getFullPathName(), "--out-dir", "tone-out", "--report", "tone" + juce::String (channels) + ".jsonl" }).exitCode, 0);
        const auto recs = records (file ("tone" + juce::String (channels) + ".jsonl"));
        ASSERT_EQ (recs.size(), 1u);
        const double lufs = recs[0]["loudness_in_lufs"];
        EXPECT_NEAR (lufs, channels == 2 ? -23.0 : -26.0, 0.1) << channels;
        EXPECT_NEAR ((double) recs[0]["peak_in_dbfs"], -23.0, 0.01);
    }
}

TEST_F (BatchRender, TheSeededGuardKnowsTheFileFirstPauseAndLongSpeechAlike)
{
    // A pause of hiss, 8 s of two voices over each other (no pause at all), a pause, a voice
    // speaking in phrases, a pause: what a host hears, the guard can only learn as it goes.
    const double rate = 48000.0;
    const double hiss = 0.002;
    TestVoice one, two;
    one.gain = two.gain = 0.3;
    two.seed = 2;
    const auto section = [rate] (double seconds) { return (size_t) (seconds * rate); };
    std::vector<float> audio (section (21.0));
    TestVoice noise;
    noise.gain = 0.0;
    noise.hiss = hiss;
    const auto floor = noise.make (21.0);
    const auto a = one.make (8.0), b = two.make (8.0, 1.3), c = one.make (4.0);
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = floor[i];
    for (size_t i = 0; i < a.size(); ++i)
        audio[section (3.0) + i] += a[i] + b[i];
    for (size_t i = 0; i < c.size(); ++i)
        audio[section (14.0) + i] += c[i];
    juce::AudioBuffer<float> buffer (1, (int) audio.size());
    buffer.copyFrom (0, 0, audio.data(), (int) audio.size());
    {
        juce::WavAudioFormat wav;
        auto writer = compat::createWriter (wav, file ("talk.wav").createOutputStream(), rate, 1, 32);
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    // A column of the readout (1: the air gain the enhancer applied, 2: the level, 3: the hiss
    // limit), averaged from `from` to `to` seconds.
    const auto column = [this, rate] (const juce::String& csv, int index, double from, double to)
    {
        juce::StringArray lines;
        lines.addLines (file (csv).loadFileAsString().trim());
        double sum = 0.0;
        int count = 0;
        for (int i = 1; i < lines.size(); ++i)
        {
            const auto fields = juce::StringArray::fromTokens (lines[i], ",", "");
            const double t = fields[0].getDoubleValue() * 512.0 / rate;
            if (t >= from && t < to)
            {
                sum += fields[index].getDoubleValue();
                ++count;
            }
        }
        return count > 0 ? sum / count : -1000.0;
    };
    const auto airGain = [&column] (const juce::String& csv, double from, double to) { return column (csv, 1, from, to); };
    const auto levels = [&column] (const juce::String& csv, double from, double to)
    {
        return "level " + juce::String (column (csv, 2, from, to), 1) + " dB, hiss limit " + juce::String (column (csv, 3, from, to), 1) + " dB";
    };
    const juce::StringArray lift { "--set", "presence=100", "--set", "air=100", "--readout" };
    auto plain = juce::StringArray { "talk.wav", "--out-dir", "host" };
    plain.addArray (lift);
    auto seeded = juce::StringArray { "talk.wav", "--out-dir", "seeded", "--seed-guard" };
    seeded.addArray (lift);
    ASSERT_EQ (run (plain).exitCode, 0);
    const auto result = run (seeded);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // As a host plays it, the long speech loses its lift once the guard's four seconds hold no pause.
    const double hostEarly = airGain ("host/talk.wav.csv", 5.0, 9.0), hostLate = airGain ("host/talk.wav.csv", 9.0, 11.0);
    EXPECT_GT (hostEarly - hostLate, 1.5) << "the fault the seeded guard is for no longer shows: " << hostEarly << " then " << hostLate;
    // Seeded, it keeps it to the end; the pauses before and after stay guarded, the first as the others.
    const double early = airGain ("seeded/talk.wav.csv", 5.0, 9.0), late = airGain ("seeded/talk.wav.csv", 9.0, 11.0);
    EXPECT_GT (early, 6.0);
    EXPECT_NEAR (late, early, 1.5);
    const double firstPause = airGain ("seeded/talk.wav.csv", 0.2, 2.8), laterPause = airGain ("seeded/talk.wav.csv", 11.5, 13.8);
    EXPECT_LT (firstPause, 1.0) << levels ("seeded/talk.wav.csv", 0.2, 2.8);
    EXPECT_LT (laterPause, 1.0) << levels ("seeded/talk.wav.csv", 11.5, 13.8);
    EXPECT_NEAR (firstPause, laterPause, 1.0);
    EXPECT_GT (airGain ("host/talk.wav.csv", 0.2, 2.8), firstPause + 1.0) << "a host's guard has not found the floor in the first pause";

    // Learn, which reads the whole file anyway, seeds the guard too: its first pause is guarded
    // like its later ones (Air set after it, as the readout shows the air shelf's gain).
    const auto learned = run ({ "talk.wav", "--out-dir", "learned", "--learn", "--set", "air=100", "--readout" });
    ASSERT_EQ (learned.exitCode, 0) << learned.output;
    const double learnedFirst = airGain ("learned/talk.wav.csv", 0.2, 2.8), learnedLater = airGain ("learned/talk.wav.csv", 11.5, 13.8);
    EXPECT_GT (airGain ("learned/talk.wav.csv", 5.0, 9.0), 6.0) << learned.output;
    EXPECT_LT (learnedFirst, 1.0) << levels ("learned/talk.wav.csv", 0.2, 2.8);
    EXPECT_NEAR (learnedFirst, learnedLater, 1.0);
    // The very floor --seed-guard reads (Learn's pass follows the level for both): with every
    // setting Learn would choose given, the same readout.
    auto given = juce::StringArray { "talk.wav", "--out-dir", "learnedGiven", "--learn", "--set", "silk=40" };
    given.addArray (lift);
    auto seededGiven = juce::StringArray { "talk.wav", "--out-dir", "seededGiven", "--seed-guard", "--set", "silk=40" };
    seededGiven.addArray (lift);
    ASSERT_EQ (run (given).exitCode, 0);
    ASSERT_EQ (run (seededGiven).exitCode, 0);
    EXPECT_EQ (file ("learnedGiven/talk.wav.csv").loadFileAsString(), file ("seededGiven/talk.wav.csv").loadFileAsString());
}
