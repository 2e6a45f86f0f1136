/*
 * Turns the command line into a RenderOptions, or into one sentence saying why it was refused, and
 * builds the help text. Arguments are walked once from left to right: those without a leading "--"
 * are gathered as paths, the others are looked up in a table whose entries write into a shared
 * Parsing. What depends on two options together is settled after the walk, so their order on the
 * command line does not matter there. The result then takes one of three shapes: inputs to learn
 * from, a batch, or one input with one output. Nothing is rendered or opened here, and parameter
 * names pass through unchecked.
 */
#include "RenderOptions.h"

#include "FormatTable.h"
#include "LoudnessTarget.h"
#include "SndfileAudio.h"

#include "BatchReport.h"

#include "common/DocumentsFolder.h"
#include "common/Numbers.h"
#include "presets/PresetManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// A whole-string decimal number; nothing for text, trailing garbage, NaN or infinity.
std::optional<double> parseNumber (const juce::String& text)
{
    // Both number forms of the command line come through here, so --set, --true-peak and the
    // whole-number options refuse the same malformed text.
    return numbers::parseDecimal (text.toStdString());
}

// A whole number from 1 to `maximum`; nothing for anything else.
std::optional<int> parseCount (const juce::String& text, int maximum)
{
    // Read as a decimal first, so "8.0" counts as 8 while "8.5" is refused for differing from its
    // floor.
    const auto number = parseNumber (text);
    // The range is tested on the double, before the cast: a value such as 1e12 is refused here and
    // never reaches a conversion to int that could not hold it.
    if (! number || *number != std::floor (*number) || *number < 1 || *number > maximum)
        return std::nullopt;
    return (int) *number;
}

// A relative path is taken from the working directory; an absolute one comes back as itself, since
// getChildFile lets it replace the folder.
juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
// One entry of the help: its name, and its text wrapped beside it.
juce::String helpEntry (const juce::String& name, const juce::String& text)
{
    // Texts start at column 21 and lines end by column 100. These must agree with the hand-set
    // entries in renderUsage, which are spaced to the same indent.
    constexpr int indent = 21, width = 100;
    juce::String out = "  " + name.paddedRight (' ', indent - 2);
    // Two leading spaces and a name of up to 18 characters leave at least one space before column
    // 21. A longer name gets a line to itself and its text starts on the next.
    if (name.length() > indent - 3)
        out = "  " + name + "\n" + juce::String::repeatedString (" ", indent);
    int column = indent;
    bool first = true;
    // Split at spaces alone with no quote characters, so quotation marks in a text stay ordinary
    // letters of their word.
    for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
    {
        // The 1 is the space that would go before the word. At column 95 a word of 4 letters ends
        // exactly at 100 and stays; one of 5 would reach 101 and wraps. The first word of a line
        // is exempt, so a word wider than the line is still printed rather than wrapped forever.
        if (! first && column + 1 + word.length() > width)
        {
            out << "\n" << juce::String::repeatedString (" ", indent);
            column = indent;
            first = true;
        }
        if (! first)
        {
            out << " ";
            ++column;
        }
        out << word;
        column += word.length();
        first = false;
    }
    return out + "\n";
}

// From the format table: ".wav (WAV 32-bit float), …", "Opus: 8, …, 48 kHz; MP3: …" and
// "WAV: RIFF INFO, …; FLAC: …".
juce::String oneFileFormats()
{
    juce::StringArray parts;
    for (const auto& row : formatTable())
    {
        // Dereferenced without a test: the first output extension of each table row must be one
        // that forExtension knows. A new row has to keep to that, or building the help breaks.
        const auto format = *OutputFormat::forExtension (row.outputExtensions[0]);
        parts.add (juce::String (row.outputExtensions[0]) + " (" + format.describe() + (format.isFloat ? ")" : ", TPDF-dithered)"));
    }
    // The last part is joined with "or" instead of a comma, which takes at least two rows to read
    // well: "A, B or C".
    return parts.joinIntoString (", ", 0, parts.size() - 1) + " or " + parts[parts.size() - 1];
}

