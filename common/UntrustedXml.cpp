#include "UntrustedXml.h"

#include "Numbers.h"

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

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameStart (char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (unsigned char) c >= 0x80;
}

bool isNameChar (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A small, strict reader for the documents this program exchanges: a prologue of white space,
// comments and processing instructions, one root element with attributes, nested elements,
// text, CDATA and the predefined and numeric character references. Anything else (a DOCTYPE,
// unbalanced or misnamed tags, a stray '<' or '&', nesting deeper than maxNesting) makes it
// fail. It never reads outside [text, end).
class Reader
{
public:
    Reader (const char* begin, const char* finish) : p (begin), end (finish) {}

    std::unique_ptr<juce::XmlElement> document()
    {
        if (! skipMisc())
            return nullptr;
        auto root = element (1);
        if (root == nullptr || ! skipMisc() || p != end)
            return nullptr;
        return root;
    }

private:
    bool startsWith (const char* token) const
    {
        const size_t n = std::strlen (token);
        return (size_t) (end - p) >= n && std::memcmp (p, token, n) == 0;
    }

    // Moves past the next `token`; false when there is none.
    bool skipPast (const char* token)
    {
        const size_t n = std::strlen (token);
        for (; (size_t) (end - p) >= n; ++p)
            if (std::memcmp (p, token, n) == 0)
            {
                p += n;
                return true;
            }
        return false;
    }

    void skipSpace()
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    // White space, comments and processing instructions, between elements of the prologue.
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();
            if (! atCommentOrInstruction())
                return true;
            if (! skipCommentOrInstruction())
                return false;
        }
    }

    bool atCommentOrInstruction() const
    {
        return startsWith ("<!--") || startsWith ("<?");
    }

    // Moves past the comment or processing instruction at p; false when it is unterminated.
    bool skipCommentOrInstruction()
    {
        const bool comment = startsWith ("<!--");
        p += comment ? 4 : 2;
        return skipPast (comment ? "-->" : "?>");
    }

    bool name (juce::String& out)
    {
        const char* start = p;
        if (p >= end || ! isNameStart (*p))
            return false;
        while (p < end && isNameChar (*p))
            ++p;
        out = juce::String::fromUTF8 (start, (int) (p - start));
        return true;
    }

    // A reference after '&': appends its character; false for anything unknown or invalid.
    bool reference (juce::String& out)
    {
        const char* semicolon = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));
        if (semicolon == nullptr || semicolon - p > 12)
            return false;
        const std::string body (p, semicolon);
        p = semicolon + 1;

        if (body == "lt") out << '<';
        else if (body == "gt") out << '>';
        else if (body == "amp") out << '&';
        else if (body == "quot") out << '"';
        else if (body == "apos") out << '\'';
        else if (body.size() >= 2 && body[0] == '#')
        {
            const bool hex = body[1] == 'x';
            const std::string digits = body.substr (hex ? 2 : 1);
            if (digits.empty() || digits.find_first_not_of (hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
                return false;
            const unsigned long code = std::strtoul (digits.c_str(), nullptr, hex ? 16 : 10);
            if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            out << juce::String::charToString ((juce::juce_wchar) code);
        }
        else
            return false;
        return true;
    }

    // Characters up to `stop`, with references decoded; a '<' is not allowed in them.
    bool characters (char stop, juce::String& out)
    {
        const char* run = p;
        const auto flush = [&] { if (p > run) out += juce::String::fromUTF8 (run, (int) (p - run)); };
        while (p < end && *p != stop)
        {
            if (*p == '<' && stop != '<')
                return false;
            if (*p == '&')
            {
                flush();
                ++p;
                if (! reference (out))
                    return false;
                run = p;
                continue;
            }
            ++p;
        }
        flush();
        return p < end || stop == '<';
    }

    std::unique_ptr<juce::XmlElement> element (int depth)
    {
        juce::String tag;
        if (depth > maxNesting || p >= end || *p != '<')
            return nullptr;
        ++p;
        if (! name (tag))
            return nullptr;
        auto result = std::make_unique<juce::XmlElement> (tag);

        for (;;)
        {
            const bool spaced = p < end && isSpace (*p);
            skipSpace();
            if (startsWith ("/>"))
            {
                p += 2;
                return result;
            }
            if (p < end && *p == '>')
            {
                ++p;
                break;
            }
            juce::String attribute, value;
            if (! spaced || ! name (attribute) || result->hasAttribute (attribute))
                return nullptr;
            skipSpace();
            if (p >= end || *p != '=')
                return nullptr;
            ++p;
            skipSpace();
            if (p >= end || (*p != '"' && *p != '\''))
                return nullptr;
            const char quote = *p++;
            if (! characters (quote, value))
                return nullptr;
            ++p;  // the closing quote
            result->setAttribute (attribute, value);
        }

        return content (*result, depth) ? std::move (result) : nullptr;
    }

    // Children, text, CDATA, comments and processing instructions up to the matching end tag.
    bool content (juce::XmlElement& parent, int depth)
    {
        for (;;)
        {
            if (p >= end)
                return false;
            if (startsWith ("</"))
            {
                p += 2;
                juce::String closing;
                if (! name (closing) || closing != parent.getTagName())
                    return false;
                skipSpace();
                if (p >= end || *p != '>')
                    return false;
                ++p;
                return true;
            }
            if (atCommentOrInstruction())
            {
                if (! skipCommentOrInstruction())
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                p += 9;
                const char* start = p;
                if (! skipPast ("]]>"))
                    return false;
                parent.addChildElement (juce::XmlElement::createTextElement (juce::String::fromUTF8 (start, (int) (p - 3 - start))));
            }
            else if (p < end && *p == '<')
            {
                auto child = element (depth + 1);
                if (child == nullptr)
                    return false;
                parent.addChildElement (child.release());
            }
            else
            {
                juce::String text;
                if (! characters ('<', text))
                    return false;
                if (text.containsNonWhitespaceChars())  // as the framework's reader drops empty text
                    parent.addChildElement (juce::XmlElement::createTextElement (text));
            }
        }
    }

    const char* p;
    const char* end;
};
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
        || ! isStrictUtf8 (reinterpret_cast<const unsigned char*> (bytes), size))
        return nullptr;

    return Reader (bytes, bytes + size).document();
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
    const auto read = numbers::readDecimal (std::string_view (s).substr (start, end - start));
    return read ? read->value : 0.0;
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
