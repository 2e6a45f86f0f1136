#pragma once

#include "TempDocuments.h"

#include "processor/OlmaProcessor.h"

// What a host saves of a processor.
inline juce::MemoryBlock savedState (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A processor made inside a temporary Documents folder, for one test.
class ProcessorFixture : public TempDocuments
{
protected:
    void SetUp() override
    {
        TempDocuments::SetUp();
        processor = std::make_unique<OlmaProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        TempDocuments::TearDown();
    }

    std::unique_ptr<OlmaProcessor> processor;
};
