/*
 * Copies colours from the palette and the accents into a look-and-feel, so that the framework's
 * menus, text fields, alerts and tooltips match the theme. The table holds copies, not links:
 * after `lightTheme` changes, the function must run again on each look-and-feel, as the editor
 * does after loading the saved theme.
 */
#include "ThemeColours.h"

#include "ui/design/Palette.h"

namespace ziv
{
void applyThemeColours (juce::LookAndFeel& lf)
{
    const auto& p = palette();
    const auto& a = accents();
    const bool light = lightTheme.load();
    // Fully opaque in both themes (alpha FF), and shared by menus, alerts and tooltips.
    const juce::Colour surface (light ? 0xFFFFFFFF : 0xFF0B1018);

    lf.setColour (juce::PopupMenu::backgroundColourId, surface);
    lf.setColour (juce::PopupMenu::textColourId, p.text);
    // A translucent tint over the surface, so a highlighted row can keep the ordinary text colour
    // set next.
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, a.primary.withAlpha (light ? 0.18f : 0.22f));
    lf.setColour (juce::PopupMenu::highlightedTextColourId, p.text);
    lf.setColour (juce::PopupMenu::headerTextColourId, p.textSecondary);
    lf.setColour (juce::Label::textColourId, p.text);
    lf.setColour (juce::TextEditor::textColourId, p.text);
    lf.setColour (juce::TextEditor::backgroundColourId, p.controlFill);
    lf.setColour (juce::TextEditor::outlineColourId, p.line);
    lf.setColour (juce::TextEditor::focusedOutlineColourId, a.primary);
    lf.setColour (juce::TextEditor::highlightColourId, a.primary.withAlpha (0.35f));
    lf.setColour (juce::CaretComponent::caretColourId, a.primary);
    lf.setColour (juce::TextButton::textColourOffId, p.text);
    lf.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
    // Alpha 00 makes the outline round a slider's text box invisible.
    lf.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    lf.setColour (juce::AlertWindow::backgroundColourId, surface);
    lf.setColour (juce::AlertWindow::textColourId, p.text);
    lf.setColour (juce::AlertWindow::outlineColourId, a.primary);
    lf.setColour (juce::TooltipWindow::backgroundColourId, surface);
    lf.setColour (juce::TooltipWindow::textColourId, p.text);
    lf.setColour (juce::TooltipWindow::outlineColourId, p.line);
}
} // namespace ziv
