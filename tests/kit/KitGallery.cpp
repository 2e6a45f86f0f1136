// Renders every control of the kit in both themes into the build's review folder
// (review/kit-dark.png, review/kit-light.png) for a person to look at.
#include "processor/OlmaProcessor.h"
#include "support/Render.h"
#include "support/TempDocuments.h"
#include "support/ThemeGuard.h"

#include "parameters/Parameters.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Knob.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Panel.h"
#include "ui/design/Palette.h"
#include "ui/kit/ThemeColours.h"
#include "ui/kit/ThemeToggle.h"
#include "ui/kit/Toggle.h"

namespace
{
struct Gallery : juce::Component
{
    explicit Gallery (OlmaProcessor& p)
        : presence (p.parameters, "presence", "PRESENCE", 110, [] (float v) { return formatPercent (v); }, false),
          air (p.parameters, "air", "AIR", 160, [] (float v) { return formatPercent (v); }, false, "0", "100"),
          trim (p.parameters, "trim", "TRIM", 80, [] (float v) { return formatDecibels (v); }, true),
          mix (p.parameters, "mix", "MIX", 80, nullptr, false),
          clean (p.parameters, "clean", "CLEAN"), stereo (p.parameters, "stereo", "STEREO AIR"),
          previous (ziv::IconButton::previous), next (ziv::IconButton::next), gear (ziv::IconButton::gear),
          save ("SAVE"), cancel ("CANCEL"), dark ("DARK")
    {
        save.getProperties().set ("primary", true);
        dark.getProperties().set ("dark", true);
        for (juce::Component* c : std::initializer_list<juce::Component*> { &presence, &air, &trim, &mix, &clean, &stereo, &previous,
                                                                            &next, &gear, &theme, &save, &cancel, &dark })
            addAndMakeVisible (c);
        presence.setTopLeftPosition (20, 20);
        air.setTopLeftPosition (150, 20);
        trim.setTopLeftPosition (330, 40);
        mix.setTopLeftPosition (440, 40);
        clean.setBounds (560, 40, 130, 22);
        stereo.setBounds (560, 78, 130, 22);
        previous.setBounds (560, 120, 34, 34);
        next.setBounds (600, 120, 34, 34);
        gear.setBounds (640, 120, 34, 34);
        theme.setBounds (560, 164, 62, 34);
        save.setBounds (20, 230, 110, 34);
        cancel.setBounds (140, 230, 110, 34);
        dark.setBounds (260, 230, 110, 34);
        setSize (720, 290);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (ziv::palette().background);
        ziv::Canvas canvas (g);
        ziv::drawPanel (canvas, getLocalBounds().toFloat().reduced (8), 14);
    }

    ziv::Knob presence, air, trim, mix;
    ziv::Toggle clean, stereo;
    ziv::IconButton previous, next, gear;
    ziv::ThemeToggle theme;
    juce::TextButton save, cancel, dark;
};

using KitGallery = TempDocuments;
} // namespace

TEST_F (KitGallery, RendersEveryControlInBothThemes)
{
    ThemeGuard guard;
    OlmaProcessor processor;
    processor.parameters.getParameter ("clean")->setValueNotifyingHost (1.0f);
    ziv::LookAndFeel lookAndFeel;
    Gallery gallery (processor);
    gallery.setLookAndFeel (&lookAndFeel);

    std::map<bool, juce::Image> images;
    for (bool light : { false, true })
    {
        ziv::lightTheme = light;
        ziv::applyThemeColours (lookAndFeel);
        images[light] = render::component (gallery, 2.0f);
        render::saveForReview (images[light], light ? "kit-light" : "kit-dark");
        EXPECT_EQ (images[light].getPixelAt (4, 4), ziv::palette().background);
    }
    EXPECT_FALSE (render::same (images[false], images[true]));
    gallery.setLookAndFeel (nullptr);
}
