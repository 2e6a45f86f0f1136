// Paint costs of the editor: one full repaint of the screen and of the whole editor into an
// image at scale 1.0 and 1.6 in both themes, opening (construct + first paint) an editor, what
// one timer tick repaints and what a theme flip repaints, as a window's peer paints them.
#include "BenchEnvironment.h"
#include "processor/OlmaProcessor.h"
#include "support/RecordingWindow.h"
#include "ui/editor/OlmaEditor.h"
#include "ui/kit/KeptPicture.h"
#include "ui/design/Palette.h"

#include <benchmark/benchmark.h>

namespace
{
OlmaProcessor& processor()
{
    static OlmaProcessor p;
    return p;
}

// What the editors show in place of the audio thread's readout.
EngineReadout& published()
{
    static EngineReadout r;
    return r;
}

// A live-looking screen: a boost, a level history and a hiss limit.
void warmUp (OlmaEditor& editor)
{
    auto& readout = published();
    for (int i = 0; i < 150; ++i)
    {
        readout.airGainDb.store (6.0f + 3.0f * std::sin (0.1f * (float) i));
        readout.levelDb.store (-30.0f + 20.0f * std::sin (0.07f * (float) i));
        readout.guardThresholdDb.store (-55.0f);
        editor.timerCallback();
    }
}

void paintInto (juce::Component& component, float scale, juce::Image& image)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
}

void repaint (benchmark::State& state, bool screenOnly)
{
    const bool light = state.range (0) != 0;
    const float scale = (float) state.range (1) / 10.0f;
    ziv::lightTheme = light;
    OlmaEditor editor (processor(), published());
    warmUp (editor);
    juce::Component& target = screenOnly ? static_cast<juce::Component&> (editor.getContent()->screen) : editor;
    if (! screenOnly)
        editor.setSize (juce::roundToInt (1100 * scale), juce::roundToInt (700 * scale));
    const float imageScale = screenOnly ? scale : 1.0f;  // the editor scales itself
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) target.getWidth() * imageScale),
                       juce::roundToInt ((float) target.getHeight() * imageScale), true);
    for (auto _ : state)
    {
        editor.timerCallback();  // a new frame of the animation, as the timer would give
        paintInto (target, imageScale, image);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
    state.SetLabel (juce::String (light ? "light" : "dark").toStdString());
}

// The editor at a window size in a window that records what it is asked to repaint, animated for
// a while, painted as its window's peer paints it: into an image the window's size, clipped to the
// region that was asked to repaint.
struct SizedEditor
{
    explicit SizedEditor (float scale)
        : editor (processor(), published()),
          image (juce::Image::RGB, juce::roundToInt (1100 * scale), juce::roundToInt (700 * scale), true)
    {
        window.setSize (image.getWidth(), image.getHeight());
        warmUp (editor);
        paint (editor.getLocalBounds());
    }

    ~SizedEditor() { ziv::KeptPicture::setKeeping (true); }

    void paint (const juce::RectangleList<int>& region) { window.paintInto (image, region); }

    OlmaEditor editor;
    RecordingWindow window { editor };
    juce::Image image;
};

// One tick as the timer gives it: the readout moves, Air too when a host automates it, and the
// editor repaints what moved. With kept=0 everything is drawn afresh, the whole screen every tick,
// as before the pictures were kept: the figure to compare with.
void TickRepaint (benchmark::State& state)
{
    ziv::lightTheme = state.range (0) != 0;
    SizedEditor sized ((float) state.range (1) / 10.0f);
    const bool kept = state.range (2) != 0, automated = state.range (3) != 0;
    auto& screen = sized.editor.getContent()->screen;
    ziv::KeptPicture::setKeeping (kept);
    screen.setOpaque (kept);
    auto* air = processor().parameters.getParameter ("air");

    auto& readout = published();
    int i = 0;
    for (auto _ : state)
    {
        readout.airGainDb.store (6.0f + 3.0f * std::sin (0.1f * (float) i));
        readout.levelDb.store (-30.0f + 20.0f * std::sin (0.07f * (float) ++i));
        if (automated)
            air->setValueNotifyingHost (0.5f + 0.5f * std::sin (0.1f * (float) i));
        sized.editor.timerCallback();
        auto region = sized.window.takeRepaints();
        if (! kept)
            region = sized.editor.getLocalArea (&screen, screen.getLocalBounds().toFloat()).getSmallestIntegerContainer();
        sized.paint (region);
        benchmark::DoNotOptimize (sized.image.getPixelAt (10, 10));
    }
    air->setValueNotifyingHost (0.5f);
    state.SetLabel (ziv::lightTheme ? "light" : "dark");
}

