#include "TypedValue.h"

#include <cstdlib>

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
    // strtod also reads "inf", "nan" and hexadecimal: only plain decimal numbers count.
    if (! t.substring (0, 1).containsAnyOf ("+-.0123456789") || t.containsIgnoreCase ("x"))
        return std::nullopt;

    const auto utf8 = t.toStdString();
    const char* start = utf8.c_str();
    char* end = nullptr;
    const double value = std::strtod (start, &end);
    if (end == start || ! std::isfinite (value))
        return std::nullopt;

    const auto rest = withoutSpaces (juce::String::fromUTF8 (end));
    if (rest.isNotEmpty() && ! rest.equalsIgnoreCase (withoutSpaces (unit)))
        return std::nullopt;
    return value;
}

juce::String unitOfValueText (const juce::String& valueText)
{
    const auto t = valueText.trim();
    int unitStart = t.length();
    while (unitStart > 0 && ! juce::String ("0123456789.").containsChar (t[unitStart - 1]))
        --unitStart;
    return t.substring (unitStart).trim();
}
} // namespace ziv
