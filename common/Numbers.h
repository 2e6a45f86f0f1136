#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers in text, read and written the same in every locale: a host that sets a decimal-comma
// language for its process (Qt and GTK programs do) must not read a saved 55.5 as 55, nor write
// 55,5. The C library's strtod and printf follow the process's locale; these never do.
namespace numbers
{
struct Read
{
    double value;
    size_t length;  // characters taken
};

// A plain decimal number at the start of `text`: an optional sign, digits with an optional '.'
// and fraction, an optional exponent ("-3.5", "+2", ".5", "1e3"). No "inf", "nan" or hexadecimal;
// nothing when `text` does not start with a number.
std::optional<Read> readDecimal (std::string_view text);

// The whole of `text` (surrounding spaces allowed) as a finite decimal number, or nothing.
std::optional<double> parseDecimal (std::string_view text);

// A double as the framework writes it into XML in the "C" locale ("40.0", "17.30000114440918",
// "5.0e-6"), in every locale: saved states and preset files keep the form they always had.
std::string asXml (double value);

// As printf's "%.Ng" in the "C" locale, and as its "%.Nf".
std::string general (double value, int significantDigits);
std::string fixed (double value, int decimals);
} // namespace numbers
