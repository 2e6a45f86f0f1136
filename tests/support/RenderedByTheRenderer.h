#pragma once

#include "FrameworkCompat.h"
#include "PluginUnderTest.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

// What ziv-olma-render writes for `audio` (as a 32-bit float WAV in `folder`) with these
// arguments, read back; nothing when it wrote nothing readable. The renderer is the build's, or the
// one OLMA_RENDER_PATH names (a package's).
inline juce::AudioBuffer<float> renderedByTheRenderer (const juce::AudioBuffer<float>& audio, double rate, const juce::File& folder,
                                                       juce::StringArray args)
{
    const auto input = folder.getNonexistentChildFile ("input", ".wav"), output = folder.getNonexistentChildFile ("rendered", ".wav");
    {
        juce::WavAudioFormat wav;
        auto writer = compat::createWriter (wav, input.createOutputStream(), rate, audio.getNumChannels(), 32);
        EXPECT_TRUE (writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }
    args.insert (0, pluginUnderTest ("OLMA_RENDER_PATH", OLMA_RENDER_PATH));
    args.insert (1, input.getFullPathName());
    args.insert (2, output.getFullPathName());
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (args));
    const auto text = process.readAllProcessOutput();
    EXPECT_EQ (process.getExitCode(), 0u) << text;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> result ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result, 0, result.getNumSamples(), 0, true, true);
    return result;
}
