#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/Render.h"
#include "support/ProcessorFixture.h"
#include "support/ThemeGuard.h"

#include "engine/EnhancerEngine.h"
#include "ui/editor/OlmaScreen.h"
#include "ui/design/Palette.h"

#include <cmath>

namespace
{
struct Screen : ProcessorFixture
{
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        screen = std::make_unique<OlmaScreen> (*processor, readout);
        screen->setSize (1036, 316);
    }
    void TearDown() override
    {
        screen.reset();
        ProcessorFixture::TearDown();
    }

    // The readout cells, as the audio thread would publish them.
    void publish (float airDb, float levelDb, float guardDb)
    {
        readout.airGainDb.store (airDb);
        readout.levelDb.store (levelDb);
        readout.guardThresholdDb.store (guardDb);
    }

    // Where a guard panel's point lies on the screen.
    juce::Point<int> onScreen (const juce::Component& part, juce::Point<float> p) const
    {
        return screen->getLocalPoint (&part, p).roundToInt();
    }

    OlmaOrb& orb() { return screen->orb; }
    OlmaGuardPanel& guard() { return screen->guard; }

    ThemeGuard guard_;
    EngineReadout readout;  // what the screen shows, as the audio thread would publish it
    std::unique_ptr<OlmaScreen> screen;
};

// The engine's gain at `frequency` in dB, measured with a sine through it: mono, the guard off (so
// open), no Silk, full mix.
double measuredGainDb (double rate, float presencePercent, float airPercent, double frequency)
{
    EnhancerEngine engine;
    engine.settings.presence = presencePercent * 0.01f;
    engine.settings.air = airPercent * 0.01f;
    engine.settings.silk = 0.0f;
    engine.settings.clean = false;
    engine.prepare (rate, 1);

    // Settled after a quarter of a second; then a whole number of periods, measured.
    const int settle = (int) (0.25 * rate);
    const int measured = juce::roundToInt (std::ceil (0.25 * frequency) * rate / frequency);
    std::vector<float> signal ((size_t) (settle + measured));
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / rate);
    const std::vector<float> input = signal;
    float* channels[] = { signal.data() };
    engine.process (channels, 1, (int) signal.size());

    double in = 0.0, out = 0.0;
    for (size_t i = (size_t) settle; i < signal.size(); ++i)
    {
        in += (double) input[i] * input[i];
        out += (double) signal[i] * signal[i];
    }
    return 10.0 * std::log10 (out / in);
}
} // namespace

TEST_F (Screen, TheCurveDrawsWhatTheEngineDoes)
{
    struct Setting
    {
        double rate;
        float presence, air;
    };
    const Setting settings[] = { { 48000, 40, 50 }, { 44100, 100, 100 }, { 48000, 0, 100 }, { 96000, 100, 0 }, { 32000, 70, 30 }, { 48000, 0, 0 } };

    auto& curve = screen->curve;
    for (const auto& s : settings)
    {
        curve.show (s.rate, s.presence, s.air);
        int checked = 0;
        for (int i = 0; i <= OlmaAirCurve::segments; i += 8)
        {
            // Each drawn point's level, against the engine's own gain at the point's frequency (sines
            // up to 0.45 of the rate: above, the measurement itself beats).
            const auto point = curve.getCurvePoint (i);
            const double f = curve.frequencyAtX (point.x);
            if (f > 0.45 * s.rate)
                continue;
            EXPECT_NEAR (curve.levelAtY (point.y), measuredGainDb (s.rate, s.presence, s.air, f), 0.02)
                << s.rate << " Hz, presence " << s.presence << ", air " << s.air << ", at " << f << " Hz";
            ++checked;
        }
        EXPECT_GE (checked, 12);
    }

    // The axis: 20 Hz at the left, 20 kHz at the right, held below half a low rate.
    curve.show (48000, 40, 50);
    EXPECT_NEAR (curve.frequencyAtX (curve.getCurvePoint (0).x), 20.0, 1e-9);
    EXPECT_NEAR (curve.frequencyAtX (curve.getCurvePoint (OlmaAirCurve::segments).x), 20000.0, 1e-6);
    curve.show (32000, 100, 100);
    EXPECT_NEAR (curve.frequencyAtX (curve.getCurvePoint (OlmaAirCurve::segments).x), 0.4999 * 32000, 1e-6);
    EXPECT_TRUE (std::isfinite (curve.getCurvePoint (OlmaAirCurve::segments).y));
}

