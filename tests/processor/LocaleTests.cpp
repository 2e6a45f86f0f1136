// Settings survive every host's locale: a host that runs in a decimal-comma language (its process's
// C library reads "55.5" as 55) saves, restores, loads presets and flips A/B to the last digit.
#include "processor/OlmaProcessor.h"
#include "support/DecimalComma.h"
#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"

#include "common/Numbers.h"

namespace
{
using InEveryLocale = ProcessorFixture;

// Fractions in every continuous parameter, and the switches.
void setFractions (OlmaProcessor& p)
{
    setReal (p.parameters, "presence", 55.5f);
    setReal (p.parameters, "air", 72.3f);
    setReal (p.parameters, "silk", 12.7f);
    setReal (p.parameters, "trim", -3.4f);
    setReal (p.parameters, "mix", 88.8f);
    setReal (p.parameters, "stereo", 1.0f);
}

} // namespace

TEST_F (InEveryLocale, StatesPresetsAndSlotsComeBackToTheLastDigit)
{
    setFractions (*processor);
    const auto expected = snapshot (*processor);
    ASSERT_TRUE (processor->getSession().getPresets().saveUserPreset ("Fractions").wasOk());
    processor->getSession().flipSlots();  // B: a copy of the fractions; A kept in the slot
    setReal (processor->parameters, "air", 11.1f);
    auto expectedB = snapshot (*processor);

    for (const bool comma : { false, true })
    {
        std::optional<DecimalComma> german;
        if (comma)
            german.emplace();
        const auto label = comma ? "de_DE" : "C";

        // The saved state, written and read in this locale: both slots.
        const auto state = savedState (*processor);
        OlmaProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (snapshot (restored), expectedB) << label;
        restored.getSession().flipSlots();
        auto a = snapshot (restored);
        EXPECT_EQ (a, expected) << label;

        // The preset file, read in this locale (and written in it too).
        OlmaProcessor loading;
        ASSERT_TRUE (loading.getSession().getPresets().loadUserPreset (presetsFolder().getChildFile ("Fractions.zivp"))) << label;
        EXPECT_FLOAT_EQ (getReal (loading.parameters, "presence"), 55.5f) << label;
        EXPECT_FLOAT_EQ (getReal (loading.parameters, "silk"), 12.7f) << label;
        ASSERT_TRUE (loading.getSession().getPresets().saveUserPreset ("Again").wasOk());
        EXPECT_TRUE (presetsFolder().getChildFile ("Again.zivp").loadFileAsString().contains ("v=\"55.5\"")) << label;
    }
}

TEST (Numbers, ReadAndWriteWithAPointInEveryLocale)
{
    const DecimalComma german;
    ASSERT_TRUE (german.active);
    const std::pair<const char*, std::optional<double>> whole[] = {
        { "55.5", 55.5 }, { " -3.25 ", -3.25 }, { "+2", 2.0 }, { ".5", 0.5 }, { "1e3", 1000.0 }, { "55,5", std::nullopt },
        { "inf", std::nullopt }, { "nan", std::nullopt }, { "0x10", std::nullopt }, { "1e999", std::nullopt }, { "", std::nullopt },
    };
    for (const auto& [text, value] : whole)
        EXPECT_EQ (numbers::parseDecimal (text), value) << text;
    EXPECT_EQ (numbers::general (0.638999939, 9), "0.638999939");
    EXPECT_EQ (numbers::general (-23.9044399, 9), "-23.9044399");
    EXPECT_EQ (numbers::fixed (6.04, 1), "6.0");
}

TEST (Numbers, WriteXmlNumbersAsTheFrameworkDoesInTheCLocale)
{
    // The form saved states and preset files have always had, now in every locale.
    const double values[] = { 0.0, 40.0, 100.0, -12.0, 17.3f, 45.3f, 0.5, -3.4f, 0.05f, 1e-7, 2.5e7, 12345.678, 99.9f, -0.0 };
    const DecimalComma german;
    for (const double v : values)
    {
        // What the framework writes while the process's C++ locale is the classic one.
        const auto framework = [v]
        {
            std::locale::global (std::locale::classic());
            auto text = juce::String (juce::var (v).toString()).toStdString();
            std::locale::global (std::locale ("de_DE.UTF-8"));
            return text;
        }();
        EXPECT_EQ (numbers::asXml (v), framework) << v;
    }
}