juce::String formatRates()
{
    // A row whose first rate is 0 has no list of rates to show and is left out, so the text names
    // just the formats that are tied to certain rates.
    juce::StringArray parts;
    for (const auto& row : formatTable())
        if (row.rates[0] != 0)
            parts.add (juce::String (row.shownName) + ": " + row.ratesText());
    return parts.joinIntoString ("; ");
}

juce::String formatMetadata()
{
    juce::StringArray parts;
    for (const auto& row : formatTable())
        parts.add (juce::String (row.shownName) + ": " + row.metadata);
    return parts.joinIntoString ("; ");
}
} // namespace

// Assembled at each call rather than kept as a constant, because parts of it depend on the format
// table, on the codecs this build has and on where this user's presets folder lies. The codec line
// appears when some codec is missing. Options are described here by hand, apart from optionTable:
// a new option needs an entry in both, or it works without being listed or is listed and refused.
juce::String renderUsage()
{
    return "usage: ziv-olma-render INPUT OUTPUT [--preset NAME|FILE.zivp] [--set id=value]... [--block N] [--readout FILE.csv]\n"
           "                       [--bitrate KBPS] [--learn|--auto [--target speech|bright|DB]] [--metadata keep|strip]\n"
           "                       [--loudness podcast|broadcast|streaming|LUFS [--true-peak DBTP]] [--seed-guard]\n"
           "       ziv-olma-render --learn-only INPUT... [--target speech|bright|DB] [--preset NAME|FILE.zivp] [--set id=value]...\n"
           "       ziv-olma-render INPUT... --out-dir DIR [--recursive] [--suffix TEXT] [--overwrite]\n"
           "                       [--format " + OutputFormat::names() + "] [--jobs N] [--readout] [--plot]\n"
           "                       [--report FILE.jsonl|FILE.csv] [--shard K/N]\n"
           "                       [--preset NAME|FILE.zivp] [--set id=value]... [--block N] [--bitrate KBPS]\n"
           "                       [--learn|--auto [--target speech|bright|DB]] [--metadata keep|strip]\n"
           "                       [--loudness podcast|broadcast|streaming|LUFS [--true-peak DBTP]] [--seed-guard]\n"
           "       ziv-olma-render --help | --version\n"
           "\n"
           "Runs audio files through ZIV-OLMA block by block, as a host would.\n"
           "  INPUT              WAV (also RF64 and 64-bit float), W64, AIFF, FLAC, Ogg Vorbis, Opus or MP3,\n"
           "                     mono or stereo\n"
           + helpEntry ("OUTPUT", "written by its name: " + oneFileFormats() + "; same rate and channels ("
                                  + formatRates() + "); an existing OUTPUT is replaced (the batch form skips existing outputs unless --overwrite)")
           + (sndfileAudio::missingCodecs().isEmpty() ? juce::String() : "  This build: " + sndfileAudio::whatThisBuildTakes() + "\n") +
           "  --preset NAME      a factory preset (\"Pop Shine\"), a user preset by its name as the editor\n"
           "                     shows it (\"Air Test\", from " + PresetManager::presetsFolderUnder (documentsFolder()).getFullPathName() + ")\n"
           "                     or a preset file (FILE.zivp)\n"
           "  --set id=value     a parameter in its units, after the preset: presence, air, silk, mix (0..100),\n"
           "                     trim (-12..12 dB), clean, stereo, bypass, listen (only what the\n"
           "                     enhancement adds), match (bypass at the processed loudness) (0 or 1)\n"
           "  --learn            each input's own Presence, Air and Silk first: its voice measured (the\n"
           "                     third-octave balance of 4-8 kHz and 10-16 kHz against 1-2 kHz, where it\n"
           "                     sounds) and lifted to the target, settled by rendering it until it lands\n"
           "                     within 0.25 dB or the lift is at its top; set after --preset, and --set\n"
           "                     values override it (Learn learns with them)\n"
           "  --target T         speech (the default: long-term average speech, 4-8 kHz 7 dB and 10-16 kHz\n"
           "                     10 dB below 1-2 kHz), bright (a present voice: 2 dB and 5 dB below) or a\n"
           "                     balance in dB (-5: 4-8 kHz 5 dB below)\n"
           + helpEntry ("--auto", "Learn that keeps listening through each input, for conversations, a guest who turns away, a "
                                  "change of microphone: the voice learned in overlapping stretches of 8 s, each lifted to the target, "
                                  "the settings gliding from one stretch to the next as automation would (the engine smooths every "
                                  "change: no step, no click); the guard takes its floor from the file. The report gives the range "
                                  "of settings used, --readout and --plot show them over time")
           + "  --learn-only       writes no audio: a line per input with what Learn proposes, as --set\n"
           "                     arguments, and the balance found\n"
           "  --block N          host block size (default 512)\n"
           "  --bitrate KBPS     MP3 (constant, default 192) and Opus (default 64 a channel) outputs; without it\n"
           "                     an output of its input's own codec keeps the input's bitrate (the nearest the\n"
           "                     encoder offers); decoded, they are as long as their input\n"
           "  --loudness L       delivers every output at a loudness (EBU R128 integrated): podcast (-16 LUFS\n"
           "                     stereo, -19 mono), broadcast (-23), streaming (-14) or LUFS: after the\n"
           "                     enhancement one gain for the whole file, stopped where the true peak would\n"
           "                     pass the ceiling (the output then stays below the target, and says so). No\n"
           "                     limiter, no dynamics: the sound is the enhancement's, only louder or quieter.\n"
           "                     MP3, Ogg and Opus outputs are held to the ceiling as decoded\n"
           "  --true-peak DBTP   the ceiling for --loudness (default -1 dBTP)\n"
           "  --seed-guard       the noise-floor guard takes its floor from the file itself: around each point,\n"
           "                     the quietest half second within 30 s, read before the render. The first\n"
           "                     pause is guarded like every other, and long speech keeps its lift. --learn\n"
           "                     does this too. Without either, the guard listens as it does in a host (the\n"
           "                     output is what a host plays)\n"
           + helpEntry ("--metadata M", "keep (the default): what the input holds besides its audio comes through ("
                                        + formatMetadata() + "); bext keeps its time reference and gets one line of coding history "
                                        "for this render, cue points keep their positions; tags of the audio's loudness (ReplayGain, R128, "
                                        "bext's) are dropped as stale; across formats what both hold is carried and the rest named in "
                                        "the report. strip: bare audio")
           + 
           "  --readout FILE     writes block,airGainDb,levelDb,guardThresholdDb per block\n"
           "\n"
           "Batch: every INPUT file, and every audio file of those kinds in an INPUT folder, into DIR.\n"
           "  --out-dir DIR      where the outputs go; an output keeps its input's name, format, rate,\n"
           "                     channels and bit depth (integer outputs get TPDF dither; clips are counted;\n"
           "                     W64 and RF64 inputs come out as WAV)\n"
           "  --recursive        walks folders, keeping their tree under DIR\n"
           "  --suffix TEXT      added to every output's name\n"
           "  --overwrite        replaces existing outputs (otherwise they are reported and skipped)\n"
           "  --format F         writes every output as F instead\n"
           "  --jobs N           files rendered at once (default: the number of cores)\n"
           "  --readout          a CSV of the readout beside every output (NAME.csv)\n"
           "  --plot             a PNG of air gain, level and hiss limit over time beside every output (NAME.png)\n"
           "  --report FILE      a record per input as it finishes, JSON Lines (.jsonl) or CSV (.csv): output,\n"
           "                     status and reason, duration, rate, channels, sample peaks in and out (dBFS),\n"
           "                     clipped samples (all; those at full scale in the input; those the render\n"
           "                     added), loudness in and out (EBU R128, LUFS), true peak out (dBTP),\n"
           "                     air gain applied (mean, max dB); with --learn, what it set and the balance\n"
           "                     (with --auto, the range of settings it used)\n"
           "                     in and out against the target; what became of the metadata; an existing\n"
           "                     report is added to\n"
           "  --shard K/N        renders only share K of N (1 <= K <= N), chosen by a stable hash of each\n"
           "                     output's path under DIR: N machines or array jobs split a library\n"
           "                     with no coordination (as with Slurm: --shard $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT)\n"
           "Exit status: 0 when every file succeeded, 1 when any failed, 2 for bad arguments; when stopped,\n"
           "130 (Ctrl-C, SIGINT), 143 (SIGTERM) or 129 (SIGHUP), with no partial file left.\n"
           "\n"
           "Examples:\n"
           "  ziv-olma-render take.wav take-olma.wav --preset \"Pop Shine\"\n"
           "  ziv-olma-render interviews/ --out-dir interviews-olma/ --preset \"Podcast Clarity\"\n"
           "  ziv-olma-render take.wav take-added.wav --preset \"Pop Shine\" --set listen=1   # only what it adds\n"
           "  ziv-olma-render episodes/ --out-dir mastered/ --recursive --report mastered/report.csv\n";
}

