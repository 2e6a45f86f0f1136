#pragma once

#include <juce_core/juce_core.h>

// XML from outside the program: a host's saved project, a user preset file.
//
// Read with expat, the field's hardened XML parser, rather than the framework's, which reads past
// the end of text that is not valid UTF-8, loops for ever on some misplaced processing
// instructions and reads past the end on an unterminated character reference. The text must
// be strict UTF-8; a leading byte-order mark is skipped and the text ends at its first NUL
// byte. Well-formed documents read as the framework reads them (text that is only white space
// is dropped); a DOCTYPE, nesting deeper than maxNesting or anything not well-formed gives nullptr.
namespace untrusted
{
constexpr int maxNesting = 32;

std::unique_ptr<juce::XmlElement> parseXml (const char* bytes, size_t size);

// A number read leniently, as the framework's String::getDoubleValue reads it (leading white
// space, then the leading numeric text: sign, digits, fraction, exponent, or "inf"/"nan"; 0 when
// there is none), but without its integer overflow on huge exponents: those give ±infinity or 0.
double parseNumber (const juce::String& text);

// The framework's binary XML block ("VC2!", a 32-bit little-endian byte count, the text) read
// with the same rules as the framework, then parsed as above.
std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, int sizeInBytes);
} // namespace untrusted
