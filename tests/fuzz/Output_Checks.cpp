/*
 * Checks that text exported in one of six formats can be taken by a reader of that format.
 * Check_Of_Format turns a format name into a function, and the caller runs that function on the
 * whole text. The six checks start with Split_Crlf_Lines, so a wrong line end fails before the
 * content is looked at. SCR and MS then share the coordinate rules of Script_Point_Ok, and SVG
 * goes on to Xml_Well_Formed, a small parser that keeps a stack of open elements. Lines and names
 * are views into the caller's text, which must outlive them.
 */
#include "Output_Checks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

namespace trailscope::fuzz {

namespace {

bool Is_Control(char c) {
    // The cast keeps bytes from 128 up out of the control range: where char is signed they are
    // negative and would pass as less than 32.
    return static_cast<unsigned char>(c) < 32 || c == 127;
}

bool Is_Digit(char c) {
    return c >= '0' && c <= '9';
}

bool Is_Space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool All_Digits(std::string_view s) {
    // Empty is refused here because all_of is true for an empty range; without that, ".5" and "5."
    // would have valid halves.
    return !s.empty() && std::all_of(s.begin(), s.end(), Is_Digit);
}

// "-?\d+\.\d{13}": what both scripts promise for every coordinate.
bool Script_Number_Ok(std::string_view s) {
    if (s.starts_with('-'))
        s.remove_prefix(1);
    const std::size_t dot = s.find('.');
    // The test for npos must come first: npos + 1 wraps to 0, and the last substr would then take
    // the whole string. A second dot fails as a non-digit.
    return dot != std::string_view::npos && All_Digits(s.substr(0, dot)) && s.size() - dot - 1 == 13 &&
           All_Digits(s.substr(dot + 1));
}

bool Script_Point_Ok(std::string_view s) {
    // Two rounds take "x," and "y,", and what is left must be z alone. A fourth number leaves a
    // comma in z, which is no digit.
    for (int i = 0; i < 2; ++i) {
        const std::size_t comma = s.find(',');
        if (comma == std::string_view::npos || !Script_Number_Ok(s.substr(0, comma)))
            return false;
        s.remove_prefix(comma + 1);
    }
    return Script_Number_Ok(s);
}

bool Scr_Ok(std::string_view text) {
    std::vector<std::string_view> lines;
    if (!Split_Crlf_Lines(text, lines))
        return false;
    for (const std::string_view line : lines) {
        if (line.empty() || line == "_line")
            continue;
        constexpr std::string_view layer = "_-Layer Make ";
        // The prefix decides which rule holds: after it comes a layer name, which may be empty,
        // and any other line must be a point such as "x,y,z".
        if (line.starts_with(layer) ? !Layer_Name_Ok(line.substr(layer.size())) : !Script_Point_Ok(line))
            return false;
    }
    return true;
}

// Every string literal closes on its own line; a backslash escapes the character after it.
bool Ms_Ok(std::string_view text) {
    std::vector<std::string_view> lines;
    if (!Split_Crlf_Lines(text, lines))
        return false;
    for (const std::string_view line : lines) {
        bool in_string = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (Is_Control(line[i]))
                return false;
            // Skips the escaped character along with the backslash, so \" does not close the
            // string. A backslash at the very end of a line leaves the string open, and the line
            // is refused.
            if (in_string && line[i] == '\\')
                ++i;
            else if (line[i] == '"')
                in_string = !in_string;
        }
        if (in_string)
            return false;
        constexpr std::string_view knot = "addKnot ";
        if (line.starts_with(knot)) {
            // The point is the last bracketed part of the line. With '[' at 10 in a line of 20
            // characters, the point is the 8 characters from 11 to 18. Since the line ends with
            // ']' after the '[', the length cannot go below zero.
            const std::size_t open = line.rfind('[');
            if (open == std::string_view::npos || !line.ends_with(']') ||
                !Script_Point_Ok(line.substr(open + 1, line.size() - open - 2)))
                return false;
        }
    }
    return true;
}

// Code and value pairs, each code right-aligned in three columns, the last pair "0 EOF".
bool Dxf_Ok(std::string_view text) {
    std::vector<std::string_view> lines;
    // The ending also refuses an empty text. With an even number of lines, "0" and "EOF" are sure
    // to be a pair and not a value followed by a code.
    if (!Split_Crlf_Lines(text, lines) || lines.size() % 2 != 0 || !text.ends_with("  0\r\nEOF\r\n"))
        return false;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const std::string_view code = lines[i];
        const std::size_t first = code.find_first_not_of(' ');
        // Leading spaces only: "  0", " 10" and "100" pass, while "0  " fails because digits must
        // run to the end. Values, on the odd lines, are not looked at.
        if (code.size() != 3 || first == std::string_view::npos || !All_Digits(code.substr(first)))
            return false;
    }
    return true;
}

