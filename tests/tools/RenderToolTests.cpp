// Runs the built ziv-olma-render on real files, as a user would.
#include "processor/OlmaProcessor.h"
#include "support/AudioDifference.h"
#include "support/ParameterSnapshot.h"
#include "support/ProcessorRender.h"
#include "support/ShortTermLoudness.h"
#include "support/TempDocuments.h"

#include "DemoVoice.h"
#include "engine/Signals.h"
#include "support/TestVoice.h"
#include "support/HighShelf.h"
#include "engine/VoiceBalance.h"
#include "BalancePlot.h"
#include "LearnFile.h"
#include "ReadoutPlot.h"
#include "AutoPlot.h"
#include "common/ProductInfo.h"
#include "support/FrameworkCompat.h"
#include "support/LibraryEncoded.h"


#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// The fixture behind these tests. A test writes its inputs into the documents folder, launches the
// built renderer on them, and decodes what it wrote. Where exact audio matters, the same input
// also goes through OlmaProcessor in this process, so one comparison covers argument parsing,
// preset loading, block handling and file writing together. Presets and sets given on the command
// line must therefore be repeated, in the same order, in the setUp function of the expected
// render.
struct RenderTool : TempDocuments
{
    // The output holds standard output and standard error together, so an empty text means that
    // neither was written to.
    struct Result
    {
        int exitCode;
        juce::String output;
    };

    Result run (juce::StringArray args)
    {
        // The list is taken by value, so putting the program's path in front leaves the caller's
        // arguments as they were, ready for failure messages.
        args.insert (0, OLMA_RENDER_PATH);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        // The pipe is drained before waiting: a child that fills it would block on its next write
        // and never exit. The exit code comes last, since it means something only once the process
        // has ended.
        const auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), text };
    }

    juce::File file (const juce::String& name) const { return documents.getChildFile (name); }

    // Writes `channels` of noisy tones as 16-bit WAV, or as 24-bit FLAC / AIFF by extension.
    juce::File writeInput (const juce::String& name, int channels, double rate, int length)
    {
        const auto f = file (name);
        juce::AudioBuffer<float> buffer (channels, length);
        for (int ch = 0; ch < channels; ++ch)
        {
            // Channels differ in pitch (220 Hz, 440 Hz and so on) and in noise seed, so that
            // swapped or merged channels show up in a sample comparison.
            const auto tone = signals::sine (220.0 * (ch + 1), rate, length, 0.4f);
            const auto hiss = signals::noise (length, 0.1f, (uint32_t) ch + 1);
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, tone[(size_t) i] + hiss[(size_t) i]);
        }
        EXPECT_TRUE (writtenByLibrary (f, buffer, rate, name.endsWith (".wav") ? 16 : 24)) << name;
        return f;
    }

    static juce::AudioBuffer<float> readAudio (const juce::File& f, double* rate = nullptr)
    {
        // A file that cannot be opened gives a buffer with no channels and no samples and leaves
        // the caller's rate untouched, so tests check the sizes before they look at samples.
        const auto reader = LibraryReader::open (f);
        if (reader == nullptr)
            return {};
        if (rate != nullptr)
            *rate = reader->sampleRate;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    // What the processor gives for `input` in blocks, with the settings applied first.
    static juce::AudioBuffer<float> expectedRender (juce::AudioBuffer<float> input, double rate, int block,
                                                    const std::function<void (OlmaProcessor&)>& setUp)
    {
        // The block size has to be the one the tool ran with: the tests pass 333 or whatever
        // --block said, and 512 where the option was left out.
        return processorRender (std::move (input), rate, block, setUp);
    }

};
} // namespace

// Compares a render bit for bit with the processor's own output. 30000 samples in blocks of 333
// make 90 full blocks and one of 30, so the short last block is covered too, and the output must
// still be exactly as long as the input.
TEST_F (RenderTool, RendersLikeAHostWithPresetAndSets)
{
    const auto input = writeInput ("in.wav", 2, 44100, 30000);
    const auto result = run ({ input.getFullPathName(), file ("out.wav").getFullPathName(), "--preset", "Pop Shine",
                               "--set", "trim=-3.5", "--set", "clean=0", "--block", "333" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0;
    const auto rendered = readAudio (file ("out.wav"), &rate);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), 30000);
    // Follows the tool's order: the preset first, then the sets, or the preset would overwrite
    // them. The trim goes through the parameter's own range because hosts speak in values from 0
    // to 1; the 0 for clean is already the bottom of that range.
    const auto expected = expectedRender (readAudio (input), 44100, 333, [] (OlmaProcessor& p)
    {
        p.setCurrentProgram (1);
        auto* trim = p.parameters.getParameter ("trim");
        trim->setValueNotifyingHost (trim->convertTo0to1 (-3.5f));
        p.parameters.getParameter ("clean")->setValueNotifyingHost (0.0f);
    });
    EXPECT_EQ (largestDifference (rendered, expected), 0.0f);  // 32-bit float: exact
}

