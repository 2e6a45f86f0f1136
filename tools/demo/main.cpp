// ziv-olma-demo-voice OUTPUT.wav [SECONDS [RATE [CHANNELS]]]: writes the synthetic demo voice as
// 32-bit float WAV (48 kHz stereo unless asked otherwise).
#include "DemoVoice.h"
#include "SndfileAudio.h"

#include <csignal>
#include <cstdio>

// Renders the whole voice in memory, encodes it into a temporary beside the target and moves that
// over the target only once complete, so a failed encoding leaves an existing file untouched.
int main (int argc, char** argv)
{
#ifdef SIGXFSZ
    std::signal (SIGXFSZ, SIG_IGN);  // a file-size limit is a failed write, said as such
#endif
    // "--help" or any option is no file name to write.
    if (argc < 2 || argc > 5 || argv[1][0] == '-')
    {
        std::fprintf (stderr, "usage: ziv-olma-demo-voice OUTPUT.wav [SECONDS [RATE [CHANNELS]]]\n");
        return 2;
    }
    const double seconds = argc >= 3 ? std::atof (argv[2]) : 8.0;
    // The negated range also rejects NaN, which fails every comparison; text that is no number
    // reads as 0 and falls to the lower bound.
    if (! (seconds > 0.0 && seconds <= 3600.0))
    {
        std::fprintf (stderr, "ziv-olma-demo-voice: SECONDS must lie in (0, 3600]\n");
        return 2;
    }
    const double rate = argc >= 4 ? std::atof (argv[3]) : 48000.0;
    const int channels = argc >= 5 ? std::atoi (argv[4]) : 2;
    if (! (rate >= 8000.0 && rate <= 192000.0) || (channels != 1 && channels != 2))
    {
        std::fprintf (stderr, "ziv-olma-demo-voice: RATE must lie in [8000, 192000] and CHANNELS be 1 or 2\n");
        return 2;
    }

    const auto voice = makeDemoVoice (rate, seconds, channels);
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    // Its destructor deletes the temporary, so the early returns below leave no partial file
    // behind.
    juce::TemporaryFile temp (target);
    {
        // The inner scope destroys the writer before the temporary is moved, since Windows can
        // refuse to move a file that is still open.
        juce::String whyNot;
        auto writer = sndfileAudio::create (temp.getFile(), AudioEncoding {}, rate, channels, voice.getNumSamples(), whyNot);
        if (writer == nullptr)
        {
            std::fprintf (stderr, "ziv-olma-demo-voice: cannot write '%s' (%s)\n", target.getFullPathName().toRawUTF8(), whyNot.toRawUTF8());
            return 2;
        }
        // finish runs only after a successful write, and its own result counts too: the last
        // frames and header sizes can still fail.
        if (! writer->write (voice.getArrayOfReadPointers(), voice.getNumSamples()) || ! writer->finish())
        {
            std::fprintf (stderr, "ziv-olma-demo-voice: cannot write '%s' (is the disk full?)\n", target.getFullPathName().toRawUTF8());
            return 2;
        }
    }
    if (! temp.overwriteTargetFileWithTemporary())
    {
        std::fprintf (stderr, "ziv-olma-demo-voice: cannot write '%s'\n", target.getFullPathName().toRawUTF8());
        return 2;
    }
    return 0;
}