bool Svg_Ok(std::string_view text) {
    std::vector<std::string_view> lines;
    // Both are needed: the XML parser takes a lone LF as white space, so it would not notice a
    // wrong line end.
    return Split_Crlf_Lines(text, lines) && Xml_Well_Formed(text);
}

// Ten fields a row, none quoted; the record column counts the rows.
bool Csv_Ok(std::string_view text) {
    std::vector<std::string_view> lines;
    if (!Split_Crlf_Lines(text, lines) || lines.empty())
        return false;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const std::string_view line = lines[row];
        if (std::count(line.begin(), line.end(), ',') != 9 || line.find('"') != std::string_view::npos)
            return false;
        // Row 0 is the header, so numbering starts one row later: row 1 must begin with "0", row 2
        // with "1".
        if (row > 0 && line.substr(0, line.find(',')) != std::to_string(row - 1))
            return false;
    }
    return true;
}

// Every "l" refers to vertices written before it (OBJ counts from 1); names are one word.
bool Obj_Ok(std::string_view text) {
    std::vector<std::string_view> lines;
    if (!Split_Crlf_Lines(text, lines))
        return false;
    // Counted as the lines go by, so an "l" line can be held against the vertices above it and not
    // those still to come.
    std::uint64_t vertices = 0;
    for (const std::string_view line : lines) {
        if (line.starts_with("v ")) {
            ++vertices;
        } else if (line.starts_with("o ")) {
            if (line.size() == 2 || line.find_first_of(" \t", 2) != std::string_view::npos)
                return false;
        } else if (line.starts_with("l ")) {
            std::string_view rest = line.substr(2);
            int indices = 0;
            while (!rest.empty()) {
                std::uint64_t index = 0;
                const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), index);
                // from_chars takes no sign or leading space for an unsigned number and reports
                // overflow, so "-1", a double space and a huge index all end here.
                if (error != std::errc() || index == 0 || index > vertices)
                    return false;
                rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
                if (rest.starts_with(' '))
                    rest.remove_prefix(1);
                ++indices;
            }
            if (indices != 2)
                return false;
        } else if (!line.starts_with("#")) {
            // An empty line or any other keyword is refused too.
            return false;
        }
    }
    return true;
}

} // namespace

bool Split_Crlf_Lines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // The test for 0 guards text[end - 1]. Text after the last LF is an error, while an empty
        // text gives no lines and succeeds. After a failure, lines holds those split so far.
        if (end == std::string_view::npos || end == 0 || text[end - 1] != '\r')
            return false;
        const std::string_view line = text.substr(0, end - 1);
        if (line.find('\r') != std::string_view::npos)
            return false;
        lines.push_back(line);
        text.remove_prefix(end + 1);
    }
    return true;
}

bool Layer_Name_Ok(std::string_view name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        return Is_Control(c) || std::string_view(" <>/\\\":;?*|=`").find(c) != std::string_view::npos;
    });
}

