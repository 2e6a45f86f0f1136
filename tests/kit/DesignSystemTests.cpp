/*
 * Pins down the look shared by the user interface: palette colours, the saved theme, font weights,
 * letter-spaced text, panels and the colours handed to the framework's widgets. Fixed colours are
 * compared as exact ARGB values; text and panels are painted into a small image, whose inked area
 * or pixels are measured. The current theme is one global flag that palette() consults when
 * called, so a test sets the flag first and asks for colours afterwards. A LookAndFeel, by
 * contrast, holds copies and changes when applyThemeColours() runs again.
 */
#include "support/Render.h"
#include "support/TempDocuments.h"
#include "support/ThemeGuard.h"

#include "ui/kit/LookAndFeel.h"
#include "ui/design/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/design/SharedGfx.h"
#include "ui/kit/ThemeColours.h"
#include "ui/design/TrackedText.h"
#include "ui/kit/UserData.h"

namespace
{
using Theme = TempDocuments;

// Paints white 24-pixel text into a 400 × 60 image so that its inked bounds can be measured. The
// optional pointer receives the width that drawTrackedText reports, and it is filled by the time
// this returns.
juce::Image drawText (const juce::String& text, juce::Rectangle<float> area, float tracking, int justification, float* width = nullptr)
{
    return render::paint (400, 60, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        const float w = ziv::drawTrackedText (g, text, area, ziv::makeFont (24.0f, 2), tracking, justification);
        if (width != nullptr)
            *width = w;
    });
}
} // namespace

TEST (Palette, BothThemesHoldTheirThirteenColours)
{
    ThemeGuard guard;
    // Flattens a palette into a list so that one comparison covers it all. The order here must
    // match the expected lists below. The grid is the one translucent entry, with alpha 0x0E in
    // the dark theme and 0x13 in the light one.
    const auto argb = [] (const ziv::Palette& p)
    {
        return std::vector<juce::uint32> { p.text.getARGB(), p.textSecondary.getARGB(), p.textTertiary.getARGB(), p.line.getARGB(),
                                           p.panelTop.getARGB(), p.panelBottom.getARGB(), p.screenBackground.getARGB(), p.grid.getARGB(),
                                           p.switchTrack.getARGB(), p.controlFill.getARGB(), p.background.getARGB(), p.tickOff.getARGB(),
                                           p.knobTrack.getARGB() };
    };
    ziv::lightTheme = false;
    EXPECT_EQ (argb (ziv::palette()), (std::vector<juce::uint32> { 0xFFE9EEF8, 0xFF7C879A, 0xFF4A5568, 0xFF1C2432, 0xFF10151F, 0xFF0A0D14,
                                                                    0xFF05080D, 0x0EFFFFFF, 0xFF1A2230, 0xFF0B1018, 0xFF070A10, 0xFF2B3546, 0xFF151C28 }));
    ziv::lightTheme = true;
    EXPECT_EQ (argb (ziv::palette()), (std::vector<juce::uint32> { 0xFF121826, 0xFF667085, 0xFF9AA3B5, 0xFFD6DCE8, 0xFFFFFFFF, 0xFFF5F7FC,
                                                                    0xFFF3F5FA, 0x13141E46, 0xFFDDE2EC, 0xFFEEF1F7, 0xFFE7EBF3, 0xFFC6CDDA, 0xFFDFE4ED }));
    // Freshly built Accents give the defaults, whatever has been done to the shared accents()
    // object.
    EXPECT_EQ (ziv::Accents().primary.getARGB(), 0xFF24C9FFu);
    EXPECT_EQ (ziv::Accents().secondary.getARGB(), 0xFFB46BFFu);
}

