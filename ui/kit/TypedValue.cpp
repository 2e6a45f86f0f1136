/*
 * Turns typed text into a number and finds the unit at the end of a value text. Parsing normalises
 * the signs and the decimal comma, reads a leading number, then accepts only blanks or the
 * expected unit after it.
 */
#include "TypedValue.h"

#include "common/Numbers.h"

#include <cmath>

namespace ziv
{
namespace
{
juce::String withoutSpaces (const juce::String& s)
{
    return s.removeCharacters (" \t");
}
} // namespace

std::optional<double> parseTypedValue (const juce::String& text, const juce::String& unit)
{
    auto t = text.trim()
                 .replace (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")), "-")  // minus sign
                 .replace (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")), "-")  // en dash
                 .replace (",", ".");
    // Only plain decimal numbers count (not "inf", "nan" or hexadecimal), in every locale.
    if (t.containsIgnoreCase ("x"))
        return std::nullopt;
    // Must stay a named variable: the rest of the text is read from its bytes below, at the offset
    // `read->length`.
    const auto utf8 = t.toStdString();
    const auto read = numbers::readDecimal (utf8);
    if (! read || ! std::isfinite (read->value))
        return std::nullopt;
    const double value = read->value;

    const auto rest = withoutSpaces (juce::String::fromUTF8 (utf8.c_str() + read->length));
    if (rest.isNotEmpty() && ! rest.equalsIgnoreCase (withoutSpaces (unit)))
        return std::nullopt;
    return value;
}

juce::String unitOfValueText (const juce::String& valueText)
{
    const auto t = valueText.trim();
    int unitStart = t.length();
    // Walks back to the last digit or point: "+3.0 dB" stops at 4, leaving " dB" to trim. Text
    // without either is returned whole.
    while (unitStart > 0 && ! juce::String ("0123456789.").containsChar (t[unitStart - 1]))
        --unitStart;
    return t.substring (unitStart).trim();
}
} // namespace ziv