TEST_F (Screen, AirReadoutEasesUpFastAndDownSlowly)
{
    // Ticks until the readout shows `target` within 0.1 dB, checking each step on the way: always
    // towards it, never past it.
    const auto ticksTo = [this] (float target, int most)
    {
        for (int tick = 1; tick <= most; ++tick)
        {
            const float before = orb().getDisplayedAirDb();
            screen->tick();
            const float now = orb().getDisplayedAirDb();
            EXPECT_LE (std::abs (target - now), std::abs (target - before)) << "moves towards " << target;
            EXPECT_GE ((now - before) * (target - before), 0.0f) << "never turns back";
            EXPECT_LE (now, 12.0f);
            EXPECT_GE (now, 0.0f);
            if (std::abs (target - now) < 0.1f)
                return tick;
        }
        return most + 1;
    };

    publish (12, -100, -80);
    screen->tick();
    screen->tick();
    screen->tick();
    EXPECT_GT (orb().getDisplayedAirDb(), 0.8f * 12) << "a boost shows within a few ticks";
    const int up = 3 + ticksTo (12, 100);
    publish (0, -100, -80);
    screen->tick();
    screen->tick();
    screen->tick();
    EXPECT_GT (orb().getDisplayedAirDb(), 0.2f * 12) << "and fades more slowly";
    const int down = 3 + ticksTo (0, 200);
    EXPECT_LE (up, 40);
    EXPECT_GT (down, up);
    EXPECT_LE (down, 60) << "but is gone within a second or two";

    // The particles turn by the same step every tick.
    const float phase0 = orb().getPhase();
    screen->tick();
    const float step = orb().getPhase() - phase0;
    screen->tick();
    EXPECT_GT (step, 0.0f);
    EXPECT_NEAR (orb().getPhase() - phase0, 2 * step, 1e-5);
}

TEST_F (Screen, HistoryScrollsAndClips)
{
    // In the screen's pixels: −10 dBFS and up at 144, −80 and below at 230.
    const auto y = [&] (float db) { return (float) onScreen (guard(), { 0.0f, guard().yForDb (db) }).y; };
    EXPECT_EQ (y (-10), 144.0f);
    EXPECT_EQ (y (0), 144.0f);
    EXPECT_EQ (y (-80), 230.0f);
    EXPECT_EQ (y (-120), 230.0f);
    EXPECT_EQ (y (-45), 187.0f);

    for (int i = 0; i < 130; ++i)
    {
        publish (0, (float) -i, -50);
        screen->tick();
    }
    // 130 values into 120 slots: the oldest kept is −10, the newest −129.
    const auto& history = guard().getLevelHistory();
    const int oldest = guard().getHistoryWriteIndex();
    EXPECT_EQ (history[(size_t) oldest], -10.0f);
    EXPECT_EQ (history[(size_t) ((oldest + 119) % 120)], -129.0f);
    EXPECT_EQ (guard().getHissLimitDb(), -50.0f);
}

TEST_F (Screen, ArcLightsUpToTheAirGain)
{
    ziv::lightTheme = false;
    const auto segmentColour = [&] (float t)
    {
        const auto image = render::component (*screen);
        const float theta = t * 5.340708f - 2.670354f, r = 127.0f;
        return image.getPixelAt (juce::roundToInt (518 + std::sin (theta) * r), juce::roundToInt (162 - std::cos (theta) * r));
    };
    const auto lit = [&] (float t) { return render::distance (segmentColour (t), ziv::palette().tickOff) > 120; };

    publish (0.036f * 2, -100, -80);  // eases to 0.036 after one tick: nothing lit
    screen->tick();
    EXPECT_FALSE (lit (0.0f));

    publish (12, -100, -80);
    for (int i = 0; i < 80; ++i)
        screen->tick();
    publish (6, -100, -80);
    for (int i = 0; i < 200; ++i)
        screen->tick();
    ASSERT_NEAR (orb().getDisplayedAirDb(), 6.0f, 1e-3);
    EXPECT_TRUE (lit (0.0f));
    EXPECT_TRUE (lit (31.0f / 63));
    EXPECT_FALSE (lit (33.0f / 63));
    EXPECT_FALSE (lit (1.0f));
}

