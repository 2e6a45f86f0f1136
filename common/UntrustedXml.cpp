/*
 * Turns bytes from outside into a juce::XmlElement tree, or nullptr. parseBinaryXml takes a
 * block's header off and passes the text to parseXml, which cuts it at the first NUL, skips a
 * byte-order mark, checks the UTF-8 and lets expat drive a TreeBuilder. The builder's callbacks
 * grow the tree under root; on a DOCTYPE or too deep nesting they set refused and stop the parser,
 * and the partial tree is dropped. parseNumber stands apart and reads the leading numeric text of
 * a value.
 */
#include "UntrustedXml.h"

#include "Numbers.h"

#include <expat.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <limits>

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
        // This range shuts out the forbidden three- and four-byte forms: E0 80 BC is an overlong
        // "<" and fails because 80 is below A0, ED A0 80 is a surrogate and fails because A0 is
        // above 9F, and F4 90 would start a value past U+10FFFF.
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

        // The length test comes first, so a sequence cut short at the end is refused before its
        // missing bytes are read.
        if (i + length > size || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += length;
    }
    return true;
}

// Builds the framework's element tree from expat, the field's hardened XML parser. Documents with a
// DOCTYPE (and so entity declarations: the "billion laughs") and nesting deeper than maxNesting
// are refused; text that is only white space is dropped, as the framework drops it.
class TreeBuilder
{
public:
    // Expat keeps `this` as its user data, so the builder must stay at its address until parsing
    // is over.
    explicit TreeBuilder (XML_Parser p) : parser (p)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, start, end);
        XML_SetCharacterDataHandler (parser, text);
        XML_SetStartDoctypeDeclHandler (parser, doctype);
        XML_SetEntityDeclHandler (parser, entity);
    }

    std::unique_ptr<juce::XmlElement> root;
    bool refused = false;

private:
    static void start (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        auto& b = *static_cast<TreeBuilder*> (self);
        // Text gathered so far belongs to the parent and must go in before the child, or the order
        // of text and elements would change.
        b.flushText();
        // The root is level 1: with 32 elements open, a 33rd is refused before it is created.
        if ((int) b.open.size() >= maxNesting)
            return b.refuse();
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (int i = 0; attributes[i] != nullptr; i += 2)
            element->setAttribute (juce::String::fromUTF8 (attributes[i]), juce::String::fromUTF8 (attributes[i + 1]));
        // The tree owns the element from here on; `open` keeps plain pointers into it, valid as
        // long as root is.
        auto* added = element.get();
        if (b.open.empty())
            b.root = std::move (element);
        else
            b.open.back()->addChildElement (element.release());
        b.open.push_back (added);
    }

    static void end (void* self, const XML_Char*)
    {
        auto& b = *static_cast<TreeBuilder*> (self);
        b.flushText();
        // After a stop inside start, expat may still report the end of an empty element that was
        // never pushed. The pop then takes an outer one, which no longer matters because the tree
        // is dropped.
        if (! b.open.empty())
            b.open.pop_back();
    }

    static void text (void* self, const XML_Char* s, int length)
    {
        auto& b = *static_cast<TreeBuilder*> (self);
        // Expat may deliver one run of text in several pieces; joined here, they become one text
        // element at the next tag.
        if (! b.open.empty())
            b.pending.append (s, (size_t) length);
    }

    static void doctype (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }

    static void entity (void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*, const XML_Char*,
                        const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }

    void refuse()
    {
        refused = true;
        // XML_FALSE makes the stop final, so XML_Parse returns an error.
        XML_StopParser (parser, XML_FALSE);
    }

    void flushText()
    {
        const bool onlySpace = std::all_of (pending.begin(), pending.end(), [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        if (! pending.empty() && ! onlySpace && ! open.empty())
            open.back()->addChildElement (juce::XmlElement::createTextElement (juce::String::fromUTF8 (pending.data(), (int) pending.size())));
        pending.clear();
    }

    XML_Parser parser;
    std::vector<juce::XmlElement*> open;
    std::string pending;
};
} // namespace

std::unique_ptr<juce::XmlElement> parseXml (const char* bytes, size_t size)
{
    if (bytes == nullptr)
        return nullptr;

    // The cut comes before the other checks, so bytes after the NUL cannot make a document fail.
    if (const void* nul = std::memchr (bytes, 0, size))
        size = (size_t) (static_cast<const char*> (nul) - bytes);

    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    // XML_Parse takes its length as an int; the limit keeps the cast below in range.
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() / 2
        || ! isStrictUtf8 (reinterpret_cast<const unsigned char*> (bytes), size))
        return nullptr;

    // UTF-8 whatever the document declares: the bytes were checked as UTF-8 above.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*) (XML_Parser)> parser (XML_ParserCreate ("UTF-8"), XML_ParserFree);
    if (parser == nullptr)
        return nullptr;
    TreeBuilder builder (parser.get());
    // XML_TRUE marks this as the whole document, so an element left open is an error.
    if (XML_Parse (parser.get(), bytes, (int) size, XML_TRUE) != XML_STATUS_OK || builder.refused)
        return nullptr;
    return std::move (builder.root);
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

    // Three letters decide, whatever follows: "Infinity" gives infinity and "-info" its negative.
    // For "nan" the sign is ignored.
    const auto word = juce::String (s.substr (i, 3)).toLowerCase();
    size_t end = i;
    if (word == "inf" || word == "nan")
    {
        if (word == "nan")
            return std::numeric_limits<double>::quiet_NaN();
        return s[start] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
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
        // A lone "." ends at i + 1 and counts as no number, while ".5" and "5." go on.
        if (end == i || (end == i + 1 && s[i] == '.'))
            return 0.0;  // no digits: not a number
        if (end < s.size() && (s[end] == 'e' || s[end] == 'E'))
        {
            size_t e = end + 1;
            if (e < s.size() && (s[e] == '+' || s[e] == '-'))
                ++e;
            // An 'e' belongs to the number when digits follow it: " -1.5e3dB" is cut to "-1.5e3",
            // but "2em" to "2".
            const size_t exponentEnd = digits (e);
            if (exponentEnd > e)
                end = exponentEnd;
        }
    }
    const auto read = numbers::readDecimal (std::string_view (s).substr (start, end - start));
    return read ? read->value : 0.0;
}

std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;  // "VC2!"
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    // A count of 2^31 or more turns negative in the cast and is refused together with zero.
    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;

    // A count larger than the block is cut to what is there: 108 bytes claiming 500 pass on 100.
    return parseXml (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
}
} // namespace untrusted
