/*
 * Turns one record per input into one line of text, a JSON object or a CSV row, and appends it to
 * the report. The constructor settles the format from the file's extension, refuses a CSV whose
 * header differs, and writes the header into a new one. Each later record is built as a list of
 * named values in a fixed column order, written and flushed at once. Failures are thrown as
 * RenderError for the caller to act on.
 */
#include "BatchReport.h"

#include <cmath>

namespace
{
// A number, or nothing where there is none (silence has no loudness): null in JSON, empty in CSV.
juce::String number (double value, int decimals, bool json)
{
    // Catches both NaN, which add() passes for a missing value, and the infinities; neither can be
    // written as a JSON number.
    if (! std::isfinite (value))
        return json ? "null" : "";
    return juce::String (value, decimals);
}

juce::String jsonString (const juce::String& s)
{
    juce::String out ("\"");
    for (auto c : s)
    {
        if (c == '"' || c == '\\')
            out << '\\' << juce::String::charToString (c);
        else if (c < 0x20)
            out << juce::String::formatted ("\\u%04x", (int) c);
        else
            out << juce::String::charToString (c);
    }
    return out + "\"";
}

// Quotes a field only when a comma, quote or line break in it would upset the row, doubling inner
// quotes: a "b", c becomes "a ""b"", c".
juce::String csvField (const juce::String& s)
{
    if (! s.containsAnyOf (",\"\n\r"))
        return s;
    return "\"" + s.replace ("\"", "\"\"") + "\"";
}

// The CSV header, in the same order as the values in add(). CSV rows carry no names, so a column
// added, moved or renamed here must be changed there too, or values land under the wrong heading.
// Any such change also makes the constructor refuse CSV reports that have the former header.
const char* const fields[] = { "input", "output", "status", "reason", "duration_s", "sample_rate", "channels", "peak_in_dbfs",
                               "peak_out_dbfs", "clipped_samples", "loudness_in_lufs", "loudness_out_lufs", "true_peak_out_dbtp",
                               "air_gain_mean_db", "air_gain_max_db", "learned_presence", "learned_air", "learned_silk",
                               "learned_outcome", "balance_in_db", "air_balance_in_db", "balance_out_db", "air_balance_out_db",
                               "target_balance_db", "target_air_balance_db", "full_scale_in_samples",
                               "clipped_by_render_samples", "metadata", "bitrate_kbps", "loudness_gain_db",
                               "loudness_delivered", "auto_presence_min", "auto_presence_max", "auto_air_min", "auto_air_max",
                               "auto_silk_min", "auto_silk_max", "auto_stretches" };
} // namespace

bool BatchReport::isReportName (const juce::File& f)
{
    return f.hasFileExtension ("jsonl") || f.hasFileExtension ("csv");
}

BatchReport::BatchReport (const juce::File& f) : file (f), csv (f.hasFileExtension ("csv"))
{
    // Checked first, since from here on a name that is not CSV is taken to mean JSON Lines.
    if (! isReportName (f))
        throw RenderError { "the report '" + f.getFullPathName() + "' must end in .jsonl or .csv" };
    // An existing but empty file counts as new, so a CSV still gets its header.
    const bool isNew = ! f.existsAsFile() || f.getSize() == 0;
    juce::StringArray header;
    for (auto* name : fields)
        header.add (name);
    // A CSV written with other columns (by an earlier version) would get rows that do not line up
    // under its header: refused before anything renders.
    if (csv && ! isNew)
    {
        // Lives only in this block, so the file is closed again before it is opened for writing.
        // The line is read without its line ending, which lets it be compared with the joined
        // names.
        juce::FileInputStream existing (f);
        if (existing.readNextLine() != header.joinIntoString (","))
            throw RenderError { "the report '" + f.getFullPathName() + "' has other columns than this version writes (give a new report file)" };
    }
    stream = std::make_unique<juce::FileOutputStream> (f);  // appends to what is there
    if (! stream->openedOk())
        throw RenderError { "cannot write the report '" + f.getFullPathName() + "': " + stream->getStatus().getErrorMessage() };
    if (csv && isNew)
    {
        *stream << header.joinIntoString (",") << "\n";
        // Puts the header on disk before the first file finishes, so a batch stopped early leaves
        // a CSV that a re-run accepts.
        stream->flush();
    }
}

