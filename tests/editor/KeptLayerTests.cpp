// The screen keeps what stays still between ticks in a picture: the editor must look exactly as
// when everything is drawn afresh, at every size and in both themes, and the picture must never
// be stale after a theme flip, a resize or a preset change.
#include "processor/OlmaProcessor.h"
#include "support/Render.h"
#include "support/TempDocuments.h"
#include "support/ThemeGuard.h"

#include "DemoVoice.h"
#include "ui/editor/OlmaEditor.h"
#include "ui/kit/Palette.h"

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
// person sees. A stale layer (wrong theme, old curve, wrong size) differs by far more.
constexpr int tolerance = 8;

struct KeptLayer : TempDocuments
{
    void SetUp() override
    {
        TempDocuments::SetUp();
        processor = std::make_unique<OlmaProcessor>();
        processor->presetManager.applyFactoryPreset (1);
        editor = std::make_unique<OlmaEditor> (*processor);
    }

    void TearDown() override
    {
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
            editor->timerCallback();
        }
    }

    OlmaScreen& screen() { return editor->getContent()->screen; }

    // The editor as the kept layer draws it, and as direct drawing draws it.
    std::pair<juce::Image, juce::Image> bothWays()
    {
        auto& content = *editor->getContent();
        content.setCachingEnabled (true);
        auto kept = render::component (*editor);
        content.setCachingEnabled (false);
        auto direct = render::component (*editor);
        content.setCachingEnabled (true);
        return { kept, direct };
    }

    void expectSame (const juce::String& what)
    {
        const auto [kept, direct] = bothWays();
        const auto d = compare (kept, direct);
        EXPECT_LE (d.largest, tolerance) << what << ": differs by " << d.largest << " at " << d.at.toString();
    }

    ThemeGuard guard;
    std::unique_ptr<OlmaProcessor> processor;
    std::unique_ptr<OlmaEditor> editor;
};
} // namespace

TEST_F (KeptLayer, LooksAsDrawnAfreshInBothThemesAtThreeSizes)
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

TEST_F (KeptLayer, StaysRightAFewTicksIntoAnAnimation)
{
    editor->setSize (1320, 840);
    play (2.0);
    // The picture is kept from one tick to the next; only the moving parts are drawn over it.
    (void) render::component (*editor);
    const int builds = screen().getStaticLayerBuilds();
    for (int tick = 0; tick < 5; ++tick)
    {
        play (0.033);
        expectSame ("tick " + juce::String (tick));
    }
    EXPECT_EQ (screen().getStaticLayerBuilds(), builds) << "an unchanged screen redrew its kept layer";
}

TEST_F (KeptLayer, IsNeverStaleAfterAThemeFlipAResizeOrAPresetChange)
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

    processor->presetManager.applyFactoryPreset (9);  // "Parallel Sparkle": air 100, the curve rises
    expectSame ("after a preset change");

    auto* clean = processor->parameters.getParameter ("clean");
    clean->setValueNotifyingHost (0.0f);
    expectSame ("after switching Clean Guard off");
}

TEST_F (KeptLayer, ATickRepaintsOnlyWhatMoved)
{
    editor->setSize (1100, 700);
    play (0.5);
    const auto area = [] (const juce::RectangleList<int>& list)
    {
        juce::RectangleList<int> merged;
        for (const auto& r : list)
            merged.add (r);
        int total = 0;
        for (const auto& r : merged)
            total += r.getWidth() * r.getHeight();
        return total;
    };
    const int whole = screen().getWidth() * screen().getHeight();

    // While the audio moves everything: the particles, the arc and number, the trace.
    const auto moving = screen().getLastTickArea();
    EXPECT_TRUE (moving.containsRectangle (screen().getNumberArea()));
    EXPECT_TRUE (moving.containsRectangle (screen().getGuardArea()));
    EXPECT_LT (area (moving), whole * 4 / 10);

    // Silence: once the readout has settled and the trace is flat, only the particles move, and
    // they repaint only the parts of their ring where they are.
    auto& readout = const_cast<EngineReadout&> (processor->getReadout());
    readout.airGainDb.store (0.0f);
    readout.levelDb.store (-100.0f);
    for (int i = 0; i < 400; ++i)
        editor->timerCallback();
    const auto idle = screen().getLastTickArea();
    EXPECT_FALSE (idle.containsRectangle (screen().getGuardArea()));
    EXPECT_FALSE (idle.intersectsRectangle (screen().getNumberArea()));
    EXPECT_LT (area (idle), whole / 10);
    expectSame ("idle");
    EXPECT_TRUE (screen().isOpaque()) << "the content behind the screen would repaint on every tick";
}

// A window repaints only what each tick asked for, over what it showed before: after ticks of
// moving audio and of silence, at scale 1 and 1.6, nothing stale may remain anywhere.
TEST_F (KeptLayer, TicksPaintedOnlyWhereTheyAskedLookWhole)
{
    for (int width : { 1100, 1760 })
    {
        editor->setSize (width, juce::roundToInt ((float) width * 700.0f / 1100.0f));
        play (1.0);
        auto shown = render::component (*editor);
        auto& readout = const_cast<EngineReadout&> (processor->getReadout());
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
            editor->timerCallback();
            juce::RectangleList<int> region;
            for (const auto& r : screen().getLastTickArea())
                region.add (editor->getLocalArea (&screen(), r.toFloat()).getSmallestIntegerContainer());
            {
                juce::Graphics g (shown);
                g.reduceClipRegion (region);
                editor->paintEntireComponent (g, false);
            }
            if (tick == 29 || tick == 59)  // at the top, and after settling at the bottom
            {
                const auto d = compare (shown, render::component (*editor));
                EXPECT_LE (d.largest, 2) << width << ", tick " << tick << ": a stale pixel at " << d.at.toString() << ", off by " << d.largest;
                expectSame (juce::String (width) + ", tick " + juce::String (tick));
            }
        }
    }
}
