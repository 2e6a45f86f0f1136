/*
 * Checks how the kit's look draws knobs and buttons and which fonts it picks, mostly by reading
 * pixels of rendered images. KnobPixels renders one knob when it is built and then turns a
 * position on the scale into a pixel, so the tests can speak of ticks and arcs from 0 to 1. The
 * knob tests share a fixture that sets the dark theme before a knob is drawn. The button tests
 * compare whole pictures or look for glow around the bounds.
 */
#include <gtest/gtest.h>

#include "support/Render.h"
#include "support/ThemeGuard.h"

#include "ui/kit/LookAndFeel.h"
#include "ui/design/Palette.h"
#include "ui/design/SharedGfx.h"

namespace
{
const juce::Colour backdrop (0xFFFF0000);  // far from every knob colour

struct KnobPixels
{
    // R is the radius the sampling factors refer to, 97 for a 200 pixel knob. The picture is taken
    // here, so the theme must be set before an instance is built.
    KnobPixels (float size, float proportion, bool bipolar = false, bool highlighted = false, bool enabled = true)
        : D (size), R (size / 2 - 3)
    {
        image = render::paint ((int) size, (int) size, [&] (juce::Graphics& g)
                               { ziv::LookAndFeel().drawKnob (g, { 0, 0, size, size }, proportion, bipolar, highlighted, enabled); },
                               backdrop);
    }

    // t runs from 0 at the lower left over 0.5 at the top to 1 at the lower right, 270 degrees in
    // all starting at -135. Taking off 0.5 turns a coordinate into the index of the pixel around
    // it: the tick at 0.5 on a 200 pixel knob is read at 100, 8.
    juce::Colour at (float t, float radiusFactor) const
    {
        const float angle = t * 4.712389f - 2.3561945f;
        return image.getPixelAt (juce::roundToInt (D / 2 + radiusFactor * R * std::sin (angle) - 0.5f),
                                 juce::roundToInt (D / 2 - radiusFactor * R * std::cos (angle) - 0.5f));
    }

    juce::Colour tick (float t) const { return at (t, 0.94f); }
    juce::Colour arc (float t) const  { return at (t, 0.78f); }

    static juce::Colour litColour (float t) { return ziv::accents().primary.interpolatedWith (ziv::accents().secondary, t); }

    float D, R;
    juce::Image image;
};

struct KnobDrawing : testing::Test
{
    ThemeGuard guard;
    void SetUp() override { ziv::lightTheme = false; }
};
} // namespace

TEST_F (KnobDrawing, ProportionZeroLightsOnlyTheFirstTick)
{
    const KnobPixels knob (200, 0.0f);
    EXPECT_LT (render::distance (knob.tick (0.0f), KnobPixels::litColour (0.0f)), 60);
    EXPECT_LT (render::distance (knob.tick (1.0f / 40), ziv::palette().tickOff), 60);
    EXPECT_LT (render::distance (knob.tick (1.0f), ziv::palette().tickOff), 60);
    EXPECT_LT (render::distance (knob.arc (0.5f), ziv::palette().knobTrack), 30);   // no value arc
}

TEST_F (KnobDrawing, ProportionOneLightsEveryTickAndTheWholeArc)
{
    const KnobPixels knob (200, 1.0f);
    // Every eighth tick, so i / 40 lands exactly on a tick of the large scale: 0, 0.2 and on to 1.
    for (int i = 0; i <= 40; i += 8)
        EXPECT_LT (render::distance (knob.tick ((float) i / 40), KnobPixels::litColour ((float) i / 40)), 60) << i;
    for (float t : { 0.1f, 0.5f, 0.9f })
        EXPECT_GT (render::distance (knob.arc (t), ziv::palette().knobTrack), 150) << t;
}

TEST_F (KnobDrawing, BipolarStartsAtTheTop)
{
    // Bipolar at the middle has nothing to span, so a single tick is lit; those two steps away, 18
    // and 22 of 40, are off.
    const KnobPixels centre (200, 0.5f, true);
    EXPECT_LT (render::distance (centre.tick (0.5f), KnobPixels::litColour (0.5f)), 60);
    EXPECT_LT (render::distance (centre.tick (0.45f), ziv::palette().tickOff), 60);
    EXPECT_LT (render::distance (centre.tick (0.55f), ziv::palette().tickOff), 60);
    EXPECT_LT (render::distance (centre.arc (0.4f), ziv::palette().knobTrack), 30);

    // At 0.25 the lit part reaches from the value up to the middle: 0.3 is in it, 0.2 is before
    // the value and 0.6 past the middle.
    const KnobPixels quarter (200, 0.25f, true);
    EXPECT_LT (render::distance (quarter.tick (0.3f), KnobPixels::litColour (0.3f)), 60);
    EXPECT_LT (render::distance (quarter.tick (0.2f), ziv::palette().tickOff), 60);
    EXPECT_LT (render::distance (quarter.tick (0.6f), ziv::palette().tickOff), 60);
    EXPECT_GT (render::distance (quarter.arc (0.4f), ziv::palette().knobTrack), 150);
    EXPECT_LT (render::distance (quarter.arc (0.6f), ziv::palette().knobTrack), 30);
}

TEST_F (KnobDrawing, AboveOneFiftyPixelsTheScaleHasFortyIntervals)
{
    // The tick at 1/40 exists on the large scale only; the small one has 26 intervals.
    const KnobPixels small (150, 0.0f), large (151, 0.0f);
    EXPECT_LT (render::distance (large.tick (1.0f / 40), ziv::palette().tickOff), 80);
    // With 26 intervals 1/40 falls between the ticks at 0 and 0.038, so the red backdrop shows
    // there.
    EXPECT_GT (render::distance (small.tick (1.0f / 40), ziv::palette().tickOff), 200);
    EXPECT_LT (render::distance (small.tick (1.0f / 26), ziv::palette().tickOff), 80);
}

