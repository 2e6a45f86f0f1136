// ziv-olma-soak [--minutes N] [--seed S]: renders N minutes (default 10) of the demo voice
// through the processor with random automation of every parameter, preset changes and block
// sizes, and checks that the output stays finite and bounded and has no click at block edges
// where only glided parameters changed. Prints a summary; exit status 1 on a failure.
#include "DemoVoice.h"

#include "processor/OlmaProcessor.h"

#include <cstdio>
#include <deque>

namespace
{
constexpr double sampleRate = 48000;
constexpr float outputBound = 20.0f;   // the voice peaks near 0.3; +34 dB at most in every path
constexpr int edgeWindow = 16;         // samples either side of a block edge
constexpr float clickRatio = 6.0f;     // an edge spike this far above its neighbourhood is a click

struct Options
{
    double minutes = 10.0;
    juce::uint32 seed = 1;
};

void setReal (OlmaProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Random values for the parameters whose changes glide (everything but mix).
void automateGlided (OlmaProcessor& p, juce::Random& r)
{
    setReal (p, "presence", r.nextFloat() * 100);
    setReal (p, "air", r.nextFloat() * 100);
    setReal (p, "silk", r.nextFloat() * 100);
    setReal (p, "trim", r.nextFloat() * 24 - 12);
    if (r.nextInt (4) == 0) setReal (p, "clean", (float) r.nextInt (2));
    if (r.nextInt (4) == 0) setReal (p, "stereo", (float) r.nextInt (2));
    if (r.nextInt (6) == 0) setReal (p, "bypass", (float) r.nextInt (2));
}

// Looks for a step at a block edge: the second difference across the edge against the RMS of
// the second differences around it. A gain that jumps shows as a lone spike there; a glided
// change does not.
class EdgeCheck
{
public:
    // The spike at the edge over its neighbourhood, or -1 when there is not enough around it.
    float check (const float* out, int n)
    {
        float ratio = -1;
        if ((int) history.size() >= edgeWindow && n >= edgeWindow)
        {
            std::vector<float> around (history.begin(), history.end());
            around.insert (around.end(), out, out + edgeWindow);
            const size_t edge = history.size();  // index of out[0]
            double sum = 0;
            int count = 0;
            float spike = 0;
            for (size_t k = 1; k + 1 < around.size(); ++k)
            {
                const float d2 = around[k + 1] - 2.0f * around[k] + around[k - 1];
                if (k == edge - 1 || k == edge)
                    spike = std::max (spike, std::abs (d2));
                else
                {
                    sum += (double) d2 * d2;
                    ++count;
                }
            }
            ratio = spike / ((float) std::sqrt (sum / count) + 1e-5f);
        }
        for (int i = juce::jmax (0, n - edgeWindow); i < n; ++i)
        {
            history.push_back (out[i]);
            if ((int) history.size() > edgeWindow)
                history.pop_front();
        }
        return ratio;
    }

private:
    std::deque<float> history;
};

// A spike at the edge that the input does not have (a glottal pulse starting there is no click).
bool isClick (float outputRatio, float inputRatio)
{
    return outputRatio > clickRatio && outputRatio > 2.0f * std::max (1.0f, inputRatio);
}

// The detector must see an unsmoothed +6 dB step in the voice, or the soak proves nothing.
bool clickDetectorWorks()
{
    auto voice = makeDemoVoice (sampleRate, 1.5, 1);
    const float* v = voice.getReadPointer (0);
    int edges = 0, flagged = 0;
    for (int at = 2000; at + 600 < voice.getNumSamples(); at += 700)
    {
        // An edge where the voice is loud, the block after it twice as loud.
        int edge = at;
        for (int i = at; i < at + 300; ++i)
            if (std::abs (v[i]) > std::abs (v[edge]))
                edge = i;
        if (std::abs (v[edge]) < 0.05f)
            continue;
        EdgeCheck check, inputCheck;
        check.check (v + edge - 64, 64);
        inputCheck.check (v + edge - 64, 64);
        std::vector<float> louder (v + edge, v + edge + 64);
        for (auto& x : louder)
            x *= 2.0f;
        ++edges;
        flagged += isClick (check.check (louder.data(), 64), inputCheck.check (v + edge, 64)) ? 1 : 0;
    }
    return edges > 5 && flagged == edges;
}

int blockSizeFor (juce::Random& r)
{
    switch (r.nextInt (10))
    {
        case 0:  return 1 + r.nextInt (15);      // tiny blocks
        case 1:  return 1024 + r.nextInt (3073); // large ones
        default: return 32 + r.nextInt (993);
    }
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String arg (argv[i]), value (argv[i + 1]);
        if (arg == "--minutes") options.minutes = value.getDoubleValue();
        else if (arg == "--seed") options.seed = (juce::uint32) value.getIntValue();
        else { std::fprintf (stderr, "usage: ziv-olma-soak [--minutes N] [--seed S]\n"); return 2; }
    }
    if (! (options.minutes > 0))
    {
        std::fprintf (stderr, "ziv-olma-soak: --minutes must be positive\n");
        return 2;
    }

    if (! clickDetectorWorks())
    {
        std::printf ("soak: the click detector misses a +6 dB step: FAILED\n");
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    OlmaProcessor processor;
    processor.prepareToPlay (sampleRate, 4096);
    DemoVoice voice (sampleRate, options.seed);
    juce::Random random ((juce::int64) options.seed);

    const auto total = (juce::int64) (options.minutes * 60 * sampleRate);
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    EdgeCheck edges[2], inputEdges[2];
    juce::AudioBuffer<float> input (2, 4096);
    juce::int64 done = 0, blocks = 0, automations = 0, presets = 0, mixSteps = 0, edgesChecked = 0, clicks = 0;
    float peak = 0, worstRatio = 0;
    bool finite = true;
    juce::int64 nextEvent = 0;

    while (done < total)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSizeFor (random), total - done);
        buffer.setSize (2, n, false, false, true);
        voice.render (buffer.getArrayOfWritePointers(), 2, n);

        // Events before this block; edges after a mix step or a preset are not checked.
        bool glidedOnly = true;
        if (done >= nextEvent)
        {
            nextEvent = done + (juce::int64) (sampleRate * (0.1 + 0.5 * random.nextDouble()));
            switch (random.nextInt (6))
            {
                case 0: processor.setCurrentProgram (random.nextInt (10)); ++presets; glidedOnly = false; break;
                case 1: setReal (processor, "mix", random.nextFloat() * 100); ++mixSteps; glidedOnly = false; break;
                default: automateGlided (processor, random); ++automations; break;
            }
        }

        input.makeCopyOf (buffer, true);
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            const float* out = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                finite = finite && std::isfinite (out[i]);
                peak = std::max (peak, std::abs (out[i]));
            }

            // A spike the input has itself (a glottal pulse that starts at the edge) is no click.
            const float inputRatio = inputEdges[ch].check (input.getReadPointer (ch), n);
            const float ratio = edges[ch].check (out, n);
            if (glidedOnly && ratio >= 0)
            {
                worstRatio = std::max (worstRatio, ratio / std::max (1.0f, inputRatio));
                ++edgesChecked;
                clicks += isClick (ratio, inputRatio) ? 1 : 0;
            }
        }

        done += n;
        ++blocks;
    }

    const bool ok = finite && peak < outputBound && clicks == 0;
    std::printf ("soak: %.1f min, %lld blocks, %lld automations, %lld presets, %lld mix steps; "
                 "peak %.3f, %lld edges checked, worst edge spike over the input's %.2f, clicks %lld, finite %s: %s\n",
                 options.minutes, (long long) blocks, (long long) automations, (long long) presets, (long long) mixSteps,
                 (double) peak, (long long) edgesChecked, (double) worstRatio, (long long) clicks, finite ? "yes" : "no",
                 ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
