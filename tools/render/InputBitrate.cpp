/*
 * Asks TagLib for the bitrate in an MP3 or Opus file's headers, and gives 0 for any other codec,
 * an unreadable file or a build without TagLib.
 */
#include "InputBitrate.h"

#if OLMA_TAGLIB
 #include <taglib/mpegfile.h>
 #include <taglib/opusfile.h>
#endif

int codedBitrateKbps (const juce::File& input, AudioFileCheck::Family codec)
{
#if OLMA_TAGLIB
   #if JUCE_WINDOWS
    // TagLib takes wide paths on Windows and byte strings elsewhere.
    const TagLib::FileName name = input.getFullPathName().toWideCharPointer();
   #else
    const TagLib::FileName name = input.getFullPathName().toRawUTF8();
   #endif
    std::unique_ptr<TagLib::File> file;
    // Another codec leaves `file` null and falls through to 0.
    if (codec == AudioFileCheck::Family::mp3)
        file = std::make_unique<TagLib::MPEG::File> (name, true);
    else if (codec == AudioFileCheck::Family::opus)
        file = std::make_unique<TagLib::Ogg::Opus::File> (name, true);
    if (file != nullptr && file->isValid() && file->audioProperties() != nullptr)
        return juce::jmax (0, file->audioProperties()->bitrate());
#else
    juce::ignoreUnused (input, codec);
#endif
    return 0;
}
