#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A picture of what the enhancer did over a file, from its readout after every block: the input
// level against the guard's hiss limit (dBFS, left scale) and the air gain (dB, right scale).
// The blocks are gathered into one column per pixel as they come, so an hour costs no more
// memory than a minute.
class ReadoutPlot
{
public:
    static constexpr int width = 1200, height = 440;

    ReadoutPlot (juce::int64 totalBlocks, double secondsPerBlock, juce::String title);

    void add (juce::int64 block, float airGainDb, float levelDb, float guardThresholdDb) noexcept;

    // Drawn with the kit's dark palette and the product's accents.
    juce::Image draw() const;

private:
    struct Column
    {
        float levelMin = 0, levelMax = -200, guard = 0, air = 0;
        int count = 0;
    };

    juce::Rectangle<float> plotArea() const;
    juce::int64 totalBlocks;
    double secondsPerBlock;
    juce::String title;
    std::vector<Column> columns;
};
