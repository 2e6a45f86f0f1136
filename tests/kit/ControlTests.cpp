/*
 * Drives the kit's controls directly, with made-up mouse, key and slider events, and checks what
 * reaches the processor's parameters and what gets drawn. A slider or toggle change writes to its
 * parameter at once; in the other direction a knob waits for followParameter(), while a toggle
 * shows the new value straight away. Appearance is checked by rendering a component to an image
 * and comparing pixels. The theme is global state that the drawing reads, so the theme test sets
 * it before its first rendering. The typed-number parser is tested without a processor, under a
 * decimal-comma locale.
 */
#include "processor/OlmaProcessor.h"
#include "support/DecimalComma.h"
#include "support/GestureCounter.h"
#include "support/ParameterSnapshot.h"
#include "support/Render.h"
#include "support/ProcessorFixture.h"
#include "support/ThemeGuard.h"

#include "parameters/Parameters.h"
#include "ui/kit/IconButton.h"
#include "ui/kit/Knob.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/ThemeToggle.h"
#include "ui/kit/TypedValue.h"
#include "ui/kit/Toggle.h"

namespace
{
struct Controls : ProcessorFixture
{
    ziv::Knob makeKnob (const char* id, int diameter, juce::String left = {}, juce::String right = {})
    {
        return { processor->parameters, id, "CAPTION", diameter, nullptr, false, std::move (left), std::move (right) };
    }

    ThemeGuard guard;
    ziv::LookAndFeel lookAndFeel;
};
} // namespace

TEST_F (Controls, KnobSizesFollowTheDial)
{
    // Columns: diameter, left and right label, then expected width, height and dial x. The width
    // does not go below 96, so an 80 dial is centred at (96 - 80) / 2 = 8. The height is the
    // diameter plus 40, and labels add 12: 110 + 40 + 12 = 162.
    const std::tuple<int, const char*, const char*, int, int, int> cases[] = {
        { 80, "", "", 96, 120, 8 },
        { 110, "", "", 110, 150, 0 },
        { 110, "", "MAX", 110, 150, 0 },  // an empty left label hides both labels
        { 110, "MIN", "MAX", 110, 162, 0 },
    };
    for (const auto& [diameter, left, right, w, h, dialX] : cases)
    {
        ziv::Knob knob (processor->parameters, "air", "AIR", diameter, nullptr, false, left, right);
        EXPECT_EQ (knob.getWidth(), w) << diameter;
        EXPECT_EQ (knob.getHeight(), h) << diameter;
        knob.resized();
        EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (dialX, 0, diameter, diameter));
    }
}

TEST_F (Controls, KnobAndParameterMoveTogether)
{
    ziv::Knob knob (processor->parameters, "presence", "PRESENCE", 110, [] (float v) { return formatPercent (v); }, false);
    // The slider works in the parameter's real units, 0 to 100, not in the normalised 0..1.
    EXPECT_EQ (knob.slider.getValue(), 40.0);
    EXPECT_EQ (knob.slider.getMinimum(), 0.0);
    EXPECT_EQ (knob.slider.getMaximum(), 100.0);
    EXPECT_EQ (knob.slider.getDoubleClickReturnValue(), 40.0);

    // Synchronous notification, so the parameter has already changed when the next line reads it.
    knob.slider.setValue (72.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 72.5f);

    // The host's automation shows when the knob follows (the editor's tick), not at every block.
    setReal (processor->parameters, "presence", 12.0f);
    setReal (processor->parameters, "presence", 13.0f);
    // Neither write has moved the slider. The follow below takes the latest value, 13, and the 12
    // in between is not shown.
    EXPECT_EQ (knob.slider.getValue(), 72.5);
    knob.followParameter();
    EXPECT_EQ (knob.slider.getValue(), 13.0);
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 13.0f) << "following writes nothing back";
    // A step by hand starts from the value the host set, even before the knob followed it.
    setReal (processor->parameters, "presence", 30.0f);
    // The slider still stands at 13 while the parameter is at 30. A step of 1 from the parameter
    // gives 31; a step from the stale slider would give 14 and throw away the host's value.
    ASSERT_TRUE (knob.slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FLOAT_EQ (getReal (processor->parameters, "presence"), 31.0f);

    // An ID without a parameter must leave a knob that still works by itself.
    ziv::Knob unbound (processor->parameters, "nonexistent", "X", 80, nullptr, false);
    EXPECT_EQ (unbound.slider.getDoubleClickReturnValue(), 0.0);  // no default to return to
    unbound.slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (unbound.slider.getValue(), 0.5);
}

TEST_F (Controls, KnobShowsItsValueText)
{
    // Two values whose texts differ render differently in the value area only.
    ziv::Knob knob (processor->parameters, "trim", "TRIM", 80, [] (float v) { return formatDecibels (v); }, true);
    knob.setLookAndFeel (&lookAndFeel);
    knob.resized();
    // A strip 16 pixels high starting at y = 80 + 2 + 17 = 99, below the dial. The dial's own
    // movement stays outside it, so a difference comes from the text.
    const auto valueArea = juce::Rectangle<int> (0, 80 + 2 + 17, knob.getWidth(), 16);
    knob.slider.setValue (-6.0);
    const auto a = render::component (knob).getClippedImage (valueArea);
    knob.slider.setValue (6.0);
    const auto b = render::component (knob).getClippedImage (valueArea);
    // Without this, a strip left blank at −6 and drawn at +6 would pass the comparison below.
    EXPECT_FALSE (render::ink (a).isEmpty());
    EXPECT_FALSE (render::same (a, b));
    knob.setLookAndFeel (nullptr);
}

