#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One quiet line beside the LEARN button: what Learn is doing, or what it found.
class OlmaLearnNote : public juce::Component
{
public:
    OlmaLearnNote();

    // Repaints only when the text differs from that shown.
    void setText (const juce::String&);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaLearnNote)
};
