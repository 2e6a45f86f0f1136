// The editor keeps what stays still between ticks in pictures: it must look exactly as when
// everything is drawn afresh, at every size and in both themes; a picture must never be stale
// after a theme flip, a resize or a change of what it shows; and a tick must repaint only what
// moved, through the window's own repaint requests.
#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/RecordingWindow.h"
#include "support/Render.h"
#include "support/TempDocuments.h"
#include "support/ThemeGuard.h"

#include "DemoVoice.h"
#include "ui/editor/OlmaEditor.h"
#include "ui/kit/KeptPicture.h"
#include "ui/design/Palette.h"

namespace
{
// The largest difference of any colour channel between two pictures, and where it is.
struct Difference
{
    int largest = 0;
    juce::Point<int> at;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    if (a.getBounds() != b.getBounds())
        return { 255, {} };
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = da.getPixelColour (x, y), cb = db.getPixelColour (x, y);
            const int diff = juce::jmax (std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                         std::abs (ca.getBlue() - cb.getBlue()));
            if (diff > d.largest)
                d = { diff, { x, y } };
        }
    return d;
}

// Drawing order differs by a hair where the status line meets the panel's edge glow; nothing a
// person sees. A stale picture (wrong theme, old curve, wrong size) differs by far more.
constexpr int tolerance = 8;

int area (const juce::RectangleList<int>& list)
{
    juce::RectangleList<int> merged;
    for (const auto& r : list)
        merged.add (r);
    int total = 0;
    for (const auto& r : merged)
        total += r.getWidth() * r.getHeight();
    return total;
}

struct KeptPictures : TempDocuments
{
    void SetUp() override
    {
        TempDocuments::SetUp();
        processor = std::make_unique<OlmaProcessor>();
        processor->getSession().getPresets().applyFactoryPreset (1);
        editor = std::make_unique<OlmaEditor> (*processor, readout);
    }

    void TearDown() override
    {
        ziv::KeptPicture::setKeeping (true);
        window.reset();
        editor.reset();
        processor.reset();
        TempDocuments::TearDown();
    }

    // Plays `seconds` of the demo voice, ticking the editor every 33 ms.
    void play (double seconds)
    {
        auto voice = makeDemoVoice (48000, seconds, 2, 3);
        processor->prepareToPlay (48000, 1584);
        juce::MidiBuffer midi;
        for (int start = 0; start + 1584 <= voice.getNumSamples(); start += 1584)
        {
            juce::AudioBuffer<float> block (voice.getArrayOfWritePointers(), 2, start, 1584);
            processor->processBlock (block, midi);
            const auto& engine = processor->getReadout();  // what the audio thread published, shown
            readout.airGainDb.store (engine.airGainDb.load());
            readout.levelDb.store (engine.levelDb.load());
            readout.guardThresholdDb.store (engine.guardThresholdDb.load());
            editor->timerCallback();
        }
    }

    OlmaScreen& screen() { return editor->getContent()->screen; }

    // Where a part's area lies in the editor.
    juce::Rectangle<int> inEditor (const juce::Component& part, juce::Rectangle<int> r)
    {
        return editor->getLocalArea (&part, r.toFloat()).getSmallestIntegerContainer();
    }

    // How often each picture was drawn: the backdrop, the screen, the curve, the orb, the guard.
    std::array<int, 5> drawings()
    {
        auto& s = screen();
        return { editor->getContent()->getPictureDrawings(), s.getPictureDrawings(), s.curve.getPictureDrawings(),
                 s.orb.getPictureDrawings(), s.guard.getPictureDrawings() };
    }

    // The editor as the kept pictures draw it, and as direct drawing draws it.
    std::pair<juce::Image, juce::Image> bothWays()
    {
        auto kept = render::component (*editor);
        ziv::KeptPicture::setKeeping (false);
        auto direct = render::component (*editor);
        ziv::KeptPicture::setKeeping (true);
        return { kept, direct };
    }

    void expectSame (const juce::String& what)
    {
        const auto [kept, direct] = bothWays();
        const auto d = compare (kept, direct);
        EXPECT_LE (d.largest, tolerance) << what << ": differs by " << d.largest << " at " << d.at.toString();
    }

    // Shows the editor in a window that records what it is asked to repaint.
    RecordingWindow& showInWindow()
    {
        window = std::make_unique<RecordingWindow> (*editor);
        return *window;
    }

