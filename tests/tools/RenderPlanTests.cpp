// The renderer's decisions, called as a library: the loudness gain, the bitrate an output keeps,
// the options that ask for them, and the format table.
#include "FormatTable.h"
#include "LoudnessTarget.h"
#include "OutputFormat.h"
#include "RenderOptions.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the decisions made before any audio is rendered by calling the functions in-process with
// literal inputs and comparing what they return with worked figures. A loudness target is looked
// up by name and handed to the gain calculation; argument lists go through the parser, whose
// result carries the chosen targets in nested settings; output formats are found by name or
// extension and held against the table that describes them. A lookup or parse that fails gives an
// empty optional, so a value is asserted present before it is read through. The tests share no
// state and can run in any order.
TEST (RenderPlan, TheLoudnessGainReachesTheTargetOrStopsAtTheCeiling)
{
    const auto podcast = *LoudnessTarget::fromName ("podcast");
    const struct
    {
        int channels;
        double lufs, truePeak;
        double gain;
        bool held;
    } cases[] = {
        { 2, -30.0, -20.0, 14.0, false },   // quiet: lifted to -16
        { 1, -30.0, -20.0, 11.0, false },   // mono: to -19
        { 2, -10.0, 0.5, -6.0, false },     // loud: brought down, its peak with it
        { 2, -20.0, -3.0, 2.0, true },      // +4 dB would put its peak at +1 dBTP: held at -1
        { 2, -16.0, -0.5, -0.5, true },     // on target, but its peak above the ceiling
    };
    // The gain is the smaller of target minus loudness and ceiling minus peak. Row three wants -16
    // - -10 = -6 dB and the ceiling would allow -1 - 0.5 = -1.5, so the target decides and nothing
    // is held. Row four wants +4 but is allowed -1 - -3 = +2, so it is held.
    for (const auto& c : cases)
    {
        const auto g = loudnessGainFor (podcast, c.channels, c.lufs, c.truePeak);
        EXPECT_NEAR (g.gainDb, c.gain, 1e-9) << c.lufs << " LUFS, " << c.truePeak << " dBTP";
        EXPECT_EQ (g.heldByCeiling, c.held) << c.lufs;
        EXPECT_NEAR (g.resultLufs, c.lufs + c.gain, 1e-9);
        EXPECT_LE (c.truePeak + g.gainDb, podcast.ceilingDbtp + 1e-9);
    }
    // Silence measures as minus infinity, and target minus that would be an infinite gain. The
    // result is flagged instead, with a gain of exactly 0.
    const auto silent = loudnessGainFor (podcast, 2, -HUGE_VAL, -HUGE_VAL);
    EXPECT_TRUE (silent.silent);
    EXPECT_EQ (silent.gainDb, 0.0);
    EXPECT_EQ (silent.describe(), "silence: no gain");
    EXPECT_EQ (loudnessGainFor (podcast, 2, -20.0, -3.0).describe(), "-18.0 LUFS: held by the -1.0 dBTP ceiling (gain +2.0 dB)");

    // Unlike podcast, these give mono and stereo the same figure. A bare number in the accepted
    // range is itself the target.
    for (const auto& [name, stereo, mono] : { std::tuple { "broadcast", -23.0, -23.0 }, std::tuple { "streaming", -14.0, -14.0 },
                                              std::tuple { "-18.5", -18.5, -18.5 } })
    {
        const auto t = LoudnessTarget::fromName (name);
        ASSERT_TRUE (t.has_value()) << name;
        EXPECT_EQ (t->lufsFor (2), stereo);
        EXPECT_EQ (t->lufsFor (1), mono);
    }
    // The whole text has to be a known name or a number in range: a trailing unit is refused, and
    // so is "nan", which a number parser may accept.
    for (const char* refused : { "loud", "", "1", "-71", "nan", "-16 LUFS" })
        EXPECT_FALSE (LoudnessTarget::fromName (refused).has_value()) << refused;
}

TEST (RenderPlan, AKeptBitrateIsOneTheEncoderOffersAndTheLengthHeaderFits)
{
    using C = OutputFormat::Container;
    const OutputFormat mp3 { C::mp3, 16, false }, opus { C::opus, 16, false };
    const struct
    {
        const OutputFormat& format;
        int kbps;
        double rate;
        int channels, kept;
    } cases[] = {
        { mp3, 64, 48000, 1, 64 },   { mp3, 100, 44100, 2, 96 },  { mp3, 500, 48000, 2, 320 },
        { mp3, 33, 48000, 1, 64 },   // a 32 kbps frame at 48 kHz cannot hold the encoder's length header
        { mp3, 33, 44100, 1, 56 },   { mp3, 150, 22050, 1, 144 }, { mp3, 10, 8000, 1, 24 },
        { opus, 40, 48000, 1, 40 },  { opus, 5, 48000, 2, 12 },   { opus, 600, 48000, 2, 512 },
    };
    // The result is the nearest rate on offer, clamped at the ends: 100 becomes 96, 500 becomes
    // 320, and Opus at 5 becomes 12. The MP3 floor moves with the sample rate because an MPEG-1
    // Layer III frame is 1152 samples long: 56 kbps fills 168 bytes at 48 kHz but about 182 at
    // 44.1 kHz, so 33 kbps mono ends at 64 in one and 56 in the other.
    for (const auto& c : cases)
        EXPECT_EQ (c.format.nearestOfferedBitrate (c.kbps, c.rate, c.channels), c.kept)
            << c.format.describe() << " " << c.kbps << " kbps at " << c.rate << " Hz, " << c.channels << " channels";
}

