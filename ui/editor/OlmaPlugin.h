#pragma once

#include "processor/OlmaProcessor.h"

// The plug-in as hosts and the standalone program load it: the processor with its editor.
class OlmaPlugin final : public OlmaProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
};
