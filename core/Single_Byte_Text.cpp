/*
 * Converts between Windows-1252 bytes and UTF-8, and rewrites text for display or for XML.
 * High_Block serves both directions: indexed by byte on the way out, searched by code point on the
 * way back. The functions that take UTF-8 walk it with Decode_Utf8 and step one byte on after a
 * failure, so their loops end and pick up again at the next valid sequence.
 */
#include "Single_Byte_Text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace trailscope {

namespace {

// Code points of the bytes 80 to 9F; the undefined five map to themselves.
constexpr std::array<char32_t, 32> High_Block = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes at most three bytes, so cp must stay below 0x10000; the callers pass only Windows-1252
// code points and U+FFFD. 0x20AC becomes E2 82 AC.
void Append_Utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// -1 when Windows-1252 has no byte for the code point.
int Code_Point_To_Byte(char32_t cp) {
    // Outside 80 to 9F, byte and code point are equal. U+0080 itself goes on to the table, is not
    // found there and gives -1, since byte 80 stands for U+20AC.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < High_Block.size(); ++i)
        if (High_Block[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Needs i < text.size(). On a return of 0, cp may be unset or partly built, which is why the other
// functions call Decode_Utf8 instead.
std::size_t Decode_Sequence(std::string_view text, std::size_t i, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        // A continuation byte (80 to BF) cannot lead, so after a broken sequence each one left
        // over fails on its own.
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // min rejects overlong forms: C0 AF would decode to 0x2F, which fits in one byte. Leads F5 to
    // F7 pass the pattern above but always exceed 0x10FFFF, and surrogates are not characters in
    // UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is not valid UTF-8,
// with U+FFFD in cp then, so that no caller reads a code point left half made or never set.
std::size_t Decode_Utf8(std::string_view text, std::size_t i, char32_t& cp) {
    const std::size_t length = Decode_Sequence(text, i, cp);
    if (length == 0)
        cp = 0xFFFD;
    return length;
}

} // namespace

char32_t Cp1252_Code_Point(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? High_Block[byte - 0x80] : char32_t(byte);
}

std::string Cp1252_To_Utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        Append_Utf8(out, Cp1252_Code_Point(static_cast<unsigned char>(c)));
    return out;
}

std::string Readable_Text(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp;
        const std::size_t length = Decode_Utf8(bytes, i, cp);
        // C1 controls take two bytes in UTF-8, so U+0085 is valid input but comes out as \xC2\x85.
        const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        if (length > 0 && !control) {
            out.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        // A control character shows each of its bytes; an invalid byte shows alone.
        for (const std::size_t end = i + std::max<std::size_t>(length, 1); i < end; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            out += "\\x";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        }
    }
    return out;
}

std::string Xml_Text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        // Moves i on before the branches, which need only cp. An invalid byte arrives as U+FFFD
        // and leaves through the last branch as &#65533;, just as U+00E9 leaves as &#233;.
        i += std::max<std::size_t>(Decode_Utf8(text, i, cp), 1);
        if (cp == '&')
            out += "&amp;";
        else if (cp == '<')
            out += "&lt;";
        else if (cp == '>')
            out += "&gt;";
        else if (cp == '"')
            out += "&quot;";
        else if (cp < 0x20)
            out += ' ';
        else if (cp < 0x7F)
            out += static_cast<char>(cp);
        else if (cp == 0xFFFE || cp == 0xFFFF)
            out += "&#65533;"; // no character of XML 1.0, not even as a reference
        else
            out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
    }
    return out;
}

std::string Xml_Characters(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        const std::size_t length = Decode_Utf8(utf8, i, cp);
        // An invalid byte cannot match here, because its cp is U+FFFD; the test on length below
        // catches it.
        if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r')
            out += ' ';
        else if (length == 0 || cp == 0xFFFE || cp == 0xFFFF)
            Append_Utf8(out, 0xFFFD);
        else
            out.append(utf8.substr(i, length));
        // Last in the loop, because the copy above still needs i at the start of the sequence.
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

// Undoes Cp1252_To_Utf8 for every byte value, the undefined five included: 81 becomes C2 81 and
// then 81 again.
std::string Utf8_To_Cp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t length = Decode_Utf8(text, i, cp);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        const int byte = Code_Point_To_Byte(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i += length;
    }
    return out;
}

} // namespace trailscope
