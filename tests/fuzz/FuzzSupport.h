#pragma once

#include "processor/OlmaProcessor.h"

#include <cstdlib>

// Shared by the fuzz targets: one processor in a sandboxed Documents folder, and the invariants
// every input must leave intact. A broken invariant aborts, which libFuzzer reports with the input.
namespace fuzz
{
// Made once and never destroyed: the fuzzer ends the process in its own way.
inline OlmaProcessor& processor()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* p = new OlmaProcessor();
    juce::ignoreUnused (juce);
    return *p;
}

// Points the product's Documents folder at a fresh temporary folder.
inline juce::File sandbox()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("ziv-olma-fuzz-" + juce::String (juce::Time::getMillisecondCounter()));
        f.createDirectory();
        setenv ("ZIV_OLMA_DOCUMENTS", f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    return folder;
}

inline void require (bool condition)
{
    if (! condition)
        std::abort();
}

// Every parameter finite and inside its range, and a block of audio comes out finite.
inline void checkProcessorIsSound (OlmaProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        require (ranged != nullptr);
        const float raw = p.parameters.getRawParameterValue (ranged->getParameterID())->load();
        require (std::isfinite (raw));
        require (raw >= ranged->getNormalisableRange().start && raw <= ranged->getNormalisableRange().end);
    }

    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, std::sin (0.3f * (float) (i + ch)));
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            require (std::isfinite (buffer.getSample (ch, i)));
}

// Writes seed inputs into the folder named by OLMA_FUZZ_SEEDS when it is empty.
template <typename MakeSeeds>
void writeSeedsOnce (MakeSeeds&& makeSeeds)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("OLMA_FUZZ_SEEDS", {});
    if (dir.isEmpty())
        return;
    const juce::File folder (dir);
    folder.createDirectory();
    if (folder.getNumberOfChildFiles (juce::File::findFiles) > 0)
        return;
    int n = 0;
    for (const auto& seed : makeSeeds())
        folder.getChildFile ("seed-" + juce::String (n++)).replaceWithData (seed.getData(), seed.getSize());
}
} // namespace fuzz