TEST_F (RenderTool, WritesEveryOutputFormatFromEveryInputFormat)
{
    // The tolerance follows the output's sample format. A 24-bit step is 2^-23, about 1.2e-7, so
    // the FLAC case is allowed a little over one step, while the others have to match exactly.
    const struct { const char* in; int channels; double rate; const char* out; float tolerance; } cases[] = {
        { "mono.wav", 1, 48000, "mono-out.aiff", 0.0f },
        { "stereo.flac", 2, 96000, "stereo-out.flac", 2e-7f },  // 24-bit output
        { "stereo.aiff", 2, 22050, "stereo-out.aif", 0.0f },
        { "mono.flac", 1, 32000, "mono-out.wav", 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto input = writeInput (c.in, c.channels, c.rate, 12345);
        const auto result = run ({ input.getFullPathName(), file (c.out).getFullPathName(), "--preset", "Wide Air" });
        ASSERT_EQ (result.exitCode, 0) << c.in << ": " << result.output;
        double rate = 0;
        const auto rendered = readAudio (file (c.out), &rate);
        EXPECT_EQ (rate, c.rate) << c.out;
        ASSERT_EQ (rendered.getNumChannels(), c.channels) << c.out;
        ASSERT_EQ (rendered.getNumSamples(), 12345) << c.out;
        // Index 7 has to be the preset the command line calls "Wide Air", as index 1 is "Pop
        // Shine" above. If the factory list is reordered, these numbers must follow it.
        const auto expected = expectedRender (readAudio (input), c.rate, 512, [] (OlmaProcessor& p) { p.setCurrentProgram (7); });
        EXPECT_LE (largestDifference (rendered, expected), c.tolerance) << c.out;
    }
}

TEST_F (RenderTool, ReadoutHasOneLinePerBlock)
{
    const auto input = writeInput ("in.wav", 2, 48000, 10000);
    const auto csv = file ("readout.csv");
    ASSERT_EQ (run ({ input.getFullPathName(), file ("o.wav").getFullPathName(), "--block", "1000",
                      "--readout", csv.getFullPathName() }).exitCode, 0);
    juce::StringArray lines;
    lines.addLines (csv.loadFileAsString().trimEnd());
    // One header and 10000 / 1000 = 10 blocks.
    ASSERT_EQ (lines.size(), 11);
    EXPECT_EQ (lines[0], "block,airGainDb,levelDb,guardThresholdDb");

    // The same blocks through the processor in this process give the same figures.
    OlmaProcessor p;
    p.prepareToPlay (48000, 1000);
    auto audio = readAudio (input);
    juce::MidiBuffer midi;
    // The view points into the audio without copying, so each block is processed in place,
    // starting at block * 1000. The readout is taken straight after its block, before the next
    // call replaces the figures.
    for (int block = 0; block < 10; ++block)
    {
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, block * 1000, 1000);
        p.processBlock (view, midi);
        const auto& r = p.getReadout();
        char line[128];
        // Nine significant digits are enough to tell any two floats apart, so equal text here
        // means equal values and not just close ones.
        std::snprintf (line, sizeof (line), "%d,%.9g,%.9g,%.9g", block, (double) r.airGainDb.load(),
                       (double) r.levelDb.load(), (double) r.guardThresholdDb.load());
        EXPECT_EQ (lines[block + 1], line);
    }
}

TEST_F (RenderTool, HelpPrintsUsage)
{
    // Help that was asked for is a success, with exit code 0; a mistaken command line ends with 2.
    const auto result = run ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    EXPECT_TRUE (result.output.startsWith ("usage: ziv-olma-render INPUT OUTPUT"));
    // What a new user looks for: examples, where user presets are found, what happens to an existing output.
    EXPECT_TRUE (result.output.contains ("\nExamples:\n  ziv-olma-render take.wav take-olma.wav --preset \"Pop Shine\"\n"));
    // The tool prints the folder it works out for itself, so this also shows that the child
    // process and this one look for user presets in the same place.
    EXPECT_TRUE (result.output.contains (presetsFolder().getFullPathName()));
    EXPECT_TRUE (result.output.contains ("an existing OUTPUT is replaced"));
    EXPECT_TRUE (result.output.contains ("ziv-olma-render --help | --version\n"));

    // --version answers as every command-line tool does, alone or among other arguments.
    for (const auto& args : { juce::StringArray { "--version" }, juce::StringArray { "in.wav", "out.wav", "--version" } })
    {
        // The second list names files this test never made, so the version has to be answered
        // before the input is opened. The exact comparison also rules out extra text on either
        // stream.
        const auto version = run (args);
        EXPECT_EQ (version.exitCode, 0) << version.output;
        EXPECT_EQ (version.output, juce::String ("ziv-olma-render ") + OLMA_VERSION + "\n");
    }
}

