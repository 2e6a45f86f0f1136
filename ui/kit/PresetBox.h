#pragma once

#include "PressableControl.h"

namespace ziv
{
// Shows the current preset's name ("PRESET  name  ▾"), with "*" after it once the preset has
// been changed, and reports clicks; it only shows what it is told through setName and
// setModified. A name too long for the box ends in an ellipsis; the tooltip shows it whole. No
// name (settings that are no preset's, as after the loaded one was deleted) shows as "Unsaved",
// in the secondary text colour, so it reads as no preset's name.
class PresetBox : public PressableControl
{
public:
    PresetBox();
    ~PresetBox() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void press() override;
    juce::String getTooltip() override;

    static constexpr const char* unnamedText = "Unsaved";

    // Sets the shown text (not the component's name); repaints only when it changes.
    void setName (const juce::String& text) override;
    void setModified (bool);
    void paint (juce::Graphics&) override;

    // --- Read by the tests alone: what the box shows. ---
    const juce::String& getDisplayText() const noexcept { return displayText; }
    bool isModified() const noexcept { return modified; }
    // Whether `name` shows whole in the box, with the "*" after it, drawn at `devicePixelsPerUnit`.
    bool showsWhole (const juce::String& name, float devicePixelsPerUnit = 1.0f) const;

    std::function<void()> onClick;

private:
    struct TextLayout
    {
        juce::Font font;
        float nameLeft, nameRight;
    };
    TextLayout layoutText (const juce::Graphics&) const;
    static bool fits (const TextLayout&, const juce::String& name);
    void updateTitle();

    juce::String displayText;
    bool modified = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
} // namespace ziv
