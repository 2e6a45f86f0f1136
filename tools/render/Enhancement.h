#pragma once

#include "FloorTrack.h"

#include "processor/OlmaProcessor.h"

#include <functional>
#include <vector>

// What hears a render's enhancement as it is made: each host block's readout, and each chunk.
class EnhancementSink
{
public:
    virtual ~EnhancementSink() = default;
    virtual void block (juce::int64 /*index*/, const EngineReadout&) {}
    virtual void chunk (const juce::AudioBuffer<float>& /*enhanced*/, int /*frames*/) {}
};

// The processor run over a file's chunks in place, block by block as a host plays them, the
// guard given the file's own floor when it is known, and every sink told what was done.
class Enhancement
{
public:
    Enhancement (OlmaProcessor&, int blockSize, const FloorTrack* floors);

    void addSink (EnhancementSink& sink) { sinks.push_back (&sink); }
    // Called before each block with the frame it starts at: the settings a block plays with.
    void automate (std::function<void (juce::int64 frame)> beforeBlock) { automation = std::move (beforeBlock); }

    // The first `frames` of `chunk`, the file's next.
    void process (juce::AudioBuffer<float>& chunk, int frames);

    juce::int64 blocks() const noexcept { return block; }

private:
    OlmaProcessor& processor;
    int blockSize;
    const FloorTrack* floors;
    std::vector<EnhancementSink*> sinks;
    std::function<void (juce::int64)> automation;
    juce::MidiBuffer midi;
    juce::int64 block = 0;
};