TEST (RenderPlan, LoudnessAndMetadataOptions)
{
    juce::String error;
    // The ceiling is given before the target it belongs to, so option order must not matter. With
    // --out-dir the settings sit under batch; with an input and output pair they sit directly in
    // the options.
    auto options = parseRenderOptions ({ "in", "--out-dir", "out", "--true-peak", "-2", "--loudness", "podcast", "--metadata", "strip" }, error);
    ASSERT_TRUE (options.has_value()) << error;
    ASSERT_TRUE (options->batch->settings.loudness.has_value());
    EXPECT_EQ (options->batch->settings.loudness->ceilingDbtp, -2.0);
    EXPECT_EQ (options->batch->settings.loudness->lufsFor (1), -19.0);
    EXPECT_FALSE (options->batch->settings.keepMetadata);

    options = parseRenderOptions ({ "in.wav", "out.wav" }, error);
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_TRUE (options->settings.keepMetadata);
    EXPECT_FALSE (options->settings.autoLearn.has_value());

    // --auto takes Learn's target, and is the only Learn of its render.
    options = parseRenderOptions ({ "in.wav", "out.wav", "--auto", "--target", "bright" }, error);
    ASSERT_TRUE (options.has_value()) << error;
    ASSERT_TRUE (options->settings.autoLearn.has_value());
    EXPECT_TRUE (*options->settings.autoLearn == LearnTarget::bright());
    EXPECT_FALSE (options->settings.learn.has_value());
    EXPECT_FALSE (options->settings.loudness.has_value());

    // Refused in turn: a ceiling with no loudness target, a ceiling above 0 dBTP, an unknown
    // metadata word, and --auto together with either other form of Learn.
    for (const auto& args : { juce::StringArray { "in.wav", "out.wav", "--true-peak", "-1" },
                              juce::StringArray { "in.wav", "out.wav", "--loudness", "-16", "--true-peak", "0.5" },
                              juce::StringArray { "in.wav", "out.wav", "--metadata", "drop" },
                              juce::StringArray { "in.wav", "out.wav", "--auto", "--learn" },
                              juce::StringArray { "--learn-only", "in.wav", "--auto" } })
    {
        EXPECT_FALSE (parseRenderOptions (args, error).has_value()) << args.joinIntoString (" ");
        EXPECT_TRUE (error.isNotEmpty());
    }
}

// The format table is where every name, extension and limit comes from: each --format name and
// each extension reaches its own row, each row's codes are ones the linked audio library writes,
// and a rate a codec does not take is refused with the rates it does.
TEST (RenderPlan, EveryFormatIsNamedOnceAndWrittenAsTheTableSays)
{
    // Collected in table order, both to catch a repeated name and to be joined at the end, where
    // OutputFormat::names() must list them in that same order.
    juce::StringArray names;
    for (const auto& row : formatTable())
    {
        for (const auto& depth : row.named)
            if (depth.name != nullptr)
            {
                EXPECT_FALSE (names.contains (depth.name)) << depth.name;
                names.add (depth.name);
                const auto format = OutputFormat::fromName (depth.name);
                ASSERT_TRUE (format.has_value()) << depth.name;
                EXPECT_EQ (format->container, row.container) << depth.name;
                EXPECT_EQ (format->bits, depth.bits) << depth.name;
            }
        for (auto* ext : row.inputExtensions)
            if (ext != nullptr)
            {
                EXPECT_TRUE (OutputFormat::inputPattern().contains (juce::String ("*") + ext)) << ext;
                // The extension is upper-cased so that the lookup has to ignore case. The path is
                // just text to it here; no such file is made.
                EXPECT_EQ (OutputFormat::containerOf (juce::File ("/x/take" + juce::String (ext).toUpperCase())), row.container) << ext;
            }
        const auto written = OutputFormat::forExtension (row.outputExtensions[0]);
        ASSERT_TRUE (written.has_value()) << row.shownName;
        EXPECT_EQ (written->family(), row.family);
        EXPECT_FALSE (written->lackedCodec().has_value()) << row.shownName;
        // A zero in the first slot marks a row without a list of rates. For the others 96 kHz must
        // be refused and 48 kHz accepted, so a new row whose list breaks either needs another
        // probe.
        if (row.rates[0] != 0)
        {
            const auto refusal = written->refusal (1000, 2, 96000.0);
            ASSERT_TRUE (refusal.has_value()) << row.shownName;
            EXPECT_TRUE (refusal->startsWith (juce::String (row.shownName) + " takes " + row.ratesText() + ", not 96 kHz")) << *refusal;
            EXPECT_FALSE (written->refusal (1000, 2, 48000.0).has_value()) << row.shownName;
        }
    }
    EXPECT_EQ (OutputFormat::names(), names.joinIntoString ("|"));
    EXPECT_FALSE (OutputFormat::fromName ("aiff24").has_value());
    EXPECT_EQ (formatRow (AudioFileCheck::Family::none), nullptr);
}