TEST_F (Theme, ThemeFileIsReadLeniently)
{
    ThemeGuard guard;
    const auto file = kitFolder().getChildFile ("theme.txt");
    // Case and surrounding white space do not matter, but the whole word must match: "lightish" is
    // not light. Unknown or empty content means dark.
    const std::pair<const char*, bool> cases[] = {
        { "light", true }, { " LiGhT \r\n", true }, { "Light\n", true }, { "dark", false },
        { "7", false }, { "", false }, { "lightish", false },
    };
    for (const auto& [content, light] : cases)
    {
        ziv::userDataFolder();
        ASSERT_TRUE (file.replaceWithText (content));
        // Starting from the opposite theme makes a load that does nothing fail.
        ziv::lightTheme = ! light;
        ziv::loadTheme();
        EXPECT_EQ (ziv::lightTheme.load(), light) << content;
    }

    // Missing, or a folder of that name: the theme stays as it is.
    file.deleteFile();
    // Light is the telling start value here: a missing file treated as empty text would turn the
    // theme dark, as the "" case above does.
    ziv::lightTheme = true;
    ziv::loadTheme();
    EXPECT_TRUE (ziv::lightTheme.load());
    file.createDirectory();
    ziv::lightTheme = false;
    ziv::loadTheme();
    EXPECT_FALSE (ziv::lightTheme.load());
}

TEST_F (Theme, SaveWritesTheBareWord)
{
    ThemeGuard guard;
    ziv::lightTheme = true;
    ziv::saveTheme();
    EXPECT_EQ (kitFolder().getChildFile ("theme.txt").loadFileAsString(), "light");
    ziv::lightTheme = false;
    ziv::saveTheme();
    EXPECT_EQ (kitFolder().getChildFile ("theme.txt").loadFileAsString(), "dark");
    EXPECT_EQ (ziv::userDataFolder(), kitFolder());
}

TEST (Fonts, WeightsPickTheirFaces)
{
    auto* gfx = ziv::SharedGfx::getInstance();
    ASSERT_NE (gfx, nullptr);
    // Fatal, since this face is dereferenced further down for its name.
    ASSERT_NE (gfx->regular, nullptr);
    // Pointers are compared, so a font must use the shared face itself and not an equal copy.
    // Weights outside the range fall to the nearest end: -1 gives regular and 7 gives bold.
    EXPECT_EQ (ziv::makeFont (12, -1).getTypefacePtr(), gfx->regular);
    EXPECT_EQ (ziv::makeFont (12, 0).getTypefacePtr(), gfx->regular);
    EXPECT_EQ (ziv::makeFont (12, 1).getTypefacePtr(), gfx->medium);
    EXPECT_EQ (ziv::makeFont (12, 7).getTypefacePtr(), gfx->bold);
    EXPECT_FLOAT_EQ (ziv::makeFont (12, 1).getHeight(), 12.0f);
    EXPECT_TRUE (gfx->regular->getName().containsIgnoreCase ("Poppins"));
    EXPECT_NE (gfx->regular, gfx->medium);
    EXPECT_NE (gfx->medium, gfx->bold);
}

TEST (TrackedText, TrackingAddsBetweenCodePoints)
{
    const auto font = ziv::makeFont (24.0f, 2);
    const juce::Rectangle<float> area (10, 0, 380, 60);
    // Starts at a value no text can have, so the 0 expected for empty text must really have been
    // written.
    float width = -1;

    const auto empty = drawText ("", area, 5, juce::Justification::left, &width);
    EXPECT_EQ (width, 0.0f);
    EXPECT_TRUE (render::ink (empty).isEmpty());

    drawText ("W", area, 5, juce::Justification::left, &width);
    // A single character has no gap, so the tracking of 5 adds nothing.
    EXPECT_FLOAT_EQ (width, ziv::naturalTextWidth ("W", font));

    const juce::String accented (juce::CharPointer_UTF8 ("\xc3\xa9" "a"));  // "éa": three bytes, two characters
    drawText (accented, area, 3, juce::Justification::left, &width);
    // Two characters have one gap, so 3 is added once. Counting the three bytes instead would add
    // 6.
    EXPECT_NEAR (width, ziv::naturalTextWidth (accented, font) + 3.0f, 1e-4);

    // Tracking moves the ink: the last glyph lands 4 × 6 pixels further right.
    const auto plain = render::ink (drawText ("AIRY", area, 0, juce::Justification::left));
    const auto tracked = render::ink (drawText ("AIRY", area, 6, juce::Justification::left));
    EXPECT_EQ (tracked.getX(), plain.getX());
    // Four letters have three gaps, so the right edge moves by 3 × 6 = 18 pixels, give or take one
    // for rounding and antialiasing.
    EXPECT_NEAR (tracked.getRight() - plain.getRight(), 18, 1);
}

