#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Writes 32-bit float AIFF (AIFF-C with the "fl32" compression type), which the framework's
// AIFF writer does not offer. The stream must be seekable: the sizes are filled in at the end.
class AifcFloatWriter : public juce::AudioFormatWriter
{
public:
    AifcFloatWriter (juce::OutputStream* destination, double sampleRate, unsigned int numChannels);
    ~AifcFloatWriter() override;

    bool write (const int** samplesToWrite, int numSamples) override;
    bool flush() override;

private:
    bool writeHeader();

    juce::uint32 framesWritten = 0;
    juce::MemoryBlock scratch;
    bool ok = true;
};
