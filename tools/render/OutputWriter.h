#pragma once

#include "AudioFile.h"
#include "Dither.h"
#include "OutputFormat.h"

#include <memory>
#include <optional>

// A render's output written chunk by chunk as its format takes it, one rule for every render:
// an integer format is TPDF-dithered once (seeded per input, so a file renders the same alone or
// in any batch) and rounded; a lossy codec's samples are limited to the full scale its decoder
// ends at; floats go as they are. Every limited sample is counted, apart from those where the
// input itself stood at full scale. Failures throw RenderError naming `target`.
class OutputWriter
{
public:
    OutputWriter (const juce::File& written, const juce::File& target, const OutputFormat&, int channels, double rate,
                  juce::int64 frames, juce::uint32 ditherSeed, juce::int64 reservedBytes);

    // Prepares the first `frames` of `chunk` in place (as written: what is measured after) and writes them.
    void write (juce::AudioBuffer<float>& chunk, int frames, const InputLevels& input);
    // Completes the file (an encoder's last frames, the sizes in its header).
    void finish();

    const Clips& clips() const noexcept { return clipped; }

private:
    std::unique_ptr<AudioFileWriter> writer;
    juce::File target;
    OutputFormat format;
    std::optional<TpdfDither> dither;
    Clips clipped;
    std::vector<int> integerStorage;
    std::vector<const int*> integerChannels;
};
