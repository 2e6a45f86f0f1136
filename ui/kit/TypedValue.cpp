#include "TypedValue.h"

#include <cstdlib>

namespace ziv
{
std::optional<double> parseTypedValue (const juce::String& text)
{
    auto t = text.trim()
                 .replace (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")), "-")  // minus sign
                 .replace (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93")), "-")  // en dash
                 .replace (",", ".");
    const auto utf8 = t.toStdString();
    const char* start = utf8.c_str();
    char* end = nullptr;
    const double value = std::strtod (start, &end);
    // strtod also reads "inf", "nan" and hexadecimal: only plain decimal numbers count.
    if (end == start || ! std::isfinite (value) || t.containsIgnoreCase ("x") || ! t.containsAnyOf ("0123456789"))
        return std::nullopt;
    const juce::String first = t.substring (0, 1);
    if (! first.containsAnyOf ("+-.0123456789"))
        return std::nullopt;
    return value;
}
} // namespace ziv
