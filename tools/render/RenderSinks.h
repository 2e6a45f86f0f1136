#pragma once

#include "AutoTrack.h"
#include "Enhancement.h"
#include "PendingFile.h"
#include "ReadoutPlot.h"

#include "engine/VoiceBalance.h"

#include <limits>
#include <memory>

// The side outputs and measures a render feeds from its enhancement.

// The readout of every block as CSV lines (block,airGainDb,levelDb,guardThresholdDb), written
// beside its target until the render commits it.
class ReadoutCsv final : public EnhancementSink
{
public:
    // With `automation` (--auto), each block's Presence, Air and Silk too (in %).
    ReadoutCsv (const juce::File& target, const AutoTrack* automation = nullptr, int blockSize = 512);
    void block (juce::int64 index, const EngineReadout&) override;
    void commit() { file.commit(); }

private:
    PendingFile file;
    const AutoTrack* automation;
    int blockSize;
};

// The readout drawn over time (ReadoutPlot).
class ReadoutPlotSink final : public EnhancementSink
{
public:
    ReadoutPlotSink (juce::int64 blocks, double secondsPerBlock, const juce::String& title) : plot (blocks, secondsPerBlock, title) {}
    void block (juce::int64 index, const EngineReadout&) override;
    juce::Image draw() const { return plot.draw(); }

private:
    ReadoutPlot plot;
};

// The air gain the enhancer applied, over the blocks.
class AirGainTally final : public EnhancementSink
{
public:
    void block (juce::int64, const EngineReadout&) override;
    double meanDb() const noexcept { return blocks > 0 ? sum / (double) blocks : 0.0; }
    double maxDb() const noexcept { return blocks > 0 ? max : 0.0; }

private:
    double sum = 0.0, max = -std::numeric_limits<double>::infinity();
    juce::int64 blocks = 0;
};

// The enhancement's balance, the measure Learn aimed with (the same at any gain).
class BalanceSink final : public EnhancementSink
{
public:
    explicit BalanceSink (double sampleRate) : balance (sampleRate) {}
    void chunk (const juce::AudioBuffer<float>&, int frames) override;
    VoiceBalance::Measure measure() const { return balance.measure(); }

private:
    VoiceBalance balance;
    std::vector<float> mid;
};
