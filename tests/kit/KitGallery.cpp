// Renders every control of the kit in both themes into the build's review folder
// (review/kit-dark.png, review/kit-light.png) for a person to look at.
#include "processor/OlmaProcessor.h"
#include "support/Render.h"
#include "support/TempDocuments.h"
#include "support/ThemeGuard.h"

#include "parameters/Parameters.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/ProgressButton.h"
#include "ui/kit/Knob.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Panel.h"
#include "ui/design/Palette.h"
#include "ui/kit/ThemeColours.h"
#include "ui/kit/ThemeToggle.h"
#include "ui/kit/Toggle.h"

namespace
{
// Places the controls at fixed spots in a 720 by 290 area. The knobs and toggles are built on the
// processor's parameters, so the processor must outlive the gallery; the test declares it first.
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
        // The look reads this property when it draws the button's background, so only SAVE gets
        // the primary style.
        save.getProperties().set ("primary", true);
        dark.getProperties().set ("dark", true);
        // idle never gets a progress, so the pair shows a button at work beside one at rest.
        running.setProgress (0.4f, "listening");
        for (juce::Component* c : std::initializer_list<juce::Component*> { &presence, &air, &trim, &mix, &clean, &stereo, &previous,
                                                                            &next, &gear, &theme, &save, &cancel, &dark, &idle, &running })
            addAndMakeVisible (c);
        // setTopLeftPosition keeps a component's size, so the knobs must have sized themselves in
        // their constructors.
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
        idle.setBounds (400, 233, 104, 28);
        running.setBounds (520, 233, 104, 28);
        setSize (720, 290);
    }

    void paint (juce::Graphics& g) override
    {
        // The 8 unit margin around the panel stays plain background, which the test samples.
        g.fillAll (ziv::palette().background);
        ziv::Canvas canvas (g);
        ziv::drawPanel (canvas, getLocalBounds().toFloat().reduced (8), 14);
    }

    ziv::Knob presence, air, trim, mix;
    ziv::Toggle clean, stereo;
    ziv::IconButton previous, next, gear;
    ziv::ThemeToggle theme;
    juce::TextButton save, cancel, dark;
    ziv::ProgressButton idle { "LEARN", "CANCEL" }, running { "LEARN", "CANCEL" };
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
        // The flag has to be switched first: applyThemeColours is handed only the look, and
        // palette() follows the flag as well.
        ziv::lightTheme = light;
        ziv::applyThemeColours (lookAndFeel);
        images[light] = render::component (gallery, 2.0f);
        render::saveForReview (images[light], light ? "kit-light" : "kit-dark");
        // At scale 2 this pixel lies at 2, 2 in the gallery, inside the margin the panel leaves
        // free.
        EXPECT_EQ (images[light].getPixelAt (4, 4), ziv::palette().background);
    }
    EXPECT_FALSE (render::same (images[false], images[true]));

    // The progress ring: drawn in the primary accent over 40 % of its turn, clockwise from twelve.
    const auto ring = [&] (ziv::ProgressButton& b, float turn)
    {
        // The ring's centre is 15, 14 from the button's corner and its radius is 6. For running at
        // a turn of 0.2 the angle is 72 degrees, the point 540.7, 245.1 and the pixel 1081, 490 at
        // scale 2.
        const auto centre = b.getBounds().toFloat().getTopLeft() + juce::Point<float> (15.0f, 14.0f);
        const float angle = turn * juce::MathConstants<float>::twoPi;
        const auto at = centre + juce::Point<float> (6.0f * std::sin (angle), -6.0f * std::cos (angle));
        return images[true].getPixelAt (juce::roundToInt (at.x * 2.0f), juce::roundToInt (at.y * 2.0f));
    };
    // Read after the loop, while the light theme is still set, to match images[true].
    const auto primary = ziv::accents().primary;
    const auto near = [&] (juce::Colour c) { return std::abs (c.getRed() - primary.getRed()) + std::abs (c.getGreen() - primary.getGreen()) + std::abs (c.getBlue() - primary.getBlue()) < 60; };
    // A turn of 0.2 lies within the 0.4 that is done and 0.7 beyond it; idle has no arc even at
    // 0.2.
    EXPECT_TRUE (near (ring (gallery.running, 0.2f)));
    EXPECT_FALSE (near (ring (gallery.running, 0.7f)));
    EXPECT_FALSE (near (ring (gallery.idle, 0.2f)));
    EXPECT_EQ (gallery.running.getStateText(), "listening, 40 %");
    EXPECT_EQ (gallery.idle.getStateText(), "");
    // setLookAndFeel takes no ownership, so the gallery lets go of the look before either is
    // destroyed.
    gallery.setLookAndFeel (nullptr);
}