    ThemeGuard guard;
    std::unique_ptr<OlmaProcessor> processor;
    EngineReadout readout;  // what the screen shows, as the audio thread would publish it
    std::unique_ptr<OlmaEditor> editor;
    std::unique_ptr<RecordingWindow> window;
};
} // namespace

TEST_F (KeptPictures, LookAsDrawnAfreshInBothThemesAtThreeSizes)
{
    play (4.0);
    for (bool light : { false, true })
        for (int width : { 660, 1100, 1760 })
        {
            ziv::lightTheme = light;
            editor->setSize (width, juce::roundToInt ((float) width * 700.0f / 1100.0f));
            expectSame (juce::String (light ? "light " : "dark ") + juce::String (width));
        }
}

TEST_F (KeptPictures, StayRightAFewTicksIntoAnAnimation)
{
    editor->setSize (1320, 840);
    play (2.0);
    // The pictures are kept from one tick to the next; only the moving parts are drawn over them.
    (void) render::component (*editor);
    const auto before = drawings();
    for (int tick = 0; tick < 5; ++tick)
    {
        play (0.033);
        expectSame ("tick " + juce::String (tick));
    }
    EXPECT_EQ (drawings(), before) << "an unchanged picture was drawn again";
}

TEST_F (KeptPictures, AreNeverStaleAfterAThemeFlipAResizeOrAPresetChange)
{
    editor->setSize (1100, 700);
    play (1.0);
    ziv::lightTheme = false;
    const auto darkPicture = render::component (*editor);

    // Each change must show at once, without waiting for a tick.
    ziv::lightTheme = true;
    expectSame ("after a theme flip");
    EXPECT_GT (compare (render::component (*editor), darkPicture).largest, 100);

    editor->setSize (880, 560);
    expectSame ("after a resize");

    processor->getSession().getPresets().applyFactoryPreset (9);  // "Parallel Sparkle": air 100, the curve rises
    editor->timerCallback();
    expectSame ("after a preset change");

    setReal (processor->parameters, "clean", 0.0f);
    editor->timerCallback();
    expectSame ("after switching Clean Guard off");
}

// Turning a knob, or a host automating one, repaints only the part that shows it, and redraws no
// kept picture but the one that shows the setting.
TEST_F (KeptPictures, ASettingRepaintsOnlyThePartThatShowsIt)
{
    auto& shown = showInWindow();
    readout.airGainDb.store (0.0f);
    readout.levelDb.store (-100.0f);
    for (int i = 0; i < 200; ++i)  // settled: only the particles move
        editor->timerCallback();
    const auto particles = inEditor (screen(), screen().orb.getBounds());  // what they repaint anyway
    auto& content = *editor->getContent();

    struct Change
    {
        std::array<int, 5> drawings;  // backdrop, screen, curve's panel, orb, guard
        juce::RectangleList<int> repainted;
    };
    // What a change repaints besides the particles, the control that made it and the preset box
    // (its mark for a changed preset).
    const auto after = [&] (juce::Component* control, auto&& change)
    {
        (void) render::component (*editor);
        const auto before = drawings();
        (void) shown.takeRepaints();
        change();
        editor->timerCallback();
        Change c { {}, shown.takeRepaints() };
        c.repainted.subtract (particles);
        c.repainted.subtract (inEditor (content.header.presetBox, content.header.presetBox.getLocalBounds()));
        if (control != nullptr)
            c.repainted.subtract (inEditor (*control, control->getLocalBounds()));
        (void) render::component (*editor);
        const auto now = drawings();
        for (size_t i = 0; i < c.drawings.size(); ++i)
            c.drawings[i] = now[i] - before[i];
        return c;
    };
    using Counts = std::array<int, 5>;
    const auto curveArea = inEditor (screen(), screen().curve.getBounds()), guardArea = inEditor (screen(), screen().guard.getBounds());

    for (const auto& [what, control, set] : std::initializer_list<std::tuple<const char*, juce::Component*, std::function<void()>>> {
             { "presence", &content.presenceKnob, [&] { setReal (processor->parameters, "presence", 83.0f); } },
             { "air", &content.airKnob, [&] { setReal (processor->parameters, "air", 12.0f); } },
             { "sample rate", nullptr, [&] { processor->prepareToPlay (44100, 512); } } })
    {
        const auto c = after (control, set);
        EXPECT_EQ (c.drawings, (Counts { 0, 0, 0, 0, 0 })) << what << ": the curve is drawn over its kept panel";
        EXPECT_TRUE (curveArea.contains (c.repainted.getBounds())) << what;
        EXPECT_TRUE (c.repainted.containsRectangle (curveArea.reduced (20))) << what;
    }
    const auto clean = after (&content.cleanToggle, [&] { setReal (processor->parameters, "clean", 0.0f); });
    EXPECT_EQ (clean.drawings, (Counts { 0, 0, 0, 0, 1 }));
    EXPECT_TRUE (guardArea.contains (clean.repainted.getBounds()));
    EXPECT_TRUE (clean.repainted.containsRectangle (guardArea.reduced (20)));
    EXPECT_TRUE (after (&content.silkKnob, [&] { setReal (processor->parameters, "silk", 5.0f); }).repainted.isEmpty());
    EXPECT_EQ (after (nullptr, [&] { ziv::lightTheme = ! ziv::lightTheme.load(); }).drawings, (Counts { 1, 1, 1, 1, 1 }));
}

