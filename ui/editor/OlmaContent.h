#pragma once

#include "common/ProductInfo.h"

#include "OlmaScreen.h"
#include "ui/kit/Header.h"
#include "ui/kit/KeptPicture.h"
#include "ui/kit/Knob.h"
#include "ui/kit/Toggle.h"

class OlmaProcessor;
class Session;

// The editor's 1100 × 700 design-size content: header (with A/B), screen, five knobs and five switches
// bound to the parameters, and the backdrop behind them. The backdrop (background, glows, panels,
// footer) is a kept picture: drawn anew only when the size, the scale, the theme or the accents change.
class OlmaContent : public juce::Component
{
public:
    OlmaContent (OlmaProcessor&, const EngineReadout&, std::function<void()> onThemeChanged);
    ~OlmaContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void tick();

    int getPictureDrawings() const noexcept { return backdrop.getDrawings(); }

    // Shows the preset manager's current name in the preset box, and whether it was changed.
    void refreshPresetName();

    void undo();
    void redo();
    // The gear menu: "Undo …", "Redo …", and "Visit DORIM" when the build has the maker's real
    // web address (not while it is a placeholder under a domain reserved for examples).
    juce::PopupMenu buildGearMenu (const juce::String& websiteUrl = product::websiteUrl);

    OlmaProcessor& processor;
    Session& session;
    ziv::Header header;
    OlmaScreen screen;
    ziv::Knob presenceKnob, airKnob, silkKnob, trimKnob, mixKnob;
    ziv::Toggle cleanToggle, stereoToggle, bypassToggle, matchToggle, listenToggle;

    // A/B: shows the other slot; copies the shown slot into the other.
    void flipSlots();
    void copySlot();
    // "Learn from a file...": the system's file chooser (asynchronous, as a plug-in's must be),
    // then the screen's LEARN on the file chosen.
    void chooseLearnFile();

private:
    void showGearMenu();
    std::unique_ptr<juce::FileChooser> learnFileChooser;
    // Each control's one line on what it does (its tooltip's second line, its help for screen readers).
    void explainControls();
    void showSlots();
    void drawBackdrop (ziv::Canvas&);

    ziv::KeptPicture backdrop { ziv::KeptPicture::Coverage::opaque };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaContent)
};
