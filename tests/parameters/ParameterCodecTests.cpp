// Every place a value comes in from outside (a saved state, an A/B slot, a preset file, the
// renderer's --set) takes a bad value the same way, in real units.
#include "parameters/ParameterCodec.h"
#include "support/DecimalComma.h"
#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
using EveryReader = ProcessorFixture;

constexpr float fallback = -1.0f;  // the reader keeps what it falls back on

struct Case
{
    const char* text;
    float silk;  // what Silk (0..100 in steps of 0.1, default 40) becomes
};
const Case cases[] = {
    { "55.5", 55.5f },   { "55.55", 55.6f },      { "150", 100.0f },   { "-1e30", 0.0f },   { "1e999", fallback },
    { "inf", fallback }, { "-inf", fallback },    { "nan", fallback }, { "abc", 0.0f },     { " 12.5xyz", 12.5f },
    { "", 0.0f },        { "0.04", 0.0f },        { "99.96", 100.0f },
};

juce::MemoryBlock stateBlob (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}
} // namespace

TEST_F (EveryReader, TakesEachStoredValueByOneRule)
{
    for (const bool comma : { false, true })
    {
        std::optional<DecimalComma> german;
        if (comma)
            german.emplace();
        for (const auto& c : cases)
        {
            const auto label = juce::String (c.text) + (comma ? " (decimal comma)" : "");
            // A saved state: falls back to the default.
            auto state = stateBlob ("<ZIVOLMA preset=\"Default\" version=\"1.1.0\"><PARAM id=\"silk\" value=\"" + juce::String (c.text)
                                    + "\"/><PARAM id=\"someday\" value=\"3\"/></ZIVOLMA>");
            setReal (processor->parameters, "silk", 70.0f);
            processor->setStateInformation (state.getData(), (int) state.getSize());
            EXPECT_FLOAT_EQ (getReal (processor->parameters, "silk"), c.silk == fallback ? 40.0f : c.silk) << "state " << label;

            // The other A/B slot: falls back to the default.
            state = stateBlob ("<ZIVOLMA preset=\"Default\" version=\"1.1.0\"><AB shown=\"A\"><SLOT name=\"B\" preset=\"X\">"
                               "<VALUE id=\"silk\" value=\"" + juce::String (c.text) + "\"/><VALUE id=\"someday\" value=\"3\"/></SLOT></AB></ZIVOLMA>");
            processor->setStateInformation (state.getData(), (int) state.getSize());
            processor->getSession().flipSlots();
            EXPECT_FLOAT_EQ (getReal (processor->parameters, "silk"), c.silk == fallback ? 40.0f : c.silk) << "slot " << label;

            // A preset file: leaves the value as it was, as if the file did not list it.
            setReal (processor->parameters, "silk", 70.0f);
            const auto file = documents.getChildFile ("Case.zivp");
            ASSERT_TRUE (file.replaceWithText ("<ZIVPRESET><P id=\"silk\" v=\"" + juce::String (c.text) + "\"/><P id=\"someday\" v=\"3\"/></ZIVPRESET>"));
            ASSERT_TRUE (processor->getSession().getPresets().loadUserPreset (file)) << label;
            EXPECT_FLOAT_EQ (getReal (processor->parameters, "silk"), c.silk == fallback ? 70.0f : c.silk) << "preset " << label;
        }
    }
}

TEST_F (EveryReader, AToolLearnsWhatARangeHoldsAndWhatItWasGiven)
{
    auto* silk = parameterCodec::find (*processor, "silk");
    ASSERT_NE (silk, nullptr);
    EXPECT_EQ (parameterCodec::find (*processor, "Silk"), nullptr);
    EXPECT_EQ (parameterCodec::find (*processor, "someday"), nullptr);
    EXPECT_EQ (parameterCodec::allIds (*processor).joinIntoString (","), "presence,air,silk,trim,mix,clean,stereo,bypass,listen,match");

    const std::tuple<double, bool, bool> reals[] = { { 0.0, true, false }, { 100.0, true, false }, { 100.01, true, true },
                                                     { -0.01, true, true }, { std::nan (""), false, false } };
    for (const auto& [real, isValue, outOfRange] : reals)
    {
        const auto value = parameterCodec::fromReal (*silk, real);
        ASSERT_EQ (value.has_value(), isValue) << real;
        if (value)
            EXPECT_EQ (value->outOfRange, outOfRange) << real;
    }
    // Written with a point in every locale, in the form saved files always had.
    DecimalComma german;
    EXPECT_EQ (parameterCodec::toStored (parameterCodec::realOf (*silk, silk->convertTo0to1 (55.5f))), "55.5");
    EXPECT_EQ (parameterCodec::toStored (-6.0), "-6.0");
}