TEST_F (RenderTool, TakesAUserPresetByTheNameTheEditorShows)
{
    const auto input = writeInput ("in.wav", 1, 48000, 6000);
    presetsFolder().createDirectory();
    // The preset names a single parameter, and the expected render sets just that one on a new
    // processor, so what a preset leaves out must stay at its default.
    presetsFolder().getChildFile ("Air Test.zivp").replaceWithText ("<ZIVPRESET product=\"ZIV-OLMA\"><P id=\"air\" v=\"93.5\"/></ZIVPRESET>");
    // The same preset is asked for twice: by its bare name, without folder or extension, and by
    // its full path.
    for (const auto& preset : { juce::String ("Air Test"), presetsFolder().getChildFile ("Air Test.zivp").getFullPathName() })
    {
        const auto out = file ("out.wav");
        // Removed before each run, so that the second pass cannot succeed by comparing the file
        // the first one left.
        out.deleteFile();
        const auto result = run ({ input.getFullPathName(), out.getFullPathName(), "--preset", preset });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto expected = expectedRender (readAudio (input), 48000, 512, [] (OlmaProcessor& p) { setReal (p.parameters, "air", 93.5f); });
        EXPECT_EQ (largestDifference (readAudio (out), expected), 0.0f) << preset;
    }

    // Names it cannot find, and a folder where a file belongs: said plainly, nothing written.
    const struct
    {
        juce::StringArray args;
        const char* says;
    } refused[] = {
        { { input.getFullPathName(), file ("o.wav").getFullPathName(), "--preset", "Air Tset" }, "user presets: \"Air Test\" in " },
        { { input.getFullPathName(), documents.getFullPathName() }, "is a folder: to render into a folder, give it with --out-dir" },
    };
    // A misspelt name has to be answered with the user presets that do exist, and a folder given
    // as OUTPUT with the option that takes one.
    for (const auto& r : refused)
    {
        const auto result = run (r.args);
        EXPECT_EQ (result.exitCode, 2) << result.output;
        EXPECT_TRUE (result.output.contains (r.says)) << result.output;
        EXPECT_FALSE (file ("o.wav").exists());
    }
}

// Runs a list of command lines that must each end with exit code 2, a single line of explanation
// and no output file. The closing count of five is in.wav, five.wav, notaudio.wav, long.flac and
// cut.flac; a new input file here means raising it.
TEST_F (RenderTool, BadInputFailsCleanlyAndWritesNothing)
{
    const auto input = writeInput ("in.wav", 2, 44100, 4000);
    // Three channels, whatever the file's name suggests: more than the stereo the renderer takes.
    const auto surround = writeInput ("five.wav", 3, 44100, 100);
    file ("notaudio.wav").replaceWithText ("hello");
    // An interrupted copy of a FLAC file: its stream ends early.
    juce::MemoryBlock flac;
    writeInput ("long.flac", 1, 44100, 44100).loadFileAsData (flac);
    // Keeping the first third leaves the stream's header in place while most of its frames are
    // gone. The file still looks like FLAC at the start, and the loss shows when the audio is
    // read.
    file ("cut.flac").replaceWithData (flac.getData(), flac.getSize() / 3);
    const auto out = file ("out.wav").getFullPathName();
    const auto in = input.getFullPathName();

    // The cases run from unreadable inputs through the output type, parameter names and values,
    // presets and block sizes to clashing paths. The input is named as its own output twice, once
    // spelled with "./", so the check has to compare the files meant and not the text typed. A
    // readout aimed at the input is refused as well.
    const juce::StringArray cases[] = {
        { file ("missing.wav").getFullPathName(), out },
        { file ("notaudio.wav").getFullPathName(), out },
        { surround.getFullPathName(), out },
        { file ("cut.flac").getFullPathName(), out },
        { in, file ("out.m4a").getFullPathName() },
        { in, out, "--set", "volume=3" },
        { in, out, "--set", "air=loud" },
        { in, out, "--set", "air=100.5" },
        { in, out, "--set", "trim=-13" },
        { in, out, "--set", "air=nan" },
        { in, out, "--set", "air" },
        { in, out, "--preset", "Nope" },
        { in, out, "--preset", file ("notaudio.wav").getFullPathName() },
        { in, out, "--block", "0" },
        { in, out, "--block", "-5" },
        { in, out, "--block", "12.5" },
        { in, out, "--block" },
        { in, in },
        { in, documents.getChildFile ("./in.wav").getFullPathName() },
        { in, file ("no/such/folder/out.wav").getFullPathName() },
        { in, out, "--readout", in },
        { in, out, "--bogus" },
        { in },
    };
    // Kept to prove that the cases which name the input as output or readout never wrote to it.
    const auto original = input.loadFileAsString();
    for (const auto& args : cases)
    {
        const auto result = run (args);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (result.output.startsWith ("ziv-olma-render: ")) << result.output;
        // With the trailing newline trimmed, no other may remain: the message has to fit on one
        // line.
        EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << result.output;
        EXPECT_FALSE (file ("out.wav").exists()) << args.joinIntoString (" ");
    }
    EXPECT_EQ (input.loadFileAsString(), original);
    // Only the inputs are in the folder: no stray temporary files.
    EXPECT_EQ (documents.findChildFiles (juce::File::findFiles, true).size(), 5);
}

