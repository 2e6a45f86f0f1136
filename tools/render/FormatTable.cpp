/*
 * Holds the formats as one constant table and answers lookups on it, by container, by the family
 * the strict check found, and by sample rate. The table is built on the first call and never
 * changes, so the references and pointers the lookups hand out stay valid for the rest of the
 * program. The two lookups differ when nothing matches: by container the WAV row comes back, by
 * family a null pointer.
 */
#include "FormatTable.h"

#include <sndfile.h>

namespace
{
using C = AudioEncoding::Container;
using F = AudioFileCheck::Family;
// Fills the unused places of a row's `named`: its name is null, so test for that before reading it
// as text.
constexpr FormatRow::Depth none { nullptr, 0, false };
}

const std::array<FormatRow, 6>& formatTable()
{
    // MP3 at 192 kbps (stereo or mono, constant bitrate), Opus at 64 kbps a channel: transparent
    // for a voice. Opus and MP3 decoders give back exactly the input's length (the encoders' delay
    // and padding are in their headers).
    static const std::array<FormatRow, 6> table { {
        { C::wav, F::wav, "WAV", { ".wav", ".wave", ".w64", ".rf64" }, { ".wav" }, false,
          { { { "wav32f", 32, true }, { "wav24", 24, false }, { "wav16", 16, false } } }, { nullptr, 32, true },
          SF_FORMAT_WAV, {}, 0, false, "RIFF INFO, ID3, bext, iXML, cue points and any other chunk" },
        { C::aiff, F::aiff, "AIFF", { ".aif", ".aiff", ".aifc" }, { ".aiff", ".aif" }, true,
          { none, none, none }, { nullptr, 32, true },
          SF_FORMAT_AIFF, {}, 0, false, "ID3 and any other chunk" },
        { C::flac, F::flac, "FLAC", { ".flac" }, { ".flac" }, false,
          { { { "flac24", 24, false }, { "flac16", 16, false }, none } }, { nullptr, 24, false },
          SF_FORMAT_FLAC, {}, 0, false, "Vorbis comments and pictures" },
        { C::vorbis, F::vorbis, "Ogg Vorbis", { ".ogg", ".oga" }, { ".ogg", ".oga" }, false,
          { { { "ogg", 32, true }, none, none } }, { nullptr, 32, true },
          SF_FORMAT_OGG | SF_FORMAT_VORBIS, {}, 0, false, "Vorbis comments and pictures" },
        { C::opus, F::opus, "Opus", { ".opus" }, { ".opus" }, false,
          { { { "opus", 32, true }, none, none } }, { nullptr, 32, true },
          SF_FORMAT_OGG | SF_FORMAT_OPUS, { 8000, 12000, 16000, 24000, 48000 }, 64, true, "Vorbis comments and pictures" },
        { C::mp3, F::mp3, "MP3", { ".mp3" }, { ".mp3" }, false,
          { { { "mp3", 32, true }, none, none } }, { nullptr, 32, true },
          SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 }, 192, false,
          "ID3v1 and ID3v2 tags, pictures, chapters and lyrics" },
    } };
    return table;
}

// Returns a reference, so it must always have a row to give: a container without one gets the
// first, which is why WAV has to stay at the top of the table.
const FormatRow& formatRow (AudioEncoding::Container container)
{
    for (const auto& row : formatTable())
        if (row.container == container)
            return row;
    return formatTable()[0];
}

const FormatRow* formatRow (AudioFileCheck::Family family)
{
    for (const auto& row : formatTable())
        if (row.family == family)
            return &row;
    return nullptr;
}

// An empty list starts with 0 and takes any rate, so a row with limits must put a real rate first.
bool FormatRow::takesRate (double rate) const noexcept
{
    if (rates[0] == 0)
        return true;
    // Shorter lists are padded with zeros, skipped here so that a rate of 0 never matches. The
    // comparison is exact: 44100 matches, 44100.5 does not.
    for (const auto r : rates)
        if (r != 0 && r == rate)
            return true;
    return false;
}

juce::String FormatRow::ratesText() const
{
    juce::StringArray kHz;
    for (const auto r : rates)
        if (r != 0)
            kHz.add (juce::String (r / 1000.0));
    if (kHz.size() < 2)
        return kHz.joinIntoString ("") + " kHz";
    // The last rate is set apart by "or": of Opus's five, the first four are joined with commas
    // and 48 follows.
    return kHz.joinIntoString (", ", 0, kHz.size() - 1) + " or " + kHz[kHz.size() - 1] + " kHz";
}
