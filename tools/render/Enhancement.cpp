/*
 * Cuts each chunk into host blocks, runs the processor over them in place and tells the sinks
 * after each block and chunk.
 */
#include "Enhancement.h"

Enhancement::Enhancement (OlmaProcessor& p, int size, const FloorTrack* f) : processor (p), blockSize (size), floors (f) {}

void Enhancement::process (juce::AudioBuffer<float>& chunk, int frames)
{
    // `block` runs on across calls, so block * blockSize is the true frame only while every
    // earlier chunk held whole blocks.
    for (int offset = 0; offset < frames; offset += blockSize, ++block)
    {
        const int n = juce::jmin (blockSize, frames - offset);
        juce::AudioBuffer<float> view (chunk.getArrayOfWritePointers(), chunk.getNumChannels(), offset, n);
        if (floors != nullptr)
            processor.setKnownFloorDb (floors->floorAt (block * blockSize));
        if (automation)
            automation (block * blockSize);
        processor.processBlock (view, midi);
        for (auto* sink : sinks)
            sink->block (block, processor.getReadout());
    }
    for (auto* sink : sinks)
        sink->chunk (chunk, frames);
}