// Every column is written for every record, whatever its status; what does not apply is left
// empty, or null for a JSON number. Readers can therefore rely on the same set of columns in each
// line.
void BatchReport::add (const ReportRecord& r)
{
    // Marks a missing number; number() turns it into null or an empty field.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto& m = r.measures;
    const auto& l = r.learned;
    const auto& o = r.outputBalance;
    // A sample rate of 0 is the record's default, so duration and rate are then left out instead
    // of being reported as 0.
    const bool known = r.sampleRate > 0;
    // Each optional part is tested before it is read, as skipped and failed records have none. The
    // clip counts depend on the measures too, so a file that was not rendered shows no count
    // rather than a misleading 0. Settings from 0 to 1 are written as percentages: 0.615 becomes
    // 61.5.
    const std::pair<const char*, juce::String> values[] = {
        { "input", r.input },
        { "output", r.output },
        { "status", r.status },
        { "reason", r.reason },
        { "duration_s", number (known ? r.seconds : nan, 3, ! csv) },
        { "sample_rate", number (known ? r.sampleRate : nan, 0, ! csv) },
        { "channels", number (r.channels > 0 ? (double) r.channels : nan, 0, ! csv) },
        { "peak_in_dbfs", number (m ? m->peakInDb : nan, 2, ! csv) },
        { "peak_out_dbfs", number (m ? m->peakOutDb : nan, 2, ! csv) },
        { "clipped_samples", number (m ? (double) r.clips.limited : nan, 0, ! csv) },
        { "loudness_in_lufs", number (m ? m->lufsIn : nan, 2, ! csv) },
        { "loudness_out_lufs", number (m ? m->lufsOut : nan, 2, ! csv) },
        { "true_peak_out_dbtp", number (m ? m->truePeakOutDb : nan, 2, ! csv) },
        { "air_gain_mean_db", number (m ? m->airMeanDb : nan, 2, ! csv) },
        { "air_gain_max_db", number (m ? m->airMaxDb : nan, 2, ! csv) },
        // What Learn found and set (--learn); none otherwise.
        { "learned_presence", number (l && l->setsValues() ? 100.0 * l->presence : nan, 1, ! csv) },
        { "learned_air", number (l && l->setsValues() ? 100.0 * l->air : nan, 1, ! csv) },
        { "learned_silk", number (l && l->setsValues() ? 100.0 * l->silk : nan, 1, ! csv) },
        { "learned_outcome", l ? juce::String (l->outcomeText()) : juce::String() },
        { "balance_in_db", number (l ? l->measured.balanceDb : nan, 2, ! csv) },
        { "air_balance_in_db", number (l && l->measured.hasAir ? l->measured.airBalanceDb : nan, 2, ! csv) },
        { "balance_out_db", number (o ? o->balanceDb : nan, 2, ! csv) },
        { "air_balance_out_db", number (o && o->hasAir ? o->airBalanceDb : nan, 2, ! csv) },
        { "target_balance_db", number (l ? l->target.balanceDb : nan, 2, ! csv) },
        { "target_air_balance_db", number (l ? l->target.airBalanceDb : nan, 2, ! csv) },
        // The clipped samples told apart: the input's own at full scale, and those the render added.
        { "full_scale_in_samples", number (m ? (double) r.fullScaleIn : nan, 0, ! csv) },
        { "clipped_by_render_samples", number (m ? (double) r.clips.byRender() : nan, 0, ! csv) },
        // What became of the input's tags, pictures, chapters and chunks ("stripped" with --metadata strip).
        { "metadata", r.metadata ? r.metadata->describe() : juce::String (r.status == "rendered" ? "stripped" : "") },
        { "bitrate_kbps", number (r.bitrateKbps > 0 ? (double) r.bitrateKbps : nan, 0, ! csv) },
        // --loudness: the gain applied, and what it delivered and why.
        { "loudness_gain_db", number (r.delivery ? r.delivery->gainDb : nan, 2, ! csv) },
        { "loudness_delivered", r.delivery ? r.delivery->describe() : juce::String() },
        // --auto: the range of each setting over the file.
        { "auto_presence_min", number (r.automated ? 100.0 * r.automated->lowest.presence : nan, 1, ! csv) },
        { "auto_presence_max", number (r.automated ? 100.0 * r.automated->highest.presence : nan, 1, ! csv) },
        { "auto_air_min", number (r.automated ? 100.0 * r.automated->lowest.air : nan, 1, ! csv) },
        { "auto_air_max", number (r.automated ? 100.0 * r.automated->highest.air : nan, 1, ! csv) },
        { "auto_silk_min", number (r.automated ? 100.0 * r.automated->lowest.silk : nan, 1, ! csv) },
        { "auto_silk_max", number (r.automated ? 100.0 * r.automated->highest.silk : nan, 1, ! csv) },
        { "auto_stretches", number (r.automated ? (double) r.automated->stretches : nan, 0, ! csv) },
    };
    juce::StringArray parts;
    for (const auto& [name, value] : values)
    {
        // These columns are quoted in JSON; the others are written bare, as numbers or null. A new
        // text column must be named here, or its lines are no longer valid JSON. An empty text is
        // written as "", not null.
        const bool text = juce::String (name) == "input" || juce::String (name) == "output" || juce::String (name) == "status"
                          || juce::String (name) == "reason" || juce::String (name) == "learned_outcome"
                          || juce::String (name) == "metadata" || juce::String (name) == "loudness_delivered";
        if (csv)
            parts.add (csvField (value));
        else
            parts.add (jsonString (name) + ":" + (text ? jsonString (value) : value));
    }
    *stream << (csv ? parts.joinIntoString (",") : "{" + parts.joinIntoString (",") + "}") << "\n";
    // Flushed before the status is read, because a full disk may only show once the buffered text
    // is written out.
    stream->flush();
    if (stream->getStatus().failed())
        throw RenderError { "writing the report '" + file.getFullPathName() + "' failed: " + stream->getStatus().getErrorMessage() };
}
