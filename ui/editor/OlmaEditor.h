#pragma once

#include "OlmaContent.h"
#include "ui/kit/ScaledEditor.h"

class OlmaProcessor;

// The plug-in's editor window: the product's accents, and its content shown by the scaled frame.
class OlmaEditor : public ziv::ScaledEditor
{
public:
    explicit OlmaEditor (OlmaProcessor&);
    // Showing `readout` in place of the processor's (what a test or a benchmark publishes).
    OlmaEditor (OlmaProcessor&, const EngineReadout& readout);
    ~OlmaEditor() override;

    void tick() override;
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on a Mac).
    bool keyPressed (const juce::KeyPress&) override;

    OlmaContent* getContent() const noexcept { return content.get(); }  // read by the tests and benchmarks alone

private:
    void onThemeChanged();

    std::unique_ptr<OlmaContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaEditor)
};
