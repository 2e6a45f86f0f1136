#include "engine/CaptureRing.h"
#include "engine/EnhancerEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
constexpr double sampleRate = 48000;
constexpr int blockSize = 512;

// Hosts run the engine with denormals flushed; so does the benchmark.
void flushDenormals()
{
#if defined(__SSE2__)
    _mm_setcsr (_mm_getcsr() | 0x8040);
#endif
}

enum class Judging { none, listen, match, matchedBypass };

void runEngine (benchmark::State& state, int channels, bool stereoAir, Judging judging = Judging::none, bool learning = false)
{
    flushDenormals();
    EnhancerEngine engine;
    engine.settings.stereoAir = stereoAir;
    engine.settings.listen = judging == Judging::listen;
    engine.settings.match = judging == Judging::match || judging == Judging::matchedBypass;
    engine.settings.bypass = judging == Judging::matchedBypass;
    engine.settings.air = 0.8f;
    engine.settings.presence = 0.6f;
    engine.prepare (sampleRate, channels);

    // Ten seconds of noisy, voice-band material, cycled through block by block.
    const int length = (int) sampleRate * 10;
    std::vector<std::vector<float>> source ((size_t) channels, std::vector<float> ((size_t) length));
    std::mt19937 rng (1);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            source[(size_t) ch][(size_t) i] = 0.3f * (float) std::sin (0.037 * i + ch) + noise (rng);

    std::vector<std::vector<float>> block ((size_t) channels, std::vector<float> (blockSize));
    std::vector<float*> pointers ((size_t) channels);
    for (int ch = 0; ch < channels; ++ch)
        pointers[(size_t) ch] = block[(size_t) ch].data();

    // While Learn listens, the audio thread also copies each block's input into the capture, as
    // the processor does; the capture is emptied every 200 blocks (as a reader would), so that it
    // copies rather than drops.
    CaptureRing capture;
    if (learning)
        capture.arm();
    int blocks = 0;

    // The copy into the block (about 1 % of the time) is timed too.
    int position = 0;
    for (auto _ : state)
    {
        if (learning && ++blocks % 200 == 0)
            capture.arm();
        for (int ch = 0; ch < channels; ++ch)
            std::copy_n (source[(size_t) ch].begin() + position, blockSize, block[(size_t) ch].begin());
        position = (position + blockSize) % (length - blockSize);

        capture.write (pointers.data(), channels, blockSize);
        engine.process (pointers.data(), channels, blockSize);
        benchmark::DoNotOptimize (block[0][0]);
    }

    const double frames = (double) state.iterations() * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void StereoWithStereoAir (benchmark::State& state) { runEngine (state, 2, true); }
void Mono (benchmark::State& state)                { runEngine (state, 1, false); }
// Listen on; Level Match on (its loudness measure runs), with Bypass off and on.
void StereoListening (benchmark::State& state)     { runEngine (state, 2, true, Judging::listen); }
void StereoMatching (benchmark::State& state)      { runEngine (state, 2, true, Judging::match); }
void StereoMatchedBypass (benchmark::State& state) { runEngine (state, 2, true, Judging::matchedBypass); }
// Learn listening: the block's input copied into the capture too (target: at most 10 % more).
void StereoLearning (benchmark::State& state)      { runEngine (state, 2, true, Judging::none, true); }
} // namespace

BENCHMARK (StereoWithStereoAir)->MinTime (1.0);
BENCHMARK (Mono)->MinTime (1.0);
BENCHMARK (StereoListening)->MinTime (1.0);
BENCHMARK (StereoMatching)->MinTime (1.0);
BENCHMARK (StereoMatchedBypass)->MinTime (1.0);
BENCHMARK (StereoLearning)->MinTime (1.0);

BENCHMARK_MAIN();