TEST (TrackedText, JustificationPlacesTheTrackedWidth)
{
    const juce::Rectangle<float> area (20, 5, 300, 50);
    float width = 0;
    const auto left = render::ink (drawText ("PRESENCE", area, 4, juce::Justification::centredLeft, &width));
    const auto right = render::ink (drawText ("PRESENCE", area, 4, juce::Justification::centredRight));
    const auto centred = render::ink (drawText ("PRESENCE", area, 4, juce::Justification::centred));
    // The free space is 300 minus the tracked width: right alignment moves the text by all of it,
    // centring by half. Measuring against the left-aligned ink cancels the blank margin in front
    // of the first letter.
    EXPECT_NEAR (right.getX() - left.getX(), area.getWidth() - width, 1.0);
    EXPECT_NEAR (centred.getX() - left.getX(), (area.getWidth() - width) / 2.0f, 1.0);
    // Always centred vertically, whatever the vertical flags say.
    const auto top = render::ink (drawText ("PRESENCE", area, 4, juce::Justification::topLeft));
    EXPECT_EQ (top.getY(), left.getY());
    // The area's centre is at y = 5 + 25 = 30. The tolerance allows for capitals not sitting
    // exactly in the middle of the font's line height.
    EXPECT_NEAR (left.getCentreY(), area.getCentreY(), 4);
}

TEST (Panel, DegenerateSizesStillDrawShadowAndBody)
{
    ThemeGuard guard;
    ziv::lightTheme = false;
    // The body is half a pixel wide with a corner radius of 4, far larger than itself, and
    // something must still be drawn.
    const auto image = render::paint (40, 40, [] (juce::Graphics& g) { ziv::Canvas c (g); ziv::drawPanel (c, { 10, 10, 0.5f, 0.5f }, 4); });
    EXPECT_FALSE (render::ink (image, 10).isEmpty());

    // The panel spans y = 20 to 100. Samples at 24 and 96 lie 4 pixels inside, 5 % along the
    // gradient from either end, hence a small distance instead of equality.
    const auto panel = render::paint (200, 120, [] (juce::Graphics& g) { ziv::Canvas c (g); ziv::drawPanel (c, { 20, 20, 160, 80 }, 14); });
    // The body's gradient runs from panelTop to panelBottom.
    EXPECT_LT (render::distance (panel.getPixelAt (100, 24), ziv::palette().panelTop), 12);
    EXPECT_LT (render::distance (panel.getPixelAt (100, 96), ziv::palette().panelBottom), 12);
}

TEST (ThemeColours, FollowThemeAndAccents)
{
    ThemeGuard guard;
    ziv::LookAndFeel lf;
    ziv::lightTheme = true;
    ziv::applyThemeColours (lf);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFFFFFFFFu);
    // The highlight is the accent colour made translucent, and its strength depends on the theme:
    // alpha 0x2E in light, 0x38 in dark.
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId), ziv::accents().primary.withAlpha ((juce::uint8) 0x2E));
    EXPECT_EQ (lf.findColour (juce::TextEditor::highlightColourId).getAlpha(), 0x59);
    // Fully transparent, so the slider's text box shows no outline.
    EXPECT_EQ (lf.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0u);

    ziv::lightTheme = false;
    ziv::applyThemeColours (lf);
    EXPECT_EQ (lf.findColour (juce::AlertWindow::backgroundColourId).getARGB(), 0xFF0B1018u);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getAlpha(), 0x38);
    EXPECT_EQ (lf.findColour (juce::Label::textColourId), ziv::darkPalette().text);

    const auto old = ziv::accents().primary;
    // accents() hands out the shared object itself, so this assignment changes the accent for
    // later callers, while the LookAndFeel keeps the copy it was given.
    ziv::accents().primary = juce::Colour (0xFF123456);
    EXPECT_EQ (lf.findColour (juce::CaretComponent::caretColourId), old);  // until applied again
    ziv::applyThemeColours (lf);
    EXPECT_EQ (lf.findColour (juce::CaretComponent::caretColourId).getARGB(), 0xFF123456u);
}
