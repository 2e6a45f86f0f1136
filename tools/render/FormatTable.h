#pragma once

#include "AudioFile.h"
#include "AudioFileCheck.h"

#include <array>

// Every format the renderer reads and writes, once: its names, the names of its files, how the
// audio library writes it, its defaults and limits, and what metadata it holds. OutputFormat, the
// readers and writers, the usage text, the file patterns and the messages take what they say from here.
struct FormatRow
{
    struct Depth
    {
        const char* name;  // for --format ("wav24"); none for the one-file form's own
        int bits;
        bool isFloat;
    };

    AudioEncoding::Container container;
    AudioFileCheck::Family family;            // what the strict check reads such a file as
    const char* shownName;                    // in messages: "Ogg Vorbis"
    std::array<const char*, 4> inputExtensions;   // the names of the files read as it (an input's name says its container)
    std::array<const char*, 2> outputExtensions;  // the first for a new output
    bool keepsInputSpelling;                  // an output keeps its input's spelling ("take.aif" stays .aif)
    std::array<Depth, 3> named;               // what --format names (lossy codecs: one name, no depth)
    Depth oneFile;                            // what the one-file form writes for such a name
    int libraryFormat;                        // libsndfile's major format and, for a codec, its subtype
    std::array<double, 9> rates;              // the rates it takes, in Hz (none listed: any)
    int defaultKbps;                          // a bitrate's default, per stream or (kbpsPerChannel) per channel; 0: none
    bool kbpsPerChannel;
    const char* metadata;                     // what it holds besides audio, as the help says it

    bool takesRate (double rate) const noexcept;
    // "8, 12, 16, 24 or 48 kHz"
    juce::String ratesText() const;
    bool isCoded() const noexcept { return container != AudioEncoding::Container::wav && container != AudioEncoding::Container::aiff; }
};

const std::array<FormatRow, 6>& formatTable();
const FormatRow& formatRow (AudioEncoding::Container);
// The row of what the strict check found, or none.
const FormatRow* formatRow (AudioFileCheck::Family);