TEST_F (RenderTool, FailureLeavesAnExistingOutputAlone)
{
    const auto input = writeInput ("in.wav", 2, 44100, 4000);
    const auto out = file ("out.wav");
    out.replaceWithText ("an earlier render");
    // An air of 200 is out of range, so the run is refused and the earlier file keeps its content.
    // The valid run that follows then replaces it.
    EXPECT_EQ (run ({ input.getFullPathName(), out.getFullPathName(), "--set", "air=200" }).exitCode, 2);
    EXPECT_EQ (out.loadFileAsString(), "an earlier render");
    EXPECT_EQ (run ({ input.getFullPathName(), out.getFullPathName() }).exitCode, 0);
    EXPECT_EQ (readAudio (out).getNumSamples(), 4000);
}

TEST_F (RenderTool, TheTrimIsInForceFromTheFirstSample)
{
    // With mix 0 the output is the input times the trim gain: +12 dB from sample 0, no glide.
    const auto input = writeInput ("in.wav", 2, 48000, 4800);
    // With mix at 0 the expected sample is simply the input times 10^(12/20) = 3.9810717. The 0.4
    // tone alone comes out near 1.6, above full scale, which the float samples of a WAV output
    // carry without clipping.
    const auto result = run ({ input.getFullPathName(), file ("out.wav").getFullPathName(), "--set", "trim=12", "--set", "mix=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto rendered = readAudio (file ("out.wav")), dry = readAudio (input);
    ASSERT_EQ (rendered.getNumSamples(), 4800);
    // The first few samples matter most: a gain gliding up from 1 would still be far from its goal
    // there, while sample 4799, the last one, would look right either way.
    for (int i : { 0, 1, 2, 100, 4799 })
        EXPECT_NEAR (rendered.getSample (0, i), dry.getSample (0, i) * 3.9810717f, 1e-5f) << "sample " << i;
}

TEST_F (RenderTool, ListenAndLevelMatchOnTheDemoVoice)
{
    // 12 s of the demo voice; three presets each rendered as processed, bypassed with Level Match,
    // bypassed without it, and listened to.
    const double rate = 48000;
    auto voice = makeDemoVoice (rate, 12.0, 2);
    const auto input = file ("voice.wav");
    {
        juce::WavAudioFormat wav;
        // The writer lives in its own scope because the file is complete only once the writer is
        // destroyed. Reading it or handing it to the tool earlier could meet an unfinished header.
        auto writer = compat::createWriter (wav, input.createOutputStream(), rate, 2, 32);
        writer->writeFromAudioSampleBuffer (voice, 0, voice.getNumSamples());
    }
    // Read back from the file, so that the comparisons start from the very samples the tool was
    // given.
    const auto dry = readAudio (input);

    const auto shortTerm = [&] (const juce::AudioBuffer<float>& audio, double seconds)
    {
        return shortTermLufs ({ audio.getReadPointer (0), audio.getReadPointer (1) }, (size_t) (seconds * rate), rate);
    };

    for (const juce::String preset : { "Pop Shine", "Wide Air", "Podcast Clarity" })
    {
        // Renders the voice once with the preset, the 4 dB trim and the extra sets, added after
        // them as further --set pairs. It returns the decoded audio, so the four renders below
        // differ in nothing but those sets.
        const auto render = [&] (const juce::String& name, juce::StringArray sets)
        {
            // A trim too, so that the processed output is clearly louder than the input.
            juce::StringArray args { input.getFullPathName(), file (name).getFullPathName(), "--preset", preset, "--set", "trim=4" };
            for (const auto& s : sets)
                args.addArray ({ "--set", s });
            const auto result = run (args);
            EXPECT_EQ (result.exitCode, 0) << result.output;
            return readAudio (file (name));
        };
        const auto processed = render ("processed.wav", {});
        const auto matched = render ("matched.wav", { "bypass=1", "match=1" });
        const auto bypassed = render ("bypassed.wav", { "bypass=1" });
        const auto listened = render ("listen.wav", { "listen=1" });
        ASSERT_EQ (matched.getNumSamples(), dry.getNumSamples());

        // Level Match: bypassed at the processed loudness, inside phrases and just after them.
        double differenceWithout = 0;
        // The three positions are checked one by one for the matched render, while the unmatched
        // one keeps just its largest distance from the processed loudness.
        for (const double at : { 5.0, 8.0, 11.5 })
        {
            EXPECT_NEAR (shortTerm (matched, at), shortTerm (processed, at), 0.5) << preset << " at " << at << " s";
            differenceWithout = std::max (differenceWithout, std::abs (shortTerm (bypassed, at) - shortTerm (processed, at)));
        }
        // The control for the check above: unless bypass alone is more than 3 dB away somewhere,
        // agreement within 0.5 dB would say little about Level Match.
        EXPECT_GT (differenceWithout, 3.0) << preset << ": without Level Match the comparison is not at equal loudness";
        // Without it, Bypass is the input as before (up to the mid/side round trip's last bit).
        EXPECT_LT (largestDifference (bypassed, dry), 1e-7f) << preset;

        // Listen: what the preset adds, so that with the input at the output gain it is the processed output.
        const float gain = juce::Decibels::decibelsToGain (4.0f);
        // The processed output should equal the input times the output gain plus what Listen
        // gives, so worst is the largest remainder of that sum over both channels. The gain is
        // that of the 4 dB trim, about 1.585.
        float worst = 0, loudest = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < dry.getNumSamples(); ++i)
            {
                worst = std::max (worst, std::abs (listened.getSample (ch, i) + dry.getSample (ch, i) * gain - processed.getSample (ch, i)));
                loudest = std::max (loudest, std::abs (listened.getSample (ch, i)));
            }
        EXPECT_LT (worst, 1e-5f) << preset;
        // A preset that added nothing would satisfy the sum with a silent Listen, so something
        // audible is required as well.
        EXPECT_GT (loudest, 0.01f) << preset;
    }
}

// Learn in the renderer: --learn-only proposes without writing audio, --learn renders each input
// with its own proposal (after the preset, before --set), and the report says what it found.
TEST_F (RenderTool, LearnProposesAndRendersEachVoiceToTheTarget)
{
    TestVoice voice;
    voice.slopeDb = 7.5;
    const auto samples = voice.make (10.0);
    const auto input = file ("voice.wav");
    {
        juce::WavAudioFormat wav;
        auto writer = compat::createWriter (wav, std::make_unique<juce::FileOutputStream> (input), 48000.0, 2, 24);
        ASSERT_NE (writer, nullptr);
        // Both pointers lead to the same samples, which makes a stereo file with identical
        // channels.
        const float* channels[] = { samples.data(), samples.data() };
        writer->writeFromFloatArrays (channels, 2, (int) samples.size());
    }

    auto result = run ({ "--learn-only", input.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("--set presence=")) << result.output;
    EXPECT_TRUE (result.output.contains ("target -7.0 dB, -10.0 dB; lifted to the target")) << result.output;
    // The one file is the input itself, so neither audio nor a leftover temporary was added.
    EXPECT_EQ (documents.findChildFiles (juce::File::findFiles, true).size(), 1) << "no audio written";
    const auto bright = run ({ "--learn-only", input.getFullPathName(), "--target", "bright" });
    ASSERT_EQ (bright.exitCode, 0) << bright.output;
    EXPECT_TRUE (bright.output.contains ("target -2.0 dB, -5.0 dB;")) << bright.output;

    // Rendered with what it learned: the output measures at the target.
    const auto output = file ("learned.wav");
    ASSERT_EQ (run ({ input.getFullPathName(), output.getFullPathName(), "--learn" }).exitCode, 0);
    const auto rendered = readAudio (output);
    VoiceBalance balance (48000.0);
    // The left channel is enough, the input's two channels being the same. The measurement builds
    // up over calls to add, so a new VoiceBalance is used for each piece of audio.
    balance.add (rendered.getReadPointer (0), rendered.getNumSamples());
    EXPECT_NEAR (balance.measure().balanceDb, LearnTarget::speech().balanceDb, 1.5);

    // --set still overrides what was learned.
    const auto noAir = file ("no-air.wav");
    ASSERT_EQ (run ({ input.getFullPathName(), noAir.getFullPathName(), "--learn", "--set", "air=0", "--set", "presence=0" }).exitCode, 0);
    // The sets are applied after Learn, so its lift is gone whatever it proposed. The difference
    // is bounded rather than zero because the audio still passes through the processor.
    EXPECT_LT (largestDifference (readAudio (noAir), readAudio (input)), 0.02f) << "no lift left";

    // A target of its own, the report, and the plot.
    ASSERT_EQ (run ({ input.getFullPathName(), "--out-dir", file ("out").getFullPathName(), "--learn", "--target", "-5",
                      "--report", file ("r.jsonl").getFullPathName(), "--plot" }).exitCode, 0);
    // The report holds one JSON object per line; with a single input the whole trimmed text is one
    // object and can be parsed as it stands.
    const auto record = juce::JSON::parse (file ("r.jsonl").loadFileAsString().trim());
    EXPECT_EQ ((double) record["target_balance_db"], -5.0);
    // The two settings are summed because the lift may come from either; what must not happen is
    // that both are zero.
    EXPECT_GT ((double) record["learned_presence"] + (double) record["learned_air"], 0.0);
    EXPECT_NEAR ((double) record["balance_out_db"], -5.0, 1.5);
    EXPECT_LT ((double) record["balance_in_db"], -7.0);

    // Below what the enhancer did, the plot shows the balance: the output's line (the primary
    // accent) lies above the input's (the secondary) over the presence bands, Learn having lifted them.
    const auto picture = juce::ImageFileFormat::loadFrom (file ("out").getChildFile ("voice.wav.png"));
    // The picture is named after the input with .png added, and is as tall as the readout and the
    // balance drawn below it.
    ASSERT_EQ (picture.getHeight(), ReadoutPlot::height + balancePlot::height);
    // Finds the average row of a line by its colour. A pixel counts when its red, green and blue
    // differ from the colour by less than 24 in sum, which lets in slightly blended edges. The
    // scan starts below the readout, so that nothing drawn there is counted, and 20 matches or
    // fewer give -1, so a few stray pixels are not taken for a line.
    const auto meanRowOf = [&] (juce::Colour colour, int x0, int x1)
    {
        double sum = 0;
        int count = 0;
        for (int y = ReadoutPlot::height; y < picture.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (const auto c = picture.getPixelAt (x, y); std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                                                                  + std::abs (c.getBlue() - colour.getBlue()) < 24)
                {
                    sum += y;
                    ++count;
                }
        return count > 20 ? sum / count : -1.0;
    };
    // Columns of bands 6 to 9, the end being exclusive. The multiplication comes first because the
    // division is between integers and would otherwise round the band width down before scaling
    // it.
    const int presenceFrom = balancePlot::width * 6 / VoiceBalance::bandCount, presenceTo = balancePlot::width * 10 / VoiceBalance::bandCount;
    const double in = meanRowOf (juce::Colour (product::secondaryAccent), presenceFrom, presenceTo);
    const double out = meanRowOf (juce::Colour (product::primaryAccent), presenceFrom, presenceTo);
    ASSERT_GT (in, 0.0) << "no input line";
    ASSERT_GT (out, 0.0) << "no output line";
    // Rows count downwards in an image, so the line that lies higher has the smaller mean; it has
    // to be more than 5 pixels higher.
    EXPECT_LT (out, in - 5.0);

    // Bad arguments: a target without learning, a target that is no number.
    EXPECT_EQ (run ({ input.getFullPathName(), output.getFullPathName(), "--target", "-5" }).exitCode, 2);
    EXPECT_EQ (run ({ "--learn-only", input.getFullPathName(), "--target", "loud" }).exitCode, 2);
}

// Puts 4 voices through 3 shelves, with and without hiss: 24 variants, each run twice, once to
// render and once for the report. The balance before rendering and the report's wording decide
// which of three outcomes a variant must meet.
TEST_F (RenderTool, LearnBringsSynthesisedVoicesDarkAndBrightToTheTarget)
{
    // Speech synthesis (espeak-ng, 22.05 kHz: nothing above 11 kHz, so no air band) in four voices,
    // each darkened and brightened with a high shelf at 3 kHz, with and without hiss; rendered with
    // what Learn proposed, every variant that starts below the target ends within 0.5 dB of it (or
    // short of it with the lift at its top, and says so), the variants of one voice within 1 dB of
    // each other, and none rises above the target.
    const char* const voices[] = { "en+m3", "en+f3", "en-us+m1", "de+f2" };
    const char* const text = "The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore, and the shells "
                             "she sells are surely seashells. Peter Piper picked a peck of pickled peppers, and a peck of "
                             "pickled peppers Peter Piper picked.";
    const float target = LearnTarget::speech().balanceDb;
    for (const auto* voiceName : voices)
    {
        const auto spoken = file (juce::String (voiceName) + ".wav");
        juce::ChildProcess espeak;
        // The synthesiser has to be installed on the machine. Because this is an assertion inside
        // the loop, a missing one ends the whole test and not just this voice.
        ASSERT_TRUE (espeak.start (juce::StringArray { "espeak-ng", "-v", voiceName, "-s", "150", "-w", spoken.getFullPathName(), text }))
            << "espeak-ng is missing (scripts/setup.sh installs it)";
        espeak.waitForProcessToFinish (60000);
        double rate = 0;
        const auto speech = readAudio (spoken, &rate);
        // More than 8 s of speech is needed, 176400 samples at 22.05 kHz. If nothing could be
        // read, the rate and the length are both 0, and the strict comparison still fails.
        ASSERT_GT (speech.getNumSamples(), (int) (8 * rate)) << voiceName;

        // Holds the final balance of the variants that reached the target, and starts empty for
        // each voice, since the spread is judged within one voice.
        std::vector<double> endings;
        for (const float shelfDb : { -4.0f, 0.0f, 4.0f })
            for (const bool hiss : { false, true })
            {
                // The shelf, then hiss 45 dB below the speech's peak.
                const std::vector<float> spokenMono (speech.getReadPointer (0), speech.getReadPointer (0) + speech.getNumSamples());
                // The shelf is applied to the untouched speech each time, so that the variants do
                // not build on one another.
                const auto shelved = highShelved (spokenMono, rate, 3000.0, shelfDb);
                juce::AudioBuffer<float> variant (1, speech.getNumSamples());
                const float peak = speech.getMagnitude (0, 0, speech.getNumSamples());
                uint32_t noise = 1;
                for (int i = 0; i < speech.getNumSamples(); ++i)
                {
                    // A small generator that relies on unsigned 32-bit wrap-around. It starts from
                    // 1 for every variant, so the hiss follows the same pattern in all of them and
                    // runs are repeatable.
                    noise = noise * 1664525u + 1013904223u;
                    // The upper 24 bits divided by 2^23 lie from 0 to just under 2, and
                    // subtracting 1 centres them on zero. The factor 0.0056 is about -45 dB.
                    const float n = hiss ? peak * 0.0056f * ((float) (noise >> 8) / 8388608.0f - 1.0f) : 0.0f;
                    // Halving the speech leaves room in the 24-bit file: a 4 dB boost is a factor
                    // of about 1.58, which halved stays near 0.79 of the original peak.
                    variant.setSample (0, i, shelved[(size_t) i] * 0.5f + n);
                }
                const auto name = juce::String (voiceName) + "_" + juce::String ((int) shelfDb) + (hiss ? "_hiss" : "");
                const auto in = file (name + ".wav"), out = file (name + "-learned.wav");
                {
                    juce::WavAudioFormat wav;
                    auto writer = compat::createWriter (wav, std::make_unique<juce::FileOutputStream> (in), rate, 1, 24);
                    ASSERT_NE (writer, nullptr);
                    writer->writeFromAudioSampleBuffer (variant, 0, variant.getNumSamples());
                }
                VoiceBalance before (rate);
                before.add (variant.getReadPointer (0), variant.getNumSamples());
                // Measured on the samples in memory, before the tool sees them, so the starting
                // point does not depend on the renderer.
                const double startDb = before.measure().balanceDb;

                const auto result = run ({ in.getFullPathName(), out.getFullPathName(), "--learn" });
                ASSERT_EQ (result.exitCode, 0) << result.output;
                const auto rendered = readAudio (out);
                VoiceBalance after (rate);
                after.add (rendered.getReadPointer (0), rendered.getNumSamples());
                const double endDb = after.measure().balanceDb;
                const auto said = run ({ "--learn-only", in.getFullPathName() }).output;
                // The first of three outcomes: the voice started below the target and Learn did
                // not call it too dark, so it has to arrive, and its ending joins the comparison
                // between variants.
                if (startDb < target && ! said.contains ("too dark"))
                {
                    EXPECT_NEAR (endDb, target, 0.5) << name << " from " << startDb << ": " << said;
                    endings.push_back (endDb);
                }
                else if (startDb < target)
                {
                    // Learn said the lift ran out, so the result must really be short by more than
                    // the 0.5 dB that counts as arriving, and the report must name the setting or
                    // settings at the top.
                    EXPECT_LT (endDb, target - 0.5) << name << " from " << startDb << ": " << said;
                    EXPECT_TRUE (said.contains ("at its top") || said.contains ("at their top")) << said;
                }
                else
                {
                    EXPECT_NEAR (endDb, startDb, 0.5) << name << ": already bright, little or no lift";
                }
            }
        // With one ending there is no spread to judge, and with none max_element would return the
        // end iterator, which must not be dereferenced.
        if (endings.size() > 1)
            EXPECT_LE (*std::max_element (endings.begin(), endings.end()) - *std::min_element (endings.begin(), endings.end()), 1.0) << voiceName;
    }
}

// Builds a minute of alternating voices and checks --auto four ways: the balance of each turn, the
// settings in the readout, the steepness of the waveform, and the report and plot of a batch.
TEST_F (RenderTool, AutoLearnsEachVoiceOfAConversationAndGlidesBetweenThem)
{
    // Two voices taking turns every 15 s: one bright, above the target; the other darkened by a
    // 6 dB shelf, below it. --auto lifts the dark one's stretches to the target and leaves the
    // bright one's as they were, and its changes glide: no sample steps further than the same
    // voices rendered at the most lift it used.
    const double rate = 48000.0, turn = 15.0;
    TestVoice bright, other;
    bright.slopeDb = 4.0;
    other.slopeDb = 5.0;
    bright.seed = 2;
    other.seed = 5;
    const auto dark = highShelved (other.make (2 * turn), rate, 3000.0, -6.0);
    const auto light = bright.make (2 * turn);
    std::vector<float> talk;
    const auto turnFrames = (size_t) (turn * rate);
    for (int k = 0; k < 4; ++k)
    {
        const auto& voice = k % 2 == 0 ? light : dark;
        // Each voice is 30 s long and speaks twice. k / 2 picks its half: turns 0 and 1 start at 0
        // s, turns 2 and 3 at 15 s, so no voice repeats itself.
        const auto from = (size_t) (k / 2) * turnFrames;
        talk.insert (talk.end(), voice.begin() + (std::ptrdiff_t) from, voice.begin() + (std::ptrdiff_t) (from + turnFrames));
    }
    juce::AudioBuffer<float> input (1, (int) talk.size());
    input.copyFrom (0, 0, talk.data(), (int) talk.size());
    const auto in = file ("talk.wav");
    ASSERT_TRUE (writtenByLibrary (in, input, rate, 32));

    const auto result = run ({ in.getFullPathName(), file ("auto.wav").getFullPathName(), "--auto", "--readout", file ("auto.csv").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto output = readAudio (file ("auto.wav"));
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    const auto balanceOf = [rate, turn] (const juce::AudioBuffer<float>& audio, int turnIndex)
    {
        // A new measurement for every turn, so that one speaker's balance never leaks into the
        // next. Turn k begins at sample k * 720000.
        VoiceBalance balance (rate);
        balance.add (audio.getReadPointer (0, (int) turnIndex * (int) (turn * rate)), (int) (turn * rate));
        return balance.measure().balanceDb;
    };
    const float target = LearnTarget::speech().balanceDb;
    for (int k = 0; k < 4; ++k)
    {
        const float before = balanceOf (input, k), after = balanceOf (output, k);
        if (k % 2 == 0)
        {
            // A precondition rather than a result: were this voice not above the target, leaving
            // it alone would prove nothing. The dark voice is asserted in the same way, at least
            // half a decibel below.
            ASSERT_GT (before, target) << "the bright voice";
            EXPECT_NEAR (after, before, 0.5) << "turn " << k << ": the bright voice stays as it was";
        }
        else
        {
            ASSERT_LT (before, target - 0.5f) << "the dark voice";
            // The allowance is wider than for the bright voice because the turn is measured from
            // its first sample, including the stretch in which the settings are still gliding.
            EXPECT_NEAR (after, target, 1.0) << "turn " << k << ": the dark voice from " << before;
        }
    }

    // The readout gives the settings over time: none in the bright turns' middles, some in the dark ones'.
    const auto lines = juce::StringArray::fromLines (file ("auto.csv").loadFileAsString().trim());
    // With --auto the readout gains three columns after the usual four; the field numbers used
    // below depend on this order.
    ASSERT_EQ (lines[0], "block,airGainDb,levelDb,guardThresholdDb,presence,air,silk");
    const auto settingsAt = [&lines, rate] (double seconds)
    {
        const auto fields = juce::StringArray::fromTokens (lines[1 + (int) (seconds * rate / 512)], ",", "");
        return fields[4].getDoubleValue() + fields[5].getDoubleValue();
    };
    // 7.5, 22.5, 37.5 and 52.5 s are the middles of the four turns, as far as possible from the
    // glides at their edges.
    EXPECT_LT (settingsAt (7.5), 1.0);
    EXPECT_GT (settingsAt (22.5), 10.0);
    EXPECT_LT (settingsAt (37.5), 1.0);
    EXPECT_GT (settingsAt (52.5), 10.0);
    // A single render that succeeds prints nothing, not even a warning; the summary line belongs
    // to the batch further down.
    EXPECT_TRUE (result.output.isEmpty()) << result.output;

    // No click where the settings move: the largest sample-to-sample step is no larger than with
    // the most lift held throughout.
    double most = 0.0;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], ",", "");
        most = std::max (most, fields[4].getDoubleValue() + fields[5].getDoubleValue());
    }
    // The largest step between neighbouring samples. A gain that jumped would add a step of its
    // own on top of the waveform's.
    const auto steepest = [] (const juce::AudioBuffer<float>& audio)
    {
        float largest = 0.0f;
        for (int i = 1; i < audio.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (audio.getSample (0, i) - audio.getSample (0, i - 1)));
        return largest;
    };
    // The reference holds both settings at 100 throughout. The figure in most does not set it; it
    // serves the failure message and the report check below.
    ASSERT_EQ (run ({ in.getFullPathName(), file ("held.wav").getFullPathName(), "--seed-guard", "--set", "presence=100", "--set", "air=100" }).exitCode, 0);
    EXPECT_LE (steepest (output), steepest (readAudio (file ("held.wav"))) * 1.02f) << "most lift used " << most;

    // A batch's report gives the range of settings used, and its plot a lane of them below the readout.
    const auto batch = run ({ in.getFullPathName(), "--out-dir", file ("batch").getFullPathName(), "--auto", "--plot", "--report",
                              file ("report.jsonl").getFullPathName() });
    ASSERT_EQ (batch.exitCode, 0) << batch.output;
    EXPECT_TRUE (batch.output.contains ("; auto presence ")) << batch.output;
    const auto record = juce::JSON::parse (file ("report.jsonl").loadFileAsString().trim());
    // Both minima have to be exactly 0, which the turns of the bright voice provide.
    EXPECT_EQ ((double) record["auto_presence_min"] + (double) record["auto_air_min"], 0.0) << "the bright turns get nothing";
    // The report keeps a maximum for each setting, while most is the largest sum within one block.
    // The two agree when presence and air peak at about the same time; the 0.5 covers a small
    // difference.
    EXPECT_NEAR ((double) record["auto_presence_max"] + (double) record["auto_air_max"], most, 0.5);
    EXPECT_GT ((int) record["auto_stretches"], 10);
    const auto plot = juce::ImageFileFormat::loadFrom (file ("batch/talk.wav.png"));
    // With --auto the lane of settings takes the place below the readout, and its height is added
    // to the picture's.
    EXPECT_EQ (plot.getHeight(), ReadoutPlot::height + autoPlot::height);
}
