#include "UntrustedXml.h"

#include <cstdlib>
#include <cstring>

namespace untrusted
{
namespace
{
// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF. The
// framework decodes an overlong "<" (C0 BC) as "<", which would hide markup from the checks below.
bool isStrictUtf8 (const unsigned char* s, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const unsigned char c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) length = 2;
        else if (c == 0xE0) { length = 3; low = 0xA0; }
        else if (c >= 0xE1 && c <= 0xEC) length = 3;
        else if (c == 0xED) { length = 3; high = 0x9F; }
        else if (c >= 0xEE && c <= 0xEF) length = 3;
        else if (c == 0xF0) { length = 4; low = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) length = 4;
        else if (c == 0xF4) { length = 4; high = 0x8F; }
        else return false;

        if (i + length > size || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += length;
    }
    return true;
}

// Structures the framework's parser mishandles: nesting deeper than maxNesting (it recurses per
// level), and a processing instruction ("<?") after the root element has begun (it loops for
// ever on one followed by text). Judged conservatively: every '<' starts a tag, even inside a
// quoted value, where a well-formed document cannot have one. The nesting is an upper bound:
// every "<name" opens; every "</", and every "/>" that ends an opening tag outside quotes,
// closes; never below zero.
bool hasUnsafeStructure (const char* text, size_t size)
{
    enum class Tag { none, opening, other };
    int depth = 0;
    bool rootStarted = false;
    Tag tag = Tag::none;
    char quote = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (c == '<')
        {
            quote = 0;
            const char next = i + 1 < size ? text[i + 1] : 0;
            if (next == '?' && rootStarted)
                return true;
            if (next == '/')
                depth = std::max (0, depth - 1);
            tag = next == '/' || next == '?' || next == '!' ? Tag::other : Tag::opening;
            if (tag == Tag::opening)
            {
                rootStarted = true;
                if (++depth > maxNesting)
                    return true;
            }
        }
        else if (tag == Tag::opening && quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (tag == Tag::opening && (c == '"' || c == '\''))
        {
            quote = c;
        }
        else if (tag != Tag::none && c == '>')
        {
            if (tag == Tag::opening && i > 0 && text[i - 1] == '/')
                depth = std::max (0, depth - 1);
            tag = Tag::none;
        }
    }
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXml (const char* bytes, size_t size)
{
    if (bytes == nullptr)
        return nullptr;

    if (const void* nul = std::memchr (bytes, 0, size))
        size = (size_t) (static_cast<const char*> (nul) - bytes);

    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() / 2
        || ! isStrictUtf8 (reinterpret_cast<const unsigned char*> (bytes), size) || hasUnsafeStructure (bytes, size))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (bytes, (int) size));
}

double parseNumber (const juce::String& text)
{
    const std::string s = text.toStdString();
    size_t i = 0;
    while (i < s.size() && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) s[i]))
        ++i;

    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;

    const auto word = juce::String (s.substr (i, 3)).toLowerCase();
    size_t end = i;
    if (word == "inf" || word == "nan")
    {
        end = i + 3;
    }
    else
    {
        const auto digits = [&] (size_t from)
        {
            while (from < s.size() && s[from] >= '0' && s[from] <= '9')
                ++from;
            return from;
        };
        end = digits (i);
        if (end < s.size() && s[end] == '.')
            end = digits (end + 1);
        if (end == i || (end == i + 1 && s[i] == '.'))
            return 0.0;  // no digits: not a number
        if (end < s.size() && (s[end] == 'e' || s[end] == 'E'))
        {
            size_t e = end + 1;
            if (e < s.size() && (s[e] == '+' || s[e] == '-'))
                ++e;
            const size_t exponentEnd = digits (e);
            if (exponentEnd > e)
                end = exponentEnd;
        }
    }
    return std::strtod (s.substr (start, end - start).c_str(), nullptr);
}

std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;  // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;

    return parseXml (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
}
} // namespace untrusted
