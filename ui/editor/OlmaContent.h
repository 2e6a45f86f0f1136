#pragma once

#include "OlmaScreen.h"
#include "ui/kit/DeviceLayer.h"
#include "ui/kit/Header.h"
#include "ui/kit/Knob.h"
#include "ui/kit/Toggle.h"

class OlmaProcessor;

// The editor's 1100 × 700 design-size content: header, screen, five knobs and three switches
// bound to the parameters, and the backdrop behind them. The backdrop (background, glows, panels,
// footer) is drawn once into a picture at the device's pixels, kept until the size, the scale,
// the theme or the accents change.
class OlmaContent : public juce::Component
{
public:
    OlmaContent (OlmaProcessor&, std::function<void()> onThemeChanged);
    ~OlmaContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void tick();

    // Off: the backdrop and the screen draw everything afresh on every paint, as the picture their
    // kept layers must match.
    void setCachingEnabled (bool shouldCache);
    int getBackdropBuilds() const noexcept { return backdropBuilds; }

    // Shows the preset manager's current name in the preset box, and whether it was changed.
    void refreshPresetName();

    void undo();
    void redo();
    // The gear menu: "Undo …", "Redo …", and the website.
    juce::PopupMenu buildGearMenu();

    OlmaProcessor& processor;
    ziv::Header header;
    OlmaScreen screen;
    ziv::Knob presenceKnob, airKnob, silkKnob, trimKnob, mixKnob;
    ziv::Toggle cleanToggle, stereoToggle, bypassToggle;

private:
    void showGearMenu();
    // The backdrop; into `layer` when given, with its glows composited straight into its pixels.
    void drawBackdrop (juce::Graphics&, ziv::DeviceLayer* layer);

    struct BackdropKey
    {
        ziv::DeviceLayer::Placement placement;
        bool light = false;
        juce::uint32 primary = 0, secondary = 0;
        bool operator!= (const BackdropKey& o) const
        {
            return placement != o.placement || light != o.light || primary != o.primary || secondary != o.secondary;
        }
    };

    bool cachingEnabled = true;
    ziv::DeviceLayer backdrop;
    BackdropKey backdropKey;
    int backdropBuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaContent)
};