TEST_F (KnobDrawing, DisabledIsDimmerAndHoverStrengthensTheRim)
{
    const KnobPixels enabled (200, 1.0f), disabled (200, 1.0f, false, false, false);
    // Over the red backdrop a fainter tick and cap let more of the red through.
    EXPECT_LT (disabled.tick (0.5f).getBlue(), enabled.tick (0.5f).getBlue() - 60);
    const juce::Colour white (0xFFFFFFFF);
    EXPECT_LT (render::distance (enabled.arc (1.0f), white), 20);  // the end dot
    EXPECT_GT (render::distance (disabled.arc (1.0f), white), 150);

    const KnobPixels plain (200, 0.0f), hovered (200, 0.0f, false, true);
    const float rim = 0.64f;
    const auto plainRim = plain.at (0.5f, rim), hoveredRim = hovered.at (0.5f, rim);
    EXPECT_GT (hoveredRim.getBlue(), plainRim.getBlue());
    EXPECT_LT (render::distance (plain.tick (0.3f), hovered.tick (0.3f)), 2);  // nothing else changes
}

TEST_F (KnobDrawing, TooSmallDrawsNothing)
{
    // A width of 9.9 is enough to stop the drawing, although the height is 40.
    const auto image = render::paint (20, 20, [] (juce::Graphics& g) { ziv::LookAndFeel().drawKnob (g, { 0, 0, 9.9f, 40 }, 0.5f, false, false, true); });
    EXPECT_TRUE (render::ink (image, 0).isEmpty());
}

TEST (LookAndFeelFonts, SizesFollowTheComponents)
{
    ziv::LookAndFeel lf;
    juce::Label label;
    // The label's font follows its height but is held at 14 for a height of 40 and at 10 for one
    // of 10.
    for (auto [height, expected] : { std::pair<int, float> { 20, 12.0f }, { 40, 14.0f }, { 10, 10.0f } })
    {
        label.setSize (100, height);
        const auto font = lf.getLabelFont (label);
        EXPECT_FLOAT_EQ (font.getHeight(), expected) << height;
        EXPECT_EQ (font.getTypefacePtr(), ziv::SharedGfx::getInstance()->medium);
    }
    juce::TextButton button;
    // Button text is 0.32 of the height, 10.88 for 34, until the cap of 13: a height of 100 would
    // give 32.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 34).getHeight(), 34 * 0.32f);
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 100).getHeight(), 13.0f);
    EXPECT_EQ (lf.getTextButtonFont (button, 34).getTypefacePtr(), ziv::SharedGfx::getInstance()->bold);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_EQ (lf.getTypefaceForFont (ziv::makeFont (12.0f, 0).boldened()), ziv::SharedGfx::getInstance()->bold);
    EXPECT_EQ (lf.getTypefaceForFont (ziv::makeFont (12.0f, 1)), ziv::SharedGfx::getInstance()->regular);
}

TEST (LookAndFeelButtons, ToggledOnLooksPrimaryAndNonPrimaryShowsNoPress)
{
    ThemeGuard guard;
    ziv::LookAndFeel lf;
    // The pressed state is passed in by hand and the same transparent colour goes in each time, so
    // differences come from the button's own state or from down.
    const auto draw = [&] (juce::TextButton& b, bool down)
    {
        b.setSize (120, 34);
        return render::paint (120, 34, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, b, {}, false, down); });
    };
    juce::TextButton primary ("SAVE"), toggled ("SAVE"), plain ("CANCEL");
    primary.getProperties().set ("primary", true);
    toggled.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (render::same (draw (primary, false), draw (toggled, false)));
    EXPECT_FALSE (render::same (draw (primary, false), draw (primary, true)));
    EXPECT_TRUE (render::same (draw (plain, false), draw (plain, true)));
}

TEST (LookAndFeelButtons, APrimaryButtonsGlowIsDrawnWhole)
{
    // A SAVE button on a plain backdrop: its glow reaches 3 pixels beyond its bounds, softly
    // rounded, instead of stopping at the bounds as a hard square frame.
    ThemeGuard guard;
    ziv::LookAndFeel lf;
    juce::Component backdrop;
    backdrop.setSize (200, 80);
    backdrop.setOpaque (true);
    juce::TextButton save ("SAVE");
    save.getProperties().set ("primary", true);
    save.setLookAndFeel (&lf);
    save.setBounds (40, 23, 120, 34);
    backdrop.addAndMakeVisible (save);

    const auto render = [&]
    {
        return render::paint (200, 80, [&] (juce::Graphics& g) { backdrop.paintEntireComponent (g, false); }, juce::Colours::black);
    };
    const auto cut = render();
    ziv::showGlowWhole (save);
    const auto whole = render();

    // The button covers 40 to 160 across and 23 to 57 down, so 39 is the first column outside it
    // and 21 the second row above it.
    const auto glowAt = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.05f; };
    // Just outside the left edge, half way down: glow now, nothing before.
    EXPECT_FALSE (glowAt (cut, 39, 40));
    EXPECT_TRUE (glowAt (whole, 39, 40));
    EXPECT_TRUE (glowAt (whole, 161, 40));
    EXPECT_TRUE (glowAt (whole, 100, 21));
    // Beyond the glow's reach, and at the rounded corner, the backdrop stays untouched.
    EXPECT_FALSE (glowAt (whole, 36, 40));
    EXPECT_FALSE (glowAt (whole, 38, 21));
    save.setLookAndFeel (nullptr);
}
