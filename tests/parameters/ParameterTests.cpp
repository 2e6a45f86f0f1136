/*
 * Pins the plugin's parameter list and its display text to fixed expectations. The first test
 * walks the host's parameters beside the releasedParameters table, index by index, and looks each
 * ID up again in the row table for its preset and slot roles. The formatter tests call
 * formatPercent and formatDecibels directly, and the last test reaches the same text through
 * getText, the way a host asks for it.
 */
#include "parameters/Parameters.h"
#include "support/ParameterHost.h"
#include "support/ReleasedParameters.h"

#include <gtest/gtest.h>

namespace
{
const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
} // namespace

TEST (Parameters, HostOrderNamesRangesDefaultsAndRoles)
{
    ParameterHost host (createParameterLayout());
    const auto& params = host.getParameters();
    // The counts must agree before the loop starts, because i indexes both lists.
    ASSERT_EQ ((size_t) params.size(), std::size (releasedParameters));
    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        const auto& e = releasedParameters[i];
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue) << e.id;
        EXPECT_FLOAT_EQ (host.state.getRawParameterValue (e.id)->load(), e.defaultValue) << e.id;
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getLabel(), "");
        // An interval of exactly 1 marks a switch: such a row must be a bool parameter, and no
        // other row may be one.
        EXPECT_EQ (e.interval == 1, dynamic_cast<juce::AudioParameterBool*> (p) != nullptr) << e.id;

        const auto* row = findParameterRow (e.id);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->inPresets(), e.inPresets) << e.id;
        EXPECT_EQ (row->inSlots(), e.inSlots) << e.id;
    }
    // The lookup respects case, so "Air" finds nothing.
    EXPECT_EQ (findParameterRow ("Air"), nullptr);
    EXPECT_FLOAT_EQ (host.state.getParameter ("trim")->convertFrom0to1 (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (host.state.getParameter ("mix")->convertFrom0to1 (0.5f), 50.0f);
}

TEST (Parameters, PercentTextRoundsTiesToEven)
{
    // Halves are exact in a float, so these are true ties: 40.5 goes down to 40 and 41.5 goes up
    // to 42, both even.
    const std::pair<float, const char*> cases[] = {
        { 40, "40 %" }, { 99.6f, "100 %" }, { 0.4f, "0 %" }, { 40.5f, "40 %" }, { 41.5f, "42 %" }, { 100, "100 %" }, { 0, "0 %" },
    };
    for (auto [value, text] : cases)
        EXPECT_EQ (formatPercent (value, 3), text) << value;
}

TEST (Parameters, DecibelTextUsesTheTrueMinusSign)
{
    // The sign follows the rounded value: -0.04 shows as 0.0 with neither minus nor plus.
    const std::pair<float, juce::String> cases[] = {
        { 0, "0.0 dB" }, { 0.04f, "0.0 dB" }, { -0.04f, "0.0 dB" }, { -3, minus + "3.0 dB" },
        { 12, "+12.0 dB" }, { 3.5f, "+3.5 dB" }, { -12, minus + "12.0 dB" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (formatDecibels (value), text) << value;
    // The literal is split after \x92 because the digit 3 would otherwise be read as part of the
    // hex escape.
    EXPECT_EQ (formatDecibels (-3).toStdString(), "\xe2\x88\x92" "3.0 dB");
}

TEST (Parameters, HostTextComesFromTheFormatters)
{
    ParameterHost host (createParameterLayout());
    auto* presence = host.state.getParameter ("presence");
    auto* trim = host.state.getParameter ("trim");
    EXPECT_EQ (presence->getText (presence->convertTo0to1 (40.0f), 10), "40 %");
    EXPECT_EQ (trim->getText (trim->convertTo0to1 (-3.0f), 10), minus + "3.0 dB");
    EXPECT_EQ (trim->getText (0.5f, 10), "0.0 dB");
}
