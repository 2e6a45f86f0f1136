// ziv-olma-demo-voice OUTPUT.wav [SECONDS]: writes the synthetic demo voice as 32-bit float stereo WAV.
#include "DemoVoice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>

int main (int argc, char** argv)
{
    // "--help" or any option is no file name to write.
    if (argc < 2 || argc > 3 || argv[1][0] == '-')
    {
        std::fprintf (stderr, "usage: ziv-olma-demo-voice OUTPUT.wav [SECONDS]\n");
        return 2;
    }
    const double seconds = argc == 3 ? std::atof (argv[2]) : 8.0;
    if (! (seconds > 0.0 && seconds <= 3600.0))
    {
        std::fprintf (stderr, "ziv-olma-demo-voice: SECONDS must lie in (0, 3600]\n");
        return 2;
    }

    const double rate = 48000;
    const auto voice = makeDemoVoice (rate, seconds, 2);
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    juce::TemporaryFile temp (target);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            stream->openedOk() ? juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 32, {}, 0) : nullptr);
        if (writer == nullptr)
        {
            std::fprintf (stderr, "ziv-olma-demo-voice: cannot write '%s'\n", target.getFullPathName().toRawUTF8());
            return 2;
        }
        stream.release();
        writer->writeFromAudioSampleBuffer (voice, 0, voice.getNumSamples());
    }
    if (! temp.overwriteTargetFileWithTemporary())
    {
        std::fprintf (stderr, "ziv-olma-demo-voice: cannot write '%s'\n", target.getFullPathName().toRawUTF8());
        return 2;
    }
    return 0;
}
