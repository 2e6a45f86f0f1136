/*
 * Converts between text and doubles through std::from_chars and std::to_chars, which ignore the
 * process's locale. For reading, readDecimal takes a number off the front and reports the length
 * it used, and parseDecimal demands that this length covers the whole trimmed text. For writing,
 * asXml picks a notation by magnitude, and reduced strips the zeros that a fixed count of decimals
 * leaves behind.
 */
#include "Numbers.h"

#include <charconv>
#include <cmath>

namespace numbers
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }
} // namespace

std::optional<Read> readDecimal (std::string_view text)
{
    size_t i = 0;
    bool negative = false;
    // from_chars accepts no '+', so the sign is taken here; a second one, as in "--5", then fails
    // the digit test.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Only digits or a point and a digit may follow: never "inf", "nan" or "0x".
    const bool startsWithDigit = i < text.size() && isDigit (text[i]);
    const bool startsWithPoint = i + 1 < text.size() && text[i] == '.' && isDigit (text[i + 1]);
    if (! startsWithDigit && ! startsWithPoint)
        return std::nullopt;
    if (startsWithDigit && text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return Read { negative ? -0.0 : 0.0, i + 1 };  // "0x10" reads as 0 followed by text, as strtod never may here

    double value = 0.0;
    const auto* first = text.data() + i;
    const auto result = std::from_chars (first, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large for a double reads as infinite, too small as zero: the caller's range decides.
        const std::string_view digits (first, (size_t) (result.ptr - first));
        const auto exponent = digits.find_first_of ("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < digits.size() && digits[exponent + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    else if (result.ec != std::errc())
    {
        return std::nullopt;
    }
    // The length counts the sign too: "-3.5 dB" gives -3.5 and 4.
    return Read { negative ? -value : value, (size_t) (result.ptr - text.data()) };
}

std::optional<double> parseDecimal (std::string_view text)
{
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isSpace (text.back()))
        text.remove_suffix (1);
    const auto read = readDecimal (text);
    // "5 dB" stops after 1 of 4 characters and is refused; "1e400" is read in full but is
    // infinite, so it is refused here.
    if (! read || read->length != text.size() || ! std::isfinite (read->value))
        return std::nullopt;
    return read->value;
}

namespace
{
// The framework's trimming of a fixed or scientific number: zeros after the last significant
// decimal go (one is kept after the point), and so do an exponent's '+' and leading zeros.
std::string reduced (const std::string& input)
{
    const size_t end = input.size();
    size_t trimStart = end, trimEnd = end, exponentTrimStart = end, exponentTrimEnd = end;
    char current = '\0';
    for (size_t c = end - 1; c > 0; --c)
    {
        current = input[c];
        if (current == '0' && c + 1 == trimStart)
        {
            --trimStart;
        }
        else if (current == '.')
        {
            // Trimming reached the point, so one zero is given back: "40.00" ends as "40.0", not
            // "40.".
            if (trimStart == c + 1 && trimStart != end && input[trimStart] == '0')
                ++trimStart;
            break;
        }
        else if (current == 'e' || current == 'E')
        {
            size_t next = c + 1;
            if (next != end)
            {
                if (input[next] == '-')
                    ++next;
                exponentTrimStart = next;
                if (next != end && input[next] == '+')
                    ++next;
                exponentTrimEnd = next;
            }
            while (next != end && input[next++] == '0')
                exponentTrimEnd = next;
            // An exponent of nothing but zeros goes together with its 'e': zero arrives as
            // "0.000000000000000e+00" and leaves as "0.0".
            if (exponentTrimEnd == end)
                exponentTrimStart = c;
            // Restarts the zero count at the mantissa's end; otherwise the last zero of "e+10"
            // would count as a trailing decimal.
            trimStart = c;
            trimEnd = trimStart;
        }
    }

    if ((trimStart != trimEnd && current == '.') || exponentTrimStart != exponentTrimEnd)
    {
        const auto part = [&input] (size_t from, size_t to) { return input.substr (from, to - from); };
        if (trimStart == trimEnd)
            return part (0, exponentTrimStart) + part (exponentTrimEnd, end);
        if (exponentTrimStart == exponentTrimEnd)
            return part (0, trimStart) + part (trimEnd, end);
        if (trimEnd == exponentTrimStart)
            return part (0, trimStart) + part (exponentTrimEnd, end);
        return part (0, trimStart) + part (trimEnd, exponentTrimStart) + part (exponentTrimEnd, end);
    }
    return input;
}

std::string scientific (double value, int decimals)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::scientific, decimals);
    return std::string (text, result.ptr);
}
} // namespace

std::string asXml (double value)
{
    const double magnitude = std::abs (value);
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return reduced (scientific (value, 15));
    // Must follow the range test above: a finite value below a million fits an int, so the cast is
    // defined.
    if ((double) (int) value == value)
        return fixed (value, 1);
    // Each step keeps 16 significant digits: 17.3 has two before the point and gets 14 decimals,
    // 0.05 gets 17 because its first decimal is a zero.
    const int decimals = magnitude < 1.0 ? (magnitude >= 1.0e-3 ? (magnitude >= 1.0e-1 ? 16 : magnitude >= 1.0e-2 ? 17 : 18)
                                                                : (magnitude >= 1.0e-4 ? 19 : 20))
                       : magnitude < 1.0e1 ? 15
                       : magnitude < 1.0e2 ? 14
                       : magnitude < 1.0e3 ? 13
                       : magnitude < 1.0e4 ? 12
                       : magnitude < 1.0e5 ? 11
                                           : 10;
    return reduced (fixed (value, decimals));
}

std::string general (double value, int significantDigits)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, significantDigits);
    return std::string (text, result.ptr);
}

std::string fixed (double value, int decimals)
{
    char text[400];
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, decimals);
    // A double has at most 309 digits before the point, so with sign and point the buffer holds at
    // least 89 decimals. Beyond its room the number is written with 17 significant digits, enough
    // to read back the same double.
    return result.ec == std::errc() ? std::string (text, result.ptr) : general (value, 17);
}
} // namespace numbers