TEST_F (Controls, ToggleFollowsAndSetsItsParameter)
{
    ziv::Toggle toggle (processor->parameters, "stereo", "STEREO AIR");
    toggle.setSize (130, 22);
    EXPECT_FALSE (toggle.isOn());
    // Thumb centres: left edge plus a radius of 6, so x = 9 when off and 25 when on, at half the
    // height of 22.
    const auto thumbOff = juce::Point<int> (3 + 6, 11), thumbOn = juce::Point<int> (19 + 6, 11);
    auto image = render::component (toggle);
    EXPECT_EQ (image.getPixelAt (thumbOff.x, thumbOff.y), ziv::palette().textTertiary);

    GestureCounter counter;
    processor->addListener (&counter);
    toggle.mouseUp (render::mouseAt (toggle, { 200.0f, 10.0f }));   // released outside: nothing
    toggle.mouseUp (render::mouseAt (toggle, { 130.0f, 10.0f }));   // the right edge is outside too
    EXPECT_EQ (getReal (processor->parameters, "stereo"), 0.0f);
    EXPECT_EQ (counter.begins, 0);

    toggle.mouseUp (render::mouseAt (toggle, { 60.0f, 10.0f }));
    EXPECT_EQ (getReal (processor->parameters, "stereo"), 1.0f);
    // One click must reach the host as one complete gesture: a begin, a single change and an end.
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.changes, 1);
    // The counter is a local that dies before the fixture's processor, which would otherwise keep
    // a dangling listener.
    processor->removeListener (&counter);

    EXPECT_TRUE (toggle.isOn());
    image = render::component (toggle);
    EXPECT_EQ (image.getPixelAt (thumbOn.x, thumbOn.y), juce::Colour (0xFFFFFFFF));

    setReal (processor->parameters, "stereo", 0.0f);
    EXPECT_FALSE (toggle.isOn());
}

TEST_F (Controls, IconButtonClicksOnlyInside)
{
    ziv::IconButton button (ziv::IconButton::next);
    button.setSize (34, 34);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.mouseUp (render::mouseAt (button, { 40.0f, 10.0f }));
    EXPECT_EQ (clicks, 0);
    button.mouseUp (render::mouseAt (button, { 10.0f, 10.0f }));
    EXPECT_EQ (clicks, 1);

    ziv::IconButton other (5), previous (ziv::IconButton::previous), gear (ziv::IconButton::gear);
    for (auto* b : { &other, &previous, &gear })
        b->setSize (34, 34);
    EXPECT_TRUE (render::same (render::component (other), render::component (button)));   // unknown kinds: right chevron
    EXPECT_FALSE (render::same (render::component (previous), render::component (button)));
    EXPECT_FALSE (render::same (render::component (gear), render::component (button)));
}

TEST_F (Controls, ThemeToggleFlipsSavesAndReports)
{
    ziv::lightTheme = false;
    ziv::ThemeToggle toggle;
    toggle.setSize (62, 34);
    int changes = 0;
    toggle.onChange = [&] { ++changes; };
    const auto dark = render::component (toggle);

    toggle.mouseUp (render::mouseAt (toggle, { 500.0f, -40.0f }));  // released anywhere: still a flip
    EXPECT_TRUE (ziv::lightTheme.load());
    EXPECT_EQ (changes, 1);
    // The file is read right after the click, so the flip must be saved before mouseUp returns.
    EXPECT_EQ (kitFolder().getChildFile ("theme.txt").loadFileAsString(), "light");
    EXPECT_FALSE (render::same (dark, render::component (toggle)));

    toggle.mouseUp (render::mouseAt (toggle, { 10.0f, 10.0f }));
    EXPECT_FALSE (ziv::lightTheme.load());
    EXPECT_EQ (kitFolder().getChildFile ("theme.txt").loadFileAsString(), "dark");
    EXPECT_EQ (changes, 2);
}

TEST (TypedValues, ReadAPointOrACommaInEveryLocale)
{
    // A host running in German (its C library reads "55.5" as 55): what is typed still counts whole.
    const DecimalComma german;
    // Without the comma locale in force the cases below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE (german.active);
    // The unit may be missing or follow without a space, and an exponent is accepted. Infinity and
    // a unit other than the expected one give no value.
    const std::tuple<const char*, const char*, std::optional<double>> cases[] = {
        { "55.5", "%", 55.5 }, { "55,5", "%", 55.5 }, { "-3.4 dB", "dB", -3.4 }, { "12,25dB", "dB", 12.25 }, { "1e1", "%", 10.0 },
        { "inf", "dB", std::nullopt }, { "3.5 %", "dB", std::nullopt },
    };
    for (const auto& [text, unit, expected] : cases)
        EXPECT_EQ (ziv::parseTypedValue (text, unit), expected) << text;
}
