// Files as the field's own tool (ffmpeg) makes them, through ziv-olma-render: what they carry
// besides their audio, and how they are coded, read back by ffprobe and by their own chunks.
#include "support/TempDocuments.h"

#include <juce_core/juce_core.h>

#include <map>

namespace
{
// Checks an audio renderer from the outside: ffmpeg makes inputs in a temporary folder, the
// renderer turns them into outputs there, and ffprobe, ffmpeg's meter or a plain RIFF walk reads
// both back for comparison. Programs are run through one helper that starts them inside that
// folder, so the tests name files by relative paths. The folder is the state the steps share: the
// source tone, cover and chapter list must be made first, then the inputs encoded from them, then
// the render, then the reading back. Expectations come mostly from probing the input itself, so a
// tag or chapter is compared with what ffprobe saw before rendering.
struct FieldFiles : TempDocuments
{
    // Standard output and standard error arrive in one string, as JUCE captures both by default.
    // Callers that parse the text therefore ask the tool for errors only.
    struct Result
    {
        int exitCode;
        juce::String output;
    };

    // The shell receives the folder as $0 and the command as "$@", so arguments with spaces, pipes
    // or brackets reach the program untouched. If cd fails, the command is not run and the shell's
    // own failure code comes back. exec replaces the shell, so otherwise the exit code is the
    // program's.
    Result command (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray line { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", documents.getFullPathName() };
        line.addArray (args);
        EXPECT_TRUE (process.start (line));
        // The output is drained before waiting, because a child blocked on a full pipe would not
        // exit.
        const auto text = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        return { (int) process.getExitCode(), text };
    }

    // Runs ffmpeg and requires success. The ASSERT returns from this helper alone, so the calling
    // test carries on after a recorded failure.
    void ffmpeg (juce::StringArray args)
    {
        // Each insertion goes in front of the earlier ones, so the line ends up as: ffmpeg -y
        // -loglevel error -nostdin, then the caller's arguments. -y overwrites without asking, and
        // -nostdin keeps ffmpeg from waiting for keys.
        args.insert (0, "-nostdin");
        args.insert (0, "-loglevel");
        args.insert (1, "error");
        args.insert (0, "-y");
        args.insert (0, "ffmpeg");
        const auto result = command (args);
        ASSERT_EQ (result.exitCode, 0) << args.joinIntoString (" ") << "\n" << result.output;
    }

    // The exit code is handed back unchecked, since some tests expect a refusal.
    Result render (juce::StringArray args)
    {
        args.insert (0, OLMA_RENDER_PATH);
        return command (args);
    }

    // ffprobe's reading of a file: its tags (the container's and the audio stream's together),
    // chapters and pictures.
    struct Probe
    {
        // Keys are lower-cased, so REPLAYGAIN_TRACK_GAIN is looked up as replaygain_track_gain and
        // containers that differ in case compare equal.
        std::map<juce::String, juce::String> tags;
        // Start and end in seconds, then the title: the first source chapter reads as 0, 1.25,
        // "Intro".
        std::vector<std::tuple<double, double, juce::String>> chapters;
        // Counts video streams, which is how ffprobe lists embedded pictures.
        int pictures = 0;
    };

    // A failed ffprobe is recorded with EXPECT, as a function that returns a value cannot use
    // ASSERT. The caller still gets a Probe, empty where nothing could be parsed.
    Probe probe (const juce::String& path)
    {
        const auto result = command ({ "ffprobe", "-v", "error", "-show_format", "-show_streams", "-show_chapters", "-of", "json", path });
        EXPECT_EQ (result.exitCode, 0) << path << ": " << result.output;
        const auto json = juce::JSON::parse (result.output);
        Probe p;
        const auto addTags = [&p] (const juce::var& tags)
        {
            // A missing tags entry yields a null object and adds nothing.
            if (auto* object = tags.getDynamicObject())
                for (const auto& property : object->getProperties())
                    p.tags[property.name.toString().toLowerCase()] = property.value.toString();
        };
        // The container's tags go in first, so an audio stream's tag of the same name replaces
        // them. Ogg files need the second source, because ffprobe shows their comments on the
        // stream.
        addTags (json["format"]["tags"]);
        if (auto* streams = json["streams"].getArray())
            for (const auto& stream : *streams)
            {
                // A picture stream's own tags are left out. The MP3's cover has the comment "Cover
                // (front)", which would otherwise overwrite the episode's "Recorded live".
                if (stream["codec_type"].toString() == "audio")
                    addTags (stream["tags"]);
                else if (stream["codec_type"].toString() == "video")
                    ++p.pictures;
            }
        if (auto* chapters = json["chapters"].getArray())
            for (const auto& c : *chapters)
                p.chapters.emplace_back ((double) c["start_time"].toString().getDoubleValue(), c["end_time"].toString().getDoubleValue(),
                                         c["tags"]["title"].toString());
        return p;
    }

    // The first picture of a file, as its bytes.
    juce::MemoryBlock picture (const juce::String& path)
    {
        // The picture is extracted beside the file it came from. Stream copy keeps its bytes as
        // embedded, and image2 is named because the .picture extension tells ffmpeg no format. If
        // extraction fails and leaves no file, the block stays empty and a comparison with the
        // cover fails.
        const auto out = file (path + ".picture");
        ffmpeg ({ "-i", path, "-map", "0:v:0", "-c", "copy", "-f", "image2", out.getFullPathName() });
        juce::MemoryBlock bytes;
        out.loadFileAsData (bytes);
        return bytes;
    }

    juce::File file (const juce::String& path) const { return documents.getChildFile (path); }

    // The payloads of a WAV file's chunks by name (RIFF only: the test's files are small).
    static std::map<juce::String, juce::MemoryBlock> riffChunks (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        // If a chunk name occurs twice, the later payload replaces the earlier one.
        std::map<juce::String, juce::MemoryBlock> chunks;
        const auto* b = static_cast<const juce::uint8*> (bytes.getData());
        // The first chunk follows the 12 bytes of "RIFF", size and "WAVE". The bound guarantees a
        // whole 8-byte chunk header before it is read, so a shorter file yields an empty map.
        for (size_t pos = 12; pos + 8 <= bytes.getSize();)
        {
            const juce::String id ((const char*) b + pos, 4);
            const size_t size = (size_t) b[pos + 4] | ((size_t) b[pos + 5] << 8) | ((size_t) b[pos + 6] << 16) | ((size_t) b[pos + 7] << 24);
            // A size that runs past the end of the file stops the walk, and that chunk is left out
            // of the map.
            if (pos + 8 + size > bytes.getSize())
                break;
            chunks[id] = juce::MemoryBlock (b + pos + 8, size);
            // Chunks start on even offsets, with a pad byte the size does not count: a payload of
            // 5 bytes advances 8 + 5 + 1 = 14.
            pos += 8 + size + (size & 1);
        }
        return chunks;
    }

    // Appends chunks to a RIFF file, as recorders write iXML and cue points.
    static void appendRiffChunk (const juce::File& f, const char* id, const juce::MemoryBlock& payload)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        // Append mode puts the new chunk after the bytes just loaded. The id must have four
        // characters, as exactly four are written.
        juce::MemoryOutputStream out (bytes, true);
        out.write (id, 4);
        out.writeInt ((int) payload.getSize());
        out.write (payload.getData(), payload.getSize());
        if ((payload.getSize() & 1) != 0)
            out.writeByte (0);
        // The stream may have grown the block beyond what was written. Flushing trims it, so the
        // size taken below is the file's real length.
        out.flush();
        // Fetched after the writes, since growing the block can move its data.
        auto* b = static_cast<juce::uint8*> (bytes.getData());
        // The RIFF size leaves out its own 8-byte header, so a file of 1000 bytes stores 992, low
        // byte first at offset 4. Without this update, readers that honour the size would stop
        // before the new chunk.
        const auto riff = (juce::uint32) bytes.getSize() - 8;
        for (int i = 0; i < 4; ++i)
            b[4 + i] = (juce::uint8) (riff >> (8 * i));
        ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // A stereo voice-like tone, a cover picture and a metadata file with two chapters.
    void makeSources()
    {
        // amix scales each of its two inputs by a half, which volume=2 undoes. pan then copies the
        // one channel to both sides.
        ffmpeg ({ "-f", "lavfi", "-i", "sine=frequency=220:duration=3:sample_rate=48000", "-f", "lavfi", "-i",
                  "anoisesrc=d=3:a=0.02:r=48000", "-filter_complex", "[0][1]amix=inputs=2,volume=2,pan=stereo|c0=c0|c1=c0",
                  "tone.wav" });
        ffmpeg ({ "-f", "lavfi", "-i", "testsrc=size=64x64:rate=1", "-frames:v", "1", "cover.png" });
        // With a timebase of 1/1000 the times are milliseconds: the first chapter ends at 1.25 s
        // where the second begins, and the second ends with the 3 s tone.
        ASSERT_TRUE (file ("chapters.txt").replaceWithText (";FFMETADATA1\n"
                                                            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1250\ntitle=Intro\n"
                                                            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1250\nEND=3000\ntitle=Interview\n"));
    }

    // The title holds a non-ASCII letter, so text encoding is tested too. The ReplayGain value is
    // there to be dropped, since it describes the input's loudness.
    static juce::StringArray tagArgs()
    {
        return { "-metadata", "title=Episode 12: Ümlaut", "-metadata", "artist=The Host", "-metadata", "album=The Show",
                 "-metadata", "date=2026", "-metadata", "genre=Podcast", "-metadata", "track=12", "-metadata", "comment=Recorded live",
                 "-metadata", "REPLAYGAIN_TRACK_GAIN=-3.20 dB" };
    }
};

// Spelled as probe stores its keys, in lower case. ReplayGain is absent because it must not be
// carried.
const char* const namedTags[] = { "title", "artist", "album", "date", "genre", "track", "comment" };
} // namespace

// Renders a folder of five formats in one run without asking for a format, then compares each
// output with the input of the same name: first by ffprobe, then picture bytes, WAV chunks and the
// report.
TEST_F (FieldFiles, TagsPicturesChaptersAndChunksComeThroughEveryFormat)
{
    makeSources();

    // An MP3 episode: ID3v2 with a cover, two chapters and a stale ReplayGain.
    auto args = juce::StringArray { "-i", "tone.wav", "-i", "cover.png", "-i", "chapters.txt", "-map", "0:a", "-map", "1:v",
                                    "-map_chapters", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-c:v", "copy", "-id3v2_version", "3",
                                    "-metadata:s:v", "comment=Cover (front)" };
    // ffmpeg applies options to the next file named, so the tags must precede the output path.
    args.addArray (tagArgs());
    args.add ("in/episode.mp3");
    // ffmpeg does not create missing folders, so this has to come before the first encode into it.
    file ("in").createDirectory();
    ffmpeg (args);
    // A FLAC take: Vorbis comments and a picture.
    args = { "-i", "tone.wav", "-i", "cover.png", "-map", "0:a", "-map", "1:v", "-c:a", "flac", "-c:v", "copy",
             "-disposition:v", "attached_pic" };
    args.addArray (tagArgs());
    args.add ("in/take.flac");
    ffmpeg (args);
    // An Opus podcast with its tags.
    args = { "-i", "tone.wav", "-c:a", "libopus", "-b:a", "64k" };
    args.addArray (tagArgs());
    args.add ("in/show.opus");
    ffmpeg (args);
    // A broadcast WAV: bext (description, originator, time reference), INFO, then iXML and cue
    // points with a label as a recorder adds them.
    args = { "-i", "tone.wav", "-c:a", "pcm_s24le", "-write_bext", "1", "-metadata", "description=Scene 12 take 3",
             "-metadata", "originator=Boom Recorder", "-metadata", "time_reference=172800000", "-metadata", "title=Scene 12",
             "-metadata", "artist=Sound Dept" };
    args.add ("in/take3.wav");
    ffmpeg (args);
    const juce::String ixmlText = "<?xml version=\"1.0\"?><BWFXML><SCENE>12</SCENE><TAKE>3</TAKE><NOTE>odd length</NOTE></BWFXML>";
    appendRiffChunk (file ("in/take3.wav"), "iXML", juce::MemoryBlock (ixmlText.toRawUTF8(), ixmlText.getNumBytesAsUTF8()));
    juce::MemoryOutputStream cue;
    // The count of points, then 24 bytes for each, 52 in all. Position 48000 gets id 1 and lies at
    // 1 s; 96000 gets id 2 and lies at 2 s, both inside the tone.
    cue.writeInt (2);
    for (const int point : { 48000, 96000 })
    {
        cue.writeInt (point / 48000);  // id
        cue.writeInt (point);          // position
        cue.write ("data", 4);
        cue.writeInt (0);
        cue.writeInt (0);
        cue.writeInt (point);          // sample offset
    }
    // The trailing space belongs to the name, as chunk ids have four characters.
    appendRiffChunk (file ("in/take3.wav"), "cue ", cue.getMemoryBlock());
    // An AIFF with an ID3 title.
    ffmpeg ({ "-i", "tone.wav", "-c:a", "pcm_s16be", "-write_id3v2", "1", "-metadata", "title=Aiff Take", "in/take.aiff" });

    const auto result = render ({ "in", "--out-dir", "out", "--report", "report.jsonl", "--set", "air=60" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (const char* name : { "episode.mp3", "take.flac", "show.opus", "take3.wav", "take.aiff" })
    {
        const auto before = probe ("in/" + juce::String (name)), after = probe ("out/" + juce::String (name));
        for (const auto& [key, value] : before.tags)
        {
            // The comparison runs from input to output, so a tag the renderer adds does not fail
            // it.
            if (key.startsWith ("replaygain"))
                EXPECT_EQ (after.tags.count (key), 0u) << name << ": a stale " << key << " was carried";
            else if (key != "coding_history" && key != "encoder")
                EXPECT_EQ (after.tags.count (key) ? after.tags.at (key) : "(missing)", value) << name << ": " << key;
        }
        EXPECT_EQ (after.chapters, before.chapters) << name;
        EXPECT_EQ (after.pictures, before.pictures) << name;
    }
    // The comparison above would also pass with no chapters on either side, so the number is
    // pinned here.
    EXPECT_EQ (probe ("out/episode.mp3").chapters.size(), 2u);
    for (const char* name : { "episode.mp3", "take.flac" })
    {
        juce::MemoryBlock cover;
        file ("cover.png").loadFileAsData (cover);
        EXPECT_EQ (picture ("out/" + juce::String (name)), cover) << name << ": the picture is not byte for byte the input's";
    }

    // Post-production: bext's time reference exactly, its history one line longer, iXML and the
    // cue points byte for byte (the renderer adds no latency, so every position holds).
    const auto in = riffChunks (file ("in/take3.wav")), out = riffChunks (file ("out/take3.wav"));
    // Stops the test here if the chunk is absent, because at() below would throw.
    ASSERT_EQ (out.count ("bext"), 1u);
    // The first 346 bytes are bext's fixed fields up to the time reference: 256 + 32 + 32 + 10 + 8
    // + 8. The coding history lies further on and is checked separately.
    EXPECT_EQ (juce::MemoryBlock (out.at ("bext").getData(), 346), juce::MemoryBlock (in.at ("bext").getData(), 346))
        << "description, originator, date and time reference";
    const auto history = probe ("out/take3.wav").tags["coding_history"];
    EXPECT_TRUE (history.contains ("T=ZIV-OLMA")) << history;
    // Counted in samples: 172800000 at 48 kHz is 3600 s, one hour.
    EXPECT_EQ (probe ("out/take3.wav").tags["time_reference"], "172800000");
    for (const char* id : { "iXML", "cue ", "LIST" })
    {
        ASSERT_EQ (out.count (id), 1u) << id;
        EXPECT_EQ (out.at (id), in.at (id)) << id;
    }

    // The report names what was carried and what was dropped as stale.
    juce::StringArray lines;
    // The report holds one JSON object per line. Trimming removes the last newline, which addLines
    // would turn into an extra empty line.
    lines.addLines (file ("report.jsonl").loadFileAsString().trim());
    std::map<juce::String, juce::String> said;
    for (const auto& line : lines)
    {
        const auto record = juce::JSON::parse (line);
        said[record["input"].toString()] = record["metadata"].toString();
    }
    EXPECT_TRUE (said["in/episode.mp3"].contains ("2 chapters")) << said["in/episode.mp3"];
    EXPECT_TRUE (said["in/episode.mp3"].contains ("REPLAYGAIN_TRACK_GAIN (stale loudness)")) << said["in/episode.mp3"];
    EXPECT_TRUE (said["in/take.flac"].contains ("1 picture")) << said["in/take.flac"];
    EXPECT_TRUE (said["in/take3.wav"].contains ("iXML")) << said["in/take3.wav"];
}

// Converts between formats that hold different things. What both can hold must survive, and what
// the target cannot hold must be named in the report.
TEST_F (FieldFiles, AcrossFormatsWhatBothHoldIsCarriedAndTheRestNamed)
{
    makeSources();
    auto args = juce::StringArray { "-i", "tone.wav", "-i", "cover.png", "-i", "chapters.txt", "-map", "0:a", "-map", "1:v",
                                    "-map_chapters", "2", "-c:a", "libmp3lame", "-c:v", "copy" };
    args.addArray (tagArgs());
    args.add ("episode.mp3");
    ffmpeg (args);
    ffmpeg ({ "-i", "tone.wav", "-c:a", "pcm_s24le", "-write_bext", "1", "-metadata", "description=Scene 12",
              "-metadata", "title=Scene 12", "take.wav" });

    struct Case
    {
        juce::String input, format, output;
        // The words expected after "not carried: " in the report; an empty list checks nothing
        // there.
        juce::StringArray notCarried;
    };
    const Case cases[] = {
        { "episode.mp3", "flac24", "flac/episode.flac", { "2 chapters (FLAC has no place for them)" } },
        { "episode.mp3", "wav24", "wav/episode.wav", {} },  // ID3 in WAV holds pictures and chapters
        { "take.wav", "mp3", "mp3/take.mp3", { "bext (MP3 has no place for it)" } },
    };
    for (const auto& c : cases)
    {
        // "flac/episode.flac" gives "flac", which serves as the output folder and, with .jsonl
        // added, as the report's name. Each case thus keeps its own report.
        const auto folder = c.output.upToFirstOccurrenceOf ("/", false, false);
        const auto result = render ({ c.input, "--out-dir", folder, "--format", c.format, "--report", folder + ".jsonl" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto before = probe (c.input), after = probe (c.output);
        for (const char* key : namedTags)
            if (before.tags.count (key) > 0)
                EXPECT_EQ (after.tags.count (key) ? after.tags.at (key) : "(missing)", before.tags.at (key)) << c.output << ": " << key;
        EXPECT_EQ (after.tags.count ("replaygain_track_gain"), 0u) << c.output;
        EXPECT_EQ (after.pictures, before.pictures) << c.output;
        // One input makes one record, so the whole report parses as a single JSON value.
        const auto said = juce::JSON::parse (file (folder + ".jsonl").loadFileAsString().trim())["metadata"].toString();
        for (const auto& missing : c.notCarried)
            EXPECT_TRUE (said.contains ("not carried: " + missing)) << said;
        // Chapters are compared for WAV alone: the FLAC case expects them to be reported as lost,
        // and take.wav was given none.
        if (c.format == "wav24")
            EXPECT_EQ (after.chapters, before.chapters) << c.output;
    }
    juce::MemoryBlock cover;
    file ("cover.png").loadFileAsData (cover);
    EXPECT_EQ (picture ("flac/episode.flac"), cover);

    // Bare files for those who want them.
    const auto result = render ({ "episode.mp3", "--out-dir", "bare", "--metadata", "strip" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto bare = probe ("bare/episode.mp3");
    EXPECT_EQ (bare.tags.count ("title"), 0u);
    EXPECT_EQ (bare.pictures, 0);
    EXPECT_TRUE (bare.chapters.empty());
    // The one-file form takes the same option, and refuses what it does not know.
    EXPECT_EQ (render ({ "episode.mp3", "one.mp3", "--metadata", "keep" }).exitCode, 0);
    EXPECT_EQ (probe ("one.mp3").tags["title"], probe ("episode.mp3").tags["title"]);
    EXPECT_EQ (render ({ "episode.mp3", "two.mp3", "--metadata", "some" }).exitCode, 2);
    // A refused option must leave no output behind.
    EXPECT_FALSE (file ("two.mp3").exists());
}

// Encodes inputs at known or measured rates, renders them without naming a bitrate, and compares
// the rates ffprobe finds. Explicit and default rates follow at the end.
TEST_F (FieldFiles, LossyOutputsKeepTheirInputsBitrateUnlessAsked)
{
    makeSources();
    file ("in").createDirectory();
    ffmpeg ({ "-i", "tone.wav", "-ac", "1", "-c:a", "libmp3lame", "-b:a", "64k", "in/mono64.mp3" });
    ffmpeg ({ "-i", "tone.wav", "-c:a", "libopus", "-b:a", "40k", "in/talk40.opus" });
    ffmpeg ({ "-i", "tone.wav", "-c:a", "libmp3lame", "-q:a", "4", "in/vbr.mp3" });  // variable

    // The container's average rate in whole kbps, rounded down: 64123 bits per second gives 64.
    // Output without a number gives 0.
    const auto bitrate = [this] (const juce::String& path)
    {
        const auto result = command ({ "ffprobe", "-v", "error", "-show_entries", "format=bit_rate", "-of", "csv=p=0", path });
        return result.output.trim().getIntValue() / 1000;
    };
    const auto result = render ({ "in", "--out-dir", "out", "--report", "rates.jsonl" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NEAR (bitrate ("out/mono64.mp3"), 64, 3);
    // Opus codes at a variable rate around the one asked (here, the input's average).
    EXPECT_NEAR (bitrate ("out/talk40.opus"), bitrate ("in/talk40.opus"), 0.25 * bitrate ("in/talk40.opus"));
    EXPECT_NEAR (bitrate ("out/vbr.mp3"), bitrate ("in/vbr.mp3"), 12);  // its average, as the nearest constant rate
    EXPECT_TRUE (result.output.contains ("MP3 64 kbps")) << result.output;
    std::map<juce::String, int> reported;
    juce::StringArray lines;
    lines.addLines (file ("rates.jsonl").loadFileAsString().trim());
    for (const auto& line : lines)
        reported[juce::JSON::parse (line)["input"].toString()] = juce::JSON::parse (line)["bitrate_kbps"];
    EXPECT_EQ (reported["in/mono64.mp3"], 64);
    // The reported rate gets a narrower margin than the file itself: at 40 kbps, 6 either way
    // instead of 10, since variable coding strays from the rate it is given.
    EXPECT_NEAR (reported["in/talk40.opus"], bitrate ("in/talk40.opus"), 0.15 * bitrate ("in/talk40.opus"));

    // Asked for, a bitrate holds; from another codec, the default.
    ASSERT_EQ (render ({ "in/mono64.mp3", "--out-dir", "asked", "--bitrate", "128" }).exitCode, 0);
    EXPECT_NEAR (bitrate ("asked/mono64.mp3"), 128, 4);
    // The WAV's own 1536 kbps (48000 × 16 × 2) is not taken as the rate to keep.
    ASSERT_EQ (render ({ "tone.wav", "--out-dir", "other", "--format", "mp3" }).exitCode, 0);
    EXPECT_NEAR (bitrate ("other/tone.mp3"), 192, 4);
}

// Renders three inputs to WAV and MP3 at the podcast setting, expected to mean -16 LUFS under a -1
// dBTP ceiling, and measures the results with ffmpeg instead of relying on the renderer's report.
// The report's wording then decides which expectations apply to each file.
TEST_F (FieldFiles, LoudnessIsDeliveredAsAskedOrHeldAtTheCeiling)
{
    makeSources();
    file ("in").createDirectory();
    // A quiet voice, a loud one, and one with clicks whose peaks stand far above its loudness.
    ffmpeg ({ "-i", "tone.wav", "-af", "volume=0.03", "-c:a", "pcm_s24le", "in/quiet.wav" });
    ffmpeg ({ "-i", "tone.wav", "-af", "volume=1.6", "-c:a", "pcm_f32le", "in/loud.wav" });
    // One sample of 0.95 in every 9600 makes a click each 0.2 s, 15 in all, peaking near -0.4 dBFS
    // over a voice turned down to a tenth. Raising that voice to the target would push the clicks
    // past the ceiling. The backslashes keep the commas from splitting the filter expression.
    ffmpeg ({ "-i", "tone.wav", "-f", "lavfi", "-i", "aevalsrc=0.95*eq(mod(n\\,9600)\\,0):s=48000:d=3", "-filter_complex",
              "[0]volume=0.1[v];[1]pan=stereo|c0=c0|c1=c0[k];[v][k]amix=inputs=2:normalize=0", "-c:a", "pcm_s16le", "in/clicks.wav" });

    // ffmpeg's own meter: integrated loudness and true peak.
    const auto meter = [this] (const juce::String& path)
    {
        // Calls command directly, because the ffmpeg helper's error-only log level would hide the
        // meter's summary. The null output decodes without writing a file.
        const auto result = command ({ "ffmpeg", "-nostdin", "-hide_banner", "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-" });
        // The meter also prints running values, so the search starts after the last "Summary:".
        const auto summary = result.output.fromLastOccurrenceOf ("Summary:", false, false);
        const auto lufs = summary.fromFirstOccurrenceOf ("I:", false, false).trim().getDoubleValue();
        const auto peak = summary.fromFirstOccurrenceOf ("Peak:", false, false).trim().getDoubleValue();
        return std::pair { lufs, peak };
    };
    for (const auto& [format, ext] : { std::pair { "wav24", "wav" }, std::pair { "mp3", "mp3" } })
    {
        const auto out = juce::String ("out-") + ext;
        const auto result = render ({ "in", "--out-dir", out, "--format", format, "--loudness", "podcast", "--report", out + ".jsonl" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        juce::StringArray lines;
        lines.addLines (file (out + ".jsonl").loadFileAsString().trim());
        ASSERT_EQ (lines.size(), 3);
        int held = 0;
        for (const auto& line : lines)
        {
            const auto record = juce::JSON::parse (line);
            const auto name = record["output"].toString();
            const auto [lufs, truePeak] = meter (name);
            const auto said = record["loudness_delivered"].toString();
            EXPECT_LE (truePeak, -1.0 + 0.1) << name << ": " << said;
            if (said.contains ("held by the -1.0 dBTP ceiling"))
            {
                ++held;
                EXPECT_LT (lufs, -16.0) << name;
                // Together with the check above, the peak must lie between -1.6 and -0.9 dBTP, so
                // the gain was not cut further than the ceiling required.
                EXPECT_GT (truePeak, -1.0 - 0.6) << name << ": held, it reaches the ceiling";
            }
            else if (said.contains ("held where its peaks reach full scale before the encoder"))
            {
                // A codec that smooths the clicks leaves room under the ceiling that only clipping could use.
                ++held;
                EXPECT_LT (lufs, -16.0) << name;
                // Zero clipped samples shows that the gain stopped at full scale.
                EXPECT_EQ ((int) record["clipped_by_render_samples"], 0) << name;
            }
            else
            {
                EXPECT_NEAR (lufs, -16.0, 0.5) << name << ": " << said;
                EXPECT_TRUE (said.startsWith ("-16.0 LUFS, gain ")) << said;
            }
            EXPECT_TRUE (result.output.contains (said)) << "the summary line says it too";
        }
        // Either wording of "held" counts, so the total is the same for WAV and MP3.
        EXPECT_EQ (held, 1) << "only the clicks are held by their peaks";
    }

    // Refused before anything starts.
    for (const auto& args : { juce::StringArray { "in", "--out-dir", "x", "--loudness", "loud" },
                              juce::StringArray { "in", "--out-dir", "x", "--true-peak", "-1" },
                              juce::StringArray { "in", "--out-dir", "x", "--loudness", "-16", "--true-peak", "3" } })
    {
        // The three are an unknown loudness name, a ceiling without --loudness, and a ceiling of
        // 3.
        const auto refused = render (args);
        EXPECT_EQ (refused.exitCode, 2) << args.joinIntoString (" ") << refused.output;
        EXPECT_FALSE (file ("x").exists());
    }
    // The one-file form takes the same options.
    ASSERT_EQ (render ({ "in/quiet.wav", "one.wav", "--loudness", "-23", "--true-peak", "-2" }).exitCode, 0);
    // Here the target is given as a number instead of a name, and the loudness alone is measured.
    EXPECT_NEAR (meter ("one.wav").first, -23.0, 0.5);
}