bool Xml_Well_Formed(std::string_view s) {
    if (std::any_of(s.begin(), s.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 128 || (Is_Control(c) && !Is_Space(c));
        }))
        return false;
    // The one read position, shared by the lambdas below: name and reference move it past what
    // they read, so the order of calls is the order of the text.
    std::size_t i = 0;
    const auto at = [&](char c) { return i < s.size() && s[i] == c; };
    const auto skip_space = [&] {
        while (i < s.size() && Is_Space(s[i]))
            ++i;
    };
    const auto name = [&](std::string_view& n) {
        const std::size_t begin = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) ||
                                std::string_view("_:-.").find(s[i]) != std::string_view::npos))
            ++i;
        n = s.substr(begin, i - begin);
        return !n.empty() && !Is_Digit(n[0]) && n[0] != '-' && n[0] != '.';
    };
    // At "&": a reference that names a character XML allows.
    const auto reference = [&] {
        const std::size_t end = s.find(';', i);
        if (end == std::string_view::npos)
            return false;
        const std::string_view r = s.substr(i + 1, end - i - 1);
        i = end + 1;
        if (r == "amp" || r == "lt" || r == "gt" || r == "quot")
            return true;
        std::uint32_t v = 0;
        // At most seven digits, enough for 1114111 (0x10FFFF) and too few to overflow 32 bits.
        // Hexadecimal references such as "&#x41;" are refused.
        if (r.size() < 2 || r.size() > 8 || r[0] != '#' || !All_Digits(r.substr(1)))
            return false;
        std::from_chars(r.data() + 1, r.data() + r.size(), v);
        // Leaves out the surrogates 0xD800 to 0xDFFF, as well as 0xFFFE and 0xFFFF.
        return v == 9 || v == 10 || v == 13 || (v >= 32 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
               (v >= 0x10000 && v <= 0x10FFFF);
    };

    // Only a declaration at the very start is skipped. Later on, "<?" and "<!" fail, as no name
    // can start with '?' or '!', so comments, DOCTYPE and CDATA are refused.
    if (s.starts_with("<?xml")) {
        const std::size_t end = s.find("?>");
        if (end == std::string_view::npos)
            return false;
        i = end + 2;
    }
    std::vector<std::string_view> open;
    bool root_seen = false;
    while (i < s.size()) {
        if (at('&')) {
            if (open.empty() || !reference())
                return false;
        } else if (!at('<')) {
            if (open.empty() && !Is_Space(s[i]))
                return false;
            ++i;
        } else if (s.substr(i, 2) == "</") {
            i += 2;
            std::string_view n;
            // An end tag must match the innermost open element: "<a><b></a>" fails because b is on
            // top of the stack.
            if (!name(n) || open.empty() || open.back() != n)
                return false;
            skip_space();
            if (!at('>'))
                return false;
            ++i;
            open.pop_back();
        } else {
            ++i;
            std::string_view n;
            // Once the root has closed, the stack is empty again and a second root is refused.
            if ((open.empty() && root_seen) || !name(n))
                return false;
            std::vector<std::string_view> attributes;
            for (;;) {
                // Tells whether white space came before the next attribute: in a="1"b="2" nothing
                // is skipped before b, so the tag is refused.
                const std::size_t before = i;
                skip_space();
                if (at('>')) {
                    ++i;
                    open.push_back(n);
                    break;
                }
                if (s.substr(i, 2) == "/>") {
                    i += 2;
                    break;
                }
                std::string_view a;
                if (i == before || !name(a) ||
                    std::find(attributes.begin(), attributes.end(), a) != attributes.end())
                    return false;
                attributes.push_back(a);
                skip_space();
                if (!at('='))
                    return false;
                ++i;
                skip_space();
                // A value ends at the quote that opened it, so the other kind may stand inside. At
                // the end of the text, '\0' matches neither.
                const char quote = i < s.size() ? s[i] : '\0';
                if (quote != '"' && quote != '\'')
                    return false;
                ++i;
                while (i < s.size() && s[i] != quote) {
                    if (s[i] == '<')
                        return false;
                    if (s[i] != '&')
                        ++i;
                    else if (!reference())
                        return false;
                }
                if (!at(quote))
                    return false;
                ++i;
            }
            root_seen = true;
        }
    }
    // Refuses a text without an element and one that ends with elements still open.
    return root_seen && open.empty();
}

TFormat_Check* Check_Of_Format(std::string_view format_name) {
    struct TEntry {
        std::string_view Name;
        TFormat_Check* Check;
    };
    // Names match exactly, case included. A new format needs its entry here, or its lookup gives
    // nullptr.
    static constexpr TEntry Checks[] = {{"scr", Scr_Ok}, {"ms", Ms_Ok},   {"dxf", Dxf_Ok},
                                        {"svg", Svg_Ok}, {"csv", Csv_Ok}, {"obj", Obj_Ok}};
    for (const TEntry& e : Checks)
        if (e.Name == format_name)
            return e.Check;
    return nullptr;
}

} // namespace trailscope::fuzz