namespace
{
// What an option does with its value: nothing on success, else the reason it is refused.
using Error = std::optional<juce::String>;

// What the options write to during the walk. The references point at locals of parseRenderOptions,
// so a Parsing must not outlive that call. The members held by value are choices that cannot be
// applied until the walk is over, because the option they belong with may come later.
struct Parsing
{
    RenderOptions& options;
    BatchOptions& batch;
    // Known before the first option is applied; --readout reads it to choose between its two
    // meanings.
    bool batchForm;
    bool learn = false, autoLearn = false;
    std::optional<LearnTarget> target;
    // Kept apart from the loudness target because --true-peak may come before --loudness, when
    // there is no target yet to hold it.
    std::optional<double> ceiling;  // --true-peak
};

// One row of the table. The walk checks batchOnly and fetches the value before it calls apply, so
// apply judges the value alone; for an option that takes none it gets an empty string.
struct Option
{
    const char* name;
    // valueOutsideBatch is for an option that takes a value in the one-file form and stands alone
    // in the batch form.
    enum class Takes { nothing, value, valueOutsideBatch } takes;
    bool batchOnly;
    std::function<Error (Parsing&, const juce::String& value)> apply;
};

// Every option, in the order the usage lists them.
const std::vector<Option>& optionTable()
{
    using Takes = Option::Takes;
    // Built on the first call and kept for the life of the program, so the iterators and
    // references the walk takes from it stay valid. The lambdas capture nothing: whatever they
    // change goes through the Parsing they are handed.
    static const std::vector<Option> table {
        { "--preset", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              // Given twice, the later preset replaces the earlier. Whether it names a factory
              // preset, a user preset or a file is not decided here.
              p.options.settings.preset = v;
              return std::nullopt;
          } },
        { "--set", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              // Cut at the first "=": "air=40" gives "air" and "40". In "air=4=0" the text is
              // "4=0", which then fails as a number.
              const auto id = v.upToFirstOccurrenceOf ("=", false, false).trim();
              const auto text = v.fromFirstOccurrenceOf ("=", false, false);
              // The "=" has to be looked for separately: without one, upToFirstOccurrenceOf
              // returns the whole string, and "air" alone would pass for an id.
              if (! v.contains ("=") || id.isEmpty())
                  return "--set takes id=value, not '" + v + "'";
              const auto number = parseNumber (text);
              if (! number)
                  return "the value of '" + id + "' is not a number: '" + text + "'";
              // Appended in the order given, with repeats kept: "--set air=10 --set air=20" leaves
              // two entries, and neither the id nor the range is looked at.
              p.options.settings.sets.emplace_back (id, *number);
              return std::nullopt;
          } },
        { "--learn", Takes::nothing, false, [] (Parsing& p, const juce::String&) -> Error { p.learn = true; return std::nullopt; } },
        { "--auto", Takes::nothing, false, [] (Parsing& p, const juce::String&) -> Error { p.autoLearn = true; return std::nullopt; } },
        { "--learn-only", Takes::nothing, false, [] (Parsing& p, const juce::String&) -> Error
          {
              // Sets learn as well, so the checks after the walk treat it as a kind of learning:
              // --target is accepted with it and --auto is not.
              p.learn = true;
              p.options.settings.learnOnly = true;
              return std::nullopt;
          } },
        { "--target", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              // Stored even when the name is unknown, which is harmless because the refusal below
              // ends the parse.
              p.target = learnTargetFromName (v);
              if (! p.target)
                  return "--target takes speech, bright or a balance in dB from -40 to 10, not '" + v + "'";
              return std::nullopt;
          } },
        { "--bitrate", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              // 1024 merely bounds the number; whether an output's encoder offers that bitrate is
              // not asked here.
              const auto kbps = parseCount (v, 1024);
              if (! kbps)
                  return "the bitrate must be a whole number of kbps, not '" + v + "'";
              p.options.settings.bitrateKbps = *kbps;
              return std::nullopt;
          } },
        { "--loudness", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              const auto target = LoudnessTarget::fromName (v);
              if (! target)
                  return "--loudness takes podcast, broadcast, streaming or LUFS from -70 to 0, not '" + v + "'";
              // Replaces the whole target, its ceiling included. That is why a --true-peak value
              // is written in after the walk and not at once, where a later --loudness would undo
              // it.
              p.options.settings.loudness = target;
              return std::nullopt;
          } },
        { "--true-peak", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              const auto dbtp = parseNumber (v);
              // Both ends are allowed, and the message prints the same constants the test uses, so
              // the two cannot drift apart.
              if (! dbtp || *dbtp < LoudnessTarget::lowestCeiling || *dbtp > LoudnessTarget::highestCeiling)
                  return "--true-peak takes a ceiling in dBTP from " + juce::String (LoudnessTarget::lowestCeiling) + " to "
                         + juce::String (LoudnessTarget::highestCeiling) + ", not '" + v + "'";
              p.ceiling = *dbtp;
              return std::nullopt;
          } },
        { "--seed-guard", Takes::nothing, false, [] (Parsing& p, const juce::String&) -> Error
          {
              p.options.settings.seedGuard = true;
              return std::nullopt;
          } },
        { "--metadata", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              // Compared exactly, so "Keep" is refused.
              if (v != "keep" && v != "strip")
                  return "--metadata takes keep or strip, not '" + v + "'";
              p.options.settings.keepMetadata = v == "keep";
              return std::nullopt;
          } },
        { "--block", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              const auto count = parseCount (v, maxRenderBlockSize);
              if (! count)
                  return "the block size must be a whole number from 1 to " + juce::String (maxRenderBlockSize) + ", not '" + v + "'";
              p.options.settings.blockSize = *count;
              return std::nullopt;
          } },
        // A file in the one-file form; in the batch form, a CSV beside every output.
        { "--readout", Takes::valueOutsideBatch, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              // In the batch form no value was fetched and v is empty. A file name written after
              // --readout there is not its value: the walk meets it next and takes it for another
              // INPUT.
              if (p.batchForm)
                  p.batch.readout = true;
              else
                  p.options.readout = resolve (v);
              return std::nullopt;
          } },
        { "--out-dir", Takes::value, false, [] (Parsing& p, const juce::String& v) -> Error
          {
              // An empty File means not given yet; resolve gives a full path, so a second
              // --out-dir is noticed instead of quietly winning.
              if (p.batch.outDir != juce::File())
                  return juce::String ("--out-dir is given twice");
              p.batch.outDir = resolve (v);
              return std::nullopt;
          } },
        { "--recursive", Takes::nothing, true, [] (Parsing& p, const juce::String&) -> Error { p.batch.recursive = true; return std::nullopt; } },
        { "--overwrite", Takes::nothing, true, [] (Parsing& p, const juce::String&) -> Error { p.batch.overwrite = true; return std::nullopt; } },
        { "--plot", Takes::nothing, true, [] (Parsing& p, const juce::String&) -> Error { p.batch.plot = true; return std::nullopt; } },
        { "--suffix", Takes::value, true, [] (Parsing& p, const juce::String& v) -> Error
          {
              // The suffix is legal when making it legal changes nothing. This also keeps out path
              // separators, so a suffix can change an output's name but not move it to another
              // folder.
              if (juce::File::createLegalFileName (v) != v)
                  return "the suffix '" + v + "' holds characters a file name cannot have";
              p.batch.suffix = v;
              return std::nullopt;
          } },
        { "--format", Takes::value, true, [] (Parsing& p, const juce::String& v) -> Error
          {
              p.batch.format = OutputFormat::fromName (v);
              if (! p.batch.format)
                  return "unknown format '" + v + "' (formats: " + OutputFormat::names().replace ("|", ", ") + ")";
              // A format can be known by name yet lack its codec in this build. The reason, if
              // there is one, is already in the form of an Error and becomes the refusal.
              return p.batch.format->lackedCodec();
          } },
        { "--report", Takes::value, true, [] (Parsing& p, const juce::String& v) -> Error
          {
              p.batch.report = resolve (v);
              // The name decides how the report is written, so another extension is refused now
              // and not after the rendering has begun.
              if (! BatchReport::isReportName (p.batch.report))
                  return "the report must be a .jsonl or a .csv file, not '" + v + "'";
              return std::nullopt;
          } },
        { "--shard", Takes::value, true, [] (Parsing& p, const juce::String& v) -> Error
          {
              const auto k = v.upToFirstOccurrenceOf ("/", false, false), n = v.fromFirstOccurrenceOf ("/", false, false);
              // N is read first because it is the upper limit for K: "3/8" gives share 3 of 8,
              // while "9/8" fails on K. Without a valid N, K is not parsed at all.
              const auto shards = parseCount (n, maxRenderShards);
              const auto shard = shards ? parseCount (k, *shards) : std::nullopt;
              if (! v.contains ("/") || ! shard || ! shards)
                  return "--shard takes K/N with 1 <= K <= N <= " + juce::String (maxRenderShards) + ", not '" + v + "'";
              // K stays counted from 1, as typed; inShard takes off the 1 when it compares.
              p.batch.shard = *shard;
              p.batch.shards = *shards;
              return std::nullopt;
          } },
        { "--jobs", Takes::value, true, [] (Parsing& p, const juce::String& v) -> Error
          {
              const auto count = parseCount (v, maxRenderJobs);
              if (! count)
                  return "--jobs takes a whole number from 1 to " + juce::String (maxRenderJobs) + ", not '" + v + "'";
              p.batch.jobs = *count;
              return std::nullopt;
          } },
    };
    return table;
}
} // namespace