// A theme flip: everything is drawn anew, the screen's kept layer too.
// With kept=0 everything is drawn directly, as before the backdrop and the screen kept layers:
// the figure to compare with.
void FullRepaint (benchmark::State& state)
{
    ziv::lightTheme = false;
    SizedEditor sized ((float) state.range (0) / 10.0f);
    ziv::KeptPicture::setKeeping (state.range (1) != 0);
    for (auto _ : state)
    {
        ziv::lightTheme = ! ziv::lightTheme;
        sized.paint (sized.editor.getLocalBounds());
        benchmark::DoNotOptimize (sized.image.getPixelAt (10, 10));
    }
}

// Where a full repaint at scale 1.6 goes: each part's own paint, alone, as a theme flip redraws it.
void FullRepaintPart (benchmark::State& state)
{
    ziv::lightTheme = false;
    SizedEditor sized (1.6f);
    auto& c = *sized.editor.getContent();
    juce::Component* parts[] = { &c, &c.header, &c.screen, &c.presenceKnob, &c.trimKnob, &c.cleanToggle };
    const char* names[] = { "content backdrop", "header", "screen", "presence knob", "trim knob", "clean switch" };
    auto& part = *parts[state.range (0)];
    for (auto _ : state)
    {
        ziv::lightTheme = ! ziv::lightTheme;
        juce::Graphics g (sized.image);
        g.addTransform (juce::AffineTransform::scale (1.6f));
        if (&part == &c)
            part.paint (g);
        else
            part.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (sized.image.getPixelAt (10, 10));
    }
    state.SetLabel (names[state.range (0)]);
}

void ScreenRepaint (benchmark::State& state) { repaint (state, true); }
void EditorRepaint (benchmark::State& state) { repaint (state, false); }

void EditorOpen (benchmark::State& state)
{
    ziv::lightTheme = false;
    juce::Image image (juce::Image::ARGB, 1100, 700, true);
    for (auto _ : state)
    {
        OlmaEditor editor (processor(), published());
        paintInto (editor, 1.0f, image);
        benchmark::DoNotOptimize (image.getPixelAt (10, 10));
    }
}
} // namespace

BENCHMARK (ScreenRepaint)->ArgsProduct ({ { 0, 1 }, { 10, 16 } })->ArgNames ({ "light", "scale10x" })->Unit (benchmark::kMillisecond);
BENCHMARK (EditorRepaint)->ArgsProduct ({ { 0, 1 }, { 10, 16 } })->ArgNames ({ "light", "scale10x" })->Unit (benchmark::kMillisecond);
BENCHMARK (EditorOpen)->Unit (benchmark::kMillisecond);
BENCHMARK (TickRepaint)->ArgsProduct ({ { 0, 1 }, { 6, 10, 16 }, { 0, 1 }, { 0, 1 } })->ArgNames ({ "light", "scale10x", "kept", "automated" })->Unit (benchmark::kMillisecond);
BENCHMARK (FullRepaintPart)->DenseRange (0, 5)->ArgNames ({ "part" })->Unit (benchmark::kMillisecond);
BENCHMARK (FullRepaint)->ArgsProduct ({ { 10, 16 }, { 0, 1 } })->ArgNames ({ "scale10x", "kept" })->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    BenchEnvironment environment ("ziv-olma-bench");
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
