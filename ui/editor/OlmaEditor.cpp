/*
 * Sets the product's accents and theme colours, then builds the content and hands it to the scaled
 * frame, in that order, so the content is created with its colours in place. Ticks and shortcuts
 * are forwarded to the content.
 */
#include "OlmaEditor.h"

#include "common/ProductInfo.h"
#include "processor/OlmaProcessor.h"

#include "ui/design/Palette.h"
#include "ui/kit/ThemeColours.h"

namespace
{
void repaintTree (juce::Component& component)
{
    component.repaint();
    for (auto* child : component.getChildren())
        repaintTree (*child);
}
} // namespace

OlmaEditor::OlmaEditor (OlmaProcessor& processor) : OlmaEditor (processor, processor.getReadout())
{
}

OlmaEditor::OlmaEditor (OlmaProcessor& processor, const EngineReadout& readout) : ScaledEditor (processor)
{
    ziv::accents().primary = juce::Colour (product::primaryAccent);
    ziv::accents().secondary = juce::Colour (product::secondaryAccent);
    ziv::accents().warning = juce::Colour (product::hissColour);
    ziv::applyThemeColours (lookAndFeel);

    content = std::make_unique<OlmaContent> (processor, readout, [this] { onThemeChanged(); });
    setContent (content.get());
}

OlmaEditor::~OlmaEditor()
{
    // Runs before the content member is destroyed, so the base class is not left holding a pointer
    // to a deleted component.
    clearContent();
}

void OlmaEditor::tick()
{
    if (content != nullptr)
        content->tick();
}

bool OlmaEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (content != nullptr && mods.isCommandDown() && ! mods.isAltDown())
    {
        // Letter key codes arrive in upper case, so 'Z' is folded to 'z' before comparing.
        const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
        if (code == 'z' && ! mods.isShiftDown())
            return content->undo(), true;
        if ((code == 'z' && mods.isShiftDown()) || (code == 'y' && ! mods.isShiftDown()))
            return content->redo(), true;
        if (code == 'b' && ! mods.isShiftDown())
            return content->flipSlots(), true;
    }
    // Combinations not taken above, such as those with Alt, go on to the frame.
    return ScaledEditor::keyPressed (key);
}

void OlmaEditor::onThemeChanged()
{
    // The colours must change before the notice below, which makes components look them up again.
    ziv::applyThemeColours (lookAndFeel);
    sendLookAndFeelChange();
    repaint();
    if (content != nullptr)
        repaintTree (*content);
}