// Stops at the first problem, so `error` holds one reason and is set just when nothing is
// returned. A caller looks at help and version before anything else, since those return with the
// paths unset.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;
    // Searched for ahead of the walk because the form changes how other options are read: "--plot
    // --out-dir d" must be accepted as readily as "--out-dir d --plot".
    const bool batch = args.contains ("--out-dir");
    BatchOptions b;
    // The default for --jobs, held to at least 1 so that a batch has a worker even if the system
    // reports no cores.
    b.jobs = juce::jmax (1, juce::SystemStats::getNumCpus());
    Parsing parsing { options, b, batch };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Ends the walk at once: what follows is not looked at, but a bad option before it has
        // already been reported instead.
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            return options;
        }
        if (arg == "--version")
        {
            options.version = true;
            return options;
        }
        // A single dash does not make an option: apart from "-h", an argument such as "-take.wav"
        // counts as a path.
        if (! arg.startsWith ("--"))
        {
            positional.add (arg);
            continue;
        }
        const auto& table = optionTable();
        // The whole argument must equal the name, so there are no abbreviations and no
        // "--block=512"; the value is a separate argument.
        const auto option = std::find_if (table.begin(), table.end(), [&arg] (const Option& o) { return arg == o.name; });
        if (option == table.end())
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (option->batchOnly && ! batch)
        {
            error = arg + " needs --out-dir (it belongs to the batch form)";
            return std::nullopt;
        }
        juce::String value;
        // Whether a value follows depends on the form for valueOutsideBatch alone; for the rest
        // the table settles it.
        if (option->takes == Option::Takes::value || (option->takes == Option::Takes::valueOutsideBatch && ! batch))
        {
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return std::nullopt;
            }
            // Stepping i here keeps the walk from reading the value again as a path or an option.
            // It is taken whatever it looks like, which is how "--target -5" gets its negative
            // number.
            value = args[++i];
        }
        if (const auto refused = option->apply (parsing, value))
        {
            error = *refused;
            return std::nullopt;
        }
    }

    // Refused rather than ignored: a target without any learning would have no effect on the
    // render.
    if (parsing.target && ! parsing.learn && ! parsing.autoLearn)
    {
        error = "--target goes with --learn, --learn-only or --auto";
        return std::nullopt;
    }
    if (parsing.autoLearn && parsing.learn)
    {
        // --learn-only also set learn, so learnOnly is what tells the two conflicts apart and
        // picks the fitting message.
        error = options.settings.learnOnly ? juce::String ("--auto renders: it does not go with --learn-only")
                                           : juce::String ("--auto learns through each file, --learn once for it: give one of them");
        return std::nullopt;
    }
    // Without --target, learning aims at speech. At most one of learn and autoLearn is filled,
    // because both together were refused above.
    if (parsing.learn)
        options.settings.learn = parsing.target.value_or (LearnTarget::speech());
    if (parsing.autoLearn)
        options.settings.autoLearn = parsing.target.value_or (LearnTarget::speech());
    if (parsing.ceiling && ! options.settings.loudness)
    {
        error = "--true-peak goes with --loudness";
        return std::nullopt;
    }
    // The loudness target is certain to exist here, since a ceiling without one has just been
    // refused; without --true-peak it keeps the ceiling it came with.
    if (parsing.ceiling)
        options.settings.loudness->ceilingDbtp = *parsing.ceiling;
    // Tested before the batch and one-file forms because it takes any number of inputs and no
    // output: with two paths, the second would otherwise be read as OUTPUT.
    if (options.settings.learnOnly)
    {
        if (batch || positional.isEmpty())
        {
            error = batch ? juce::String ("--learn-only writes no audio: it takes no --out-dir") : juce::String ("--learn-only needs at least one INPUT");
            return std::nullopt;
        }
        // Left as typed; planLearnOnly resolves them against the working directory and walks the
        // folders among them.
        options.learnInputs = positional;
        return options;
    }

    if (batch)
    {
        if (positional.isEmpty())
        {
            error = "the batch form needs at least one INPUT file or folder";
            return std::nullopt;
        }
        b.inputs = positional;
        // A copy, so it has to come after the learning target and the ceiling are written into the
        // settings; anything set later would not reach the batch.
        b.settings = options.settings;
        // A filled batch is what marks the batch form; in the one-file form it stays empty.
        options.batch = b;
        return options;
    }

    // Exactly two paths are needed, so an unquoted name with a space, which the shell splits in
    // two, ends up here as too many arguments.
    if (positional.size() != 2)
    {
        error = positional.size() < 2 ? "INPUT and OUTPUT are required" : "too many arguments";
        return std::nullopt;
    }

    options.input = resolve (positional[0]);
    // The name without its folder, the same key a file directly inside a walked folder gets, so
    // "a/take.wav" and "b/take.wav" both have the key "take.wav".
    options.inputKey = options.input.getFileName();
    options.output = resolve (positional[1]);
    // Checked here so the message can point to --out-dir. An existing file is no obstacle, as the
    // one-file form replaces it.
    if (options.output.isDirectory())
    {
        error = "'" + positional[1] + "' is a folder: to render into a folder, give it with --out-dir";
        return std::nullopt;
    }
    return options;
}