TEST_F (KeptPictures, ATickRepaintsOnlyWhatMoved)
{
    editor->setSize (1100, 700);
    auto& shown = showInWindow();
    play (0.5);
    (void) shown.takeRepaints();
    const int whole = screen().getWidth() * screen().getHeight();

    // While the audio moves everything: the particles, the arc and number, the trace.
    play (0.033);
    const auto moving = shown.takeRepaints();
    EXPECT_TRUE (moving.containsRectangle (inEditor (screen().orb, screen().orb.getReadoutArea())));
    EXPECT_TRUE (moving.containsRectangle (inEditor (screen().guard, screen().guard.getMovingArea())));
    EXPECT_LT (area (moving), whole * 4 / 10);
    EXPECT_TRUE (inEditor (screen(), screen().getLocalBounds()).contains (moving.getBounds())) << "beyond the screen";

    // Silence: once the readout has settled and the trace is flat, only the particles move, and
    // they repaint only the parts of their ring where they are.
    readout.airGainDb.store (0.0f);
    readout.levelDb.store (-100.0f);
    for (int i = 0; i < 400; ++i)
        editor->timerCallback();
    (void) shown.takeRepaints();
    editor->timerCallback();
    const auto idle = shown.takeRepaints();
    EXPECT_FALSE (idle.intersectsRectangle (inEditor (screen().guard, screen().guard.getMovingArea())));
    EXPECT_FALSE (idle.intersectsRectangle (inEditor (screen().orb, screen().orb.getReadoutArea())));
    EXPECT_GT (area (idle), 0);
    EXPECT_LT (area (idle), whole / 10);
    expectSame ("idle");
    EXPECT_TRUE (screen().isOpaque()) << "the content behind the screen would repaint on every tick";
}

// A window repaints only what each tick asked for, over what it showed before: after ticks of
// moving audio and of silence, at scale 1 and 1.6, nothing stale may remain anywhere.
TEST_F (KeptPictures, TicksPaintedOnlyWhereTheyAskedLookWhole)
{
    auto& shown = showInWindow();
    for (int width : { 1100, 1760 })
    {
        shown.setSize (width, juce::roundToInt ((float) width * 700.0f / 1100.0f));
        play (1.0);
        auto picture = render::component (shown);
        (void) shown.takeRepaints();
        for (int tick = 0; tick < 60; ++tick)
        {
            if (tick == 15)  // a level and a hiss limit at the top of the panel
            {
                readout.levelDb.store (0.0f);
                readout.guardThresholdDb.store (0.0f);
            }
            if (tick == 30)  // the voice stops: the readout falls, the trace settles at the bottom
            {
                readout.airGainDb.store (0.0f);
                readout.levelDb.store (-100.0f);
                readout.guardThresholdDb.store (-100.0f);
            }
            if (tick == 45)  // a host moves Presence: the curve redraws
                setReal (processor->parameters, "presence", 5.0f + (float) width / 100.0f);
            editor->timerCallback();
            shown.paintInto (picture, shown.takeRepaints());
            if (tick == 29 || tick == 59)  // at the top, and after settling at the bottom
            {
                const auto d = compare (picture, render::component (shown));
                EXPECT_LE (d.largest, 2) << width << ", tick " << tick << ": a stale pixel at " << d.at.toString() << ", off by " << d.largest;
                expectSame (juce::String (width) + ", tick " + juce::String (tick));
            }
        }
    }
}
