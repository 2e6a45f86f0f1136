// Compares two audio files sample by sample: the same rate, channels and length, the largest
// difference between them (full scale ±1) and the difference's RMS level.
//   olma-audio-diff A B [TOLERANCE [RMS_DBFS]]   exit 0 when the largest difference is within
//   TOLERANCE (default 0) and, when given, the difference's RMS at most RMS_DBFS; 1 when not
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
struct Audio
{
    // Zeroed because libsndfile wants the format field 0 before it opens a file for reading, raw
    // files aside; sf_open then fills it in.
    SF_INFO info {};
    std::vector<double> samples;
};

bool load (const char* path, Audio& audio)
{
    SNDFILE* file = sf_open (path, SFM_READ, &audio.info);
    if (file == nullptr)
    {
        std::fprintf (stderr, "olma-audio-diff: %s: %s\n", path, sf_strerror (nullptr));
        return false;
    }
    // Channels are interleaved, so 48000 stereo frames need 96000 doubles. The read below counts
    // in frames, not samples.
    audio.samples.resize ((size_t) (audio.info.frames * audio.info.channels));
    const auto read = sf_readf_double (file, audio.samples.data(), audio.info.frames);
    sf_close (file);
    return read == audio.info.frames;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || argc > 5)
    {
        std::fprintf (stderr, "usage: olma-audio-diff A B [TOLERANCE [RMS_DBFS]]\n");
        return 2;
    }
    Audio a, b;
    if (! load (argv[1], a) || ! load (argv[2], b))
        return 2;
    if (a.info.samplerate != b.info.samplerate || a.info.channels != b.info.channels || a.info.frames != b.info.frames)
    {
        std::printf ("differ in shape: %d Hz, %d channels, %lld frames against %d Hz, %d channels, %lld frames\n",
                     a.info.samplerate, a.info.channels, (long long) a.info.frames, b.info.samplerate, b.info.channels,
                     (long long) b.info.frames);
        return 1;
    }
    double largest = 0, energy = 0;
    for (size_t i = 0; i < a.samples.size(); ++i)
    {
        const double d = a.samples[i] - b.samples[i];
        largest = std::max (largest, std::abs (d));
        energy += d * d;
    }
    const double rmsDb = energy > 0 ? 10.0 * std::log10 (energy / (double) a.samples.size()) : -INFINITY;
    const double tolerance = argc >= 4 ? std::atof (argv[3]) : 0.0;
    const double rmsBound = argc == 5 ? std::atof (argv[4]) : INFINITY;
    std::printf ("%lld frames, %d channels: largest difference %.3g, RMS %.1f dBFS\n", (long long) a.info.frames, a.info.channels, largest,
                 rmsDb);
    return largest <= tolerance && rmsDb <= rmsBound ? 0 : 1;
}
