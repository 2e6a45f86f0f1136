#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/Render.h"
#include "support/ProcessorFixture.h"
#include "support/ThemeGuard.h"

#include "ui/editor/OlmaScreen.h"
#include "ui/kit/Palette.h"

namespace
{
struct Screen : ProcessorFixture
{
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        screen = std::make_unique<OlmaScreen> (*processor);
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
        auto& r = const_cast<EngineReadout&> (processor->getReadout());
        r.airGainDb.store (airDb);
        r.levelDb.store (levelDb);
        r.guardThresholdDb.store (guardDb);
    }

    ThemeGuard guard;
    std::unique_ptr<OlmaScreen> screen;
};

constexpr float baselineY = 110 + 150 - 46, pixelsPerDb = (214.0f - 110 - 34) / 16;
} // namespace

TEST_F (Screen, ResponseMatchesTheEngineDesigns)
{
    // Flat knobs: the curve lies on the 0 dB line.
    for (double f : { 20.0, 1000.0, 9000.0, 20000.0 })
        EXPECT_NEAR (OlmaScreen::AirResponse (48000, 0, 0).levelDb (f), 0.0, 1e-5) << f;

    // Everything up: about +11.9 dB at 20 kHz (52 pixels above the line), +0.6 dB at 1 kHz.
    const float top = OlmaScreen::AirResponse (48000, 100, 100).levelDb (20000);
    EXPECT_NEAR (top, 11.9f, 0.1f);
    EXPECT_NEAR (top * pixelsPerDb, 52.0f, 0.6f);
    EXPECT_NEAR (OlmaScreen::AirResponse (48000, 100, 100).levelDb (1000), 0.6f, 0.1f);
    EXPECT_NEAR (OlmaScreen::AirResponse (48000, 100, 0).levelDb (4200), 6.0f, 0.01f);
    EXPECT_NEAR (OlmaScreen::AirResponse (48000, 0, 100).levelDb (23000), 12.0f, 0.3f);

    // 32 kHz: the top of the axis is held at 0.4999 × fs and stays finite.
    for (double f : { 15990.0, 0.4999 * 32000 })
        EXPECT_TRUE (std::isfinite (OlmaScreen::AirResponse (32000, 100, 100).levelDb (f))) << f;
}

TEST_F (Screen, AirReadoutEasesUpFastAndDownSlowly)
{
    publish (12, -100, -80);
    std::vector<float> shown;
    for (int i = 0; i < 3; ++i)
    {
        screen->tick();
        shown.push_back (screen->getDisplayedAirDb());
    }
    EXPECT_EQ (shown, (std::vector<float> { 6.0f, 9.0f, 10.5f }));

    for (int i = 0; i < 60; ++i)
        screen->tick();
    EXPECT_NEAR (screen->getDisplayedAirDb(), 12.0f, 1e-4);
    publish (0, -100, -80);
    screen->tick();
    EXPECT_NEAR (screen->getDisplayedAirDb(), 10.2f, 1e-4);
    const float before = screen->getDisplayedAirDb();
    screen->tick();
    EXPECT_NEAR (screen->getDisplayedAirDb(), before * 0.85f, 1e-4);
    EXPECT_NEAR (screen->getPhase(), 0.012f * 65, 1e-4);
}

TEST_F (Screen, HistoryScrollsAndClips)
{
    EXPECT_EQ (OlmaScreen::yForDb (-10), 144.0f);
    EXPECT_EQ (OlmaScreen::yForDb (0), 144.0f);
    EXPECT_EQ (OlmaScreen::yForDb (-80), 230.0f);
    EXPECT_EQ (OlmaScreen::yForDb (-120), 230.0f);
    EXPECT_EQ (OlmaScreen::yForDb (-45), 187.0f);

    for (int i = 0; i < 130; ++i)
    {
        publish (0, (float) -i, -50);
        screen->tick();
    }
    // 130 values into 120 slots: the oldest kept is −10, the newest −129.
    const auto& history = screen->getLevelHistory();
    const int oldest = screen->getHistoryWriteIndex();
    EXPECT_EQ (history[(size_t) oldest], -10.0f);
    EXPECT_EQ (history[(size_t) ((oldest + 119) % 120)], -129.0f);
    EXPECT_EQ (screen->getHissLimitDb(), -50.0f);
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
    ASSERT_NEAR (screen->getDisplayedAirDb(), 6.0f, 1e-3);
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
    const auto off = render::component (*screen);
    const auto panel = on.getPixelAt (1036 - 326 + 4, 200);
    const auto textWidth = [&] (const juce::Image& image, juce::Rectangle<int> area)
    { return render::inkOn (image.getClippedImage (area), panel).getWidth(); };
    // "NO NOISE ADDED · HARSHNESS CONTROLLED" becomes "AIR ALWAYS ON"; "ON" becomes "OFF".
    EXPECT_GT (textWidth (on, statusArea), textWidth (off, statusArea) + 60);
    EXPECT_LT (textWidth (on, wordArea), textWidth (off, wordArea));
    // The hiss limit dims but stays where it was.
    const int limitY = juce::roundToInt (OlmaScreen::yForDb (-60));
    const auto limitOn = on.getPixelAt (1036 - 326 + 14, limitY), limitOff = off.getPixelAt (1036 - 326 + 14, limitY);
    EXPECT_GT (limitOn.getRed(), limitOff.getRed());
}

TEST_F (Screen, BeforeAnyAudioTheScreenRestsAtItsInitialValues)
{
    EXPECT_EQ (screen->getDisplayedAirDb(), 0.0f);
    EXPECT_EQ (screen->getHissLimitDb(), -80.0f);
    for (float level : screen->getLevelHistory())
        EXPECT_EQ (level, -100.0f);
    screen->tick();
    EXPECT_EQ (screen->getDisplayedAirDb(), 0.0f);  // the engine's initial readout
    EXPECT_EQ (screen->getHissLimitDb(), -80.0f);
}

TEST_F (Screen, ParticlesAreTheSameInEveryEditor)
{
    OlmaScreen other (*processor);
    ASSERT_EQ (screen->getParticles().size(), 70u);
    for (size_t i = 0; i < 70; ++i)
    {
        const auto& a = screen->getParticles()[i];
        const auto& b = other.getParticles()[i];
        EXPECT_EQ (a.angle, b.angle);
        EXPECT_EQ (a.size, b.size);
        EXPECT_GE (a.radius, 1.02f);
        EXPECT_LE (a.radius, 1.37f);
        EXPECT_GE (a.speed, 0.2f);
        EXPECT_LE (a.speed, 1.0f);
    }
    bool self = true, children = true;
    screen->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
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
    const float labelMiddle = OlmaScreen::yForDb (-60) - 11.0f;
    const float level = -80.0f + 70.0f * (230.0f - labelMiddle) / 86.0f;
    for (int i = 0; i < OlmaScreen::historyLength; ++i)
    {
        publish (0, level, -60);
        screen->tick();
    }
    const auto image = render::component (*screen);
    const int row = juce::roundToInt (labelMiddle);
    int labelPixels = 0;
    for (int x = 1036 - 326 + 170; x < 1036 - 326 + 286; ++x)
        labelPixels += render::distance (image.getPixelAt (x, row), juce::Colour (0xFFFF5F7E)) < 120 ? 1 : 0;
    EXPECT_GT (labelPixels, 5);
}
