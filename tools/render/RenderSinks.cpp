/*
 * Turns an enhancement's block readouts and audio chunks into CSV lines, plot points, gain
 * statistics and a balance measure. The sinks gather data while the render runs and give their
 * results afterwards; the CSV reaches its target only at commit.
 */
#include "RenderSinks.h"

#include "common/Numbers.h"

ReadoutCsv::ReadoutCsv (const juce::File& target, const AutoTrack* a, int size) : file (target), automation (a), blockSize (size)
{
    file.stream() << "block,airGainDb,levelDb,guardThresholdDb" << (automation != nullptr ? ",presence,air,silk" : "") << "\n";
}

void ReadoutCsv::block (juce::int64 index, const EngineReadout& r)
{
    // Written as "%.9g" writes in the "C" locale, whatever the process's locale is.
    auto line = std::to_string (index) + "," + numbers::general (r.airGainDb.load(), 9) + "," + numbers::general (r.levelDb.load(), 9) + ","
                + numbers::general (r.guardThresholdDb.load(), 9);
    if (automation != nullptr)
    {
        // A block's automation is read at its first frame: block 3 of 512 frames looks at frame
        // 1536.
        const auto s = automation->at (index * blockSize);
        line += "," + numbers::fixed (100.0 * s.presence, 2) + "," + numbers::fixed (100.0 * s.air, 2) + "," + numbers::fixed (100.0 * s.silk, 2);
    }
    line += "\n";
    file.stream().write (line.data(), line.size());
}

void ReadoutPlotSink::block (juce::int64 index, const EngineReadout& r)
{
    plot.add (index, r.airGainDb.load(), r.levelDb.load(), r.guardThresholdDb.load());
}

void AirGainTally::block (juce::int64, const EngineReadout& r)
{
    const double air = (double) r.airGainDb.load();
    sum += air;
    // The maximum starts at minus infinity, so blocks that all have negative gain still give their
    // true largest value.
    max = std::max (max, air);
    ++blocks;
}

void BalanceSink::chunk (const juce::AudioBuffer<float>& enhanced, int frames)
{
    balance.addMid (enhanced.getArrayOfReadPointers(), enhanced.getNumChannels(), frames, mid);
}