TEST_F (Screen, GuardPanelFollowsCleanGuard)
{
    ziv::lightTheme = false;
    publish (3, -30, -60);
    screen->tick();
    const auto statusArea = juce::Rectangle<int> (1036 - 326 + 14, 236, 280, 14);
    const auto wordArea = juce::Rectangle<int> (1036 - 326 + 240, 120, 46, 14);
    const auto on = render::component (*screen);

    setReal (processor->parameters, "clean", 0);
    screen->tick();
    const auto off = render::component (*screen);
    const auto panel = on.getPixelAt (1036 - 326 + 4, 200);
    const auto textWidth = [&] (const juce::Image& image, juce::Rectangle<int> area)
    { return render::inkOn (image.getClippedImage (area), panel).getWidth(); };
    // "NO NOISE ADDED · HARSHNESS CONTROLLED" becomes "AIR ALWAYS ON"; "ON" becomes "OFF".
    EXPECT_GT (textWidth (on, statusArea), textWidth (off, statusArea) + 60);
    EXPECT_LT (textWidth (on, wordArea), textWidth (off, wordArea));
    // The hiss limit dims but stays where it was.
    const auto limit = onScreen (guard(), { 0.0f, guard().yForDb (-60) });
    const auto limitOn = on.getPixelAt (1036 - 326 + 14, limit.y), limitOff = off.getPixelAt (1036 - 326 + 14, limit.y);
    EXPECT_GT (limitOn.getRed(), limitOff.getRed());
}

TEST_F (Screen, BeforeAnyAudioTheScreenRestsAtItsInitialValues)
{
    EXPECT_EQ (orb().getDisplayedAirDb(), 0.0f);
    EXPECT_EQ (guard().getHissLimitDb(), -80.0f);
    for (float level : guard().getLevelHistory())
        EXPECT_EQ (level, -100.0f);
    screen->tick();
    EXPECT_EQ (orb().getDisplayedAirDb(), 0.0f);  // the engine's initial readout
    EXPECT_EQ (guard().getHissLimitDb(), -80.0f);
}

TEST_F (Screen, ParticlesAreTheSameInEveryEditor)
{
    OlmaOrb other;
    ASSERT_EQ (orb().getParticles().size(), 70u);
    for (size_t i = 0; i < 70; ++i)
    {
        const auto& a = orb().getParticles()[i];
        const auto& b = other.getParticles()[i];
        EXPECT_EQ (a.angle, b.angle);
        EXPECT_EQ (a.size, b.size);
        EXPECT_GE (a.radius, 1.02f);
        EXPECT_LE (a.radius, 1.37f);
        EXPECT_GE (a.speed, 0.2f);
        EXPECT_LE (a.speed, 1.0f);
    }
    // The screen is a picture: of it, only the LEARN button takes clicks.
    for (juce::Component* c : std::initializer_list<juce::Component*> { screen.get(), &orb(), &guard(), &screen->curve, &screen->learnNote })
    {
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_EQ (children, c == screen.get());
    }
    screen->setVisible (true);
    const auto centre = screen->getLocalBounds().getCentre();
    EXPECT_EQ (screen->getComponentAt (centre), nullptr);
    EXPECT_EQ (screen->getComponentAt (screen->learnButton.getBounds().getCentre()), &screen->learnButton);
}

TEST_F (Screen, ThemesSwapTheLook)
{
    ziv::lightTheme = false;
    const auto dark = render::component (*screen);
    ziv::lightTheme = true;
    const auto light = render::component (*screen);
    // The vignette darkens the dark theme's corners; the light theme has none.
    EXPECT_LT (dark.getPixelAt (20, 20).getBrightness(), 0.05f);
    EXPECT_EQ (light.getPixelAt (20, 20), ziv::lightPalette().screenBackground);
    EXPECT_GT (light.getPixelAt (518, 110).getBrightness(), 0.8f);  // the disc
}

TEST_F (Screen, HissLimitLabelLiesOverTheTrace)
{
    // A level trace running straight through the label "HISS LIMIT": the label stays readable.
    ziv::lightTheme = false;
    const float labelMiddle = guard().yForDb (-60) - 11.0f;
    const float level = -80.0f + 70.0f * (guard().yForDb (-80) - labelMiddle) / (guard().yForDb (-80) - guard().yForDb (-10));
    for (int i = 0; i < OlmaGuardPanel::historyLength; ++i)
    {
        publish (0, level, -60);
        screen->tick();
    }
    const auto image = render::component (*screen);
    const int row = onScreen (guard(), { 0.0f, labelMiddle }).y;
    int labelPixels = 0;
    for (int x = 1036 - 326 + 170; x < 1036 - 326 + 286; ++x)
        labelPixels += render::distance (image.getPixelAt (x, row), juce::Colour (0xFFFF5F7E)) < 120 ? 1 : 0;
    EXPECT_GT (labelPixels, 5);
}
