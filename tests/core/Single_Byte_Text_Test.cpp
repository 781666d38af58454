#include "Single_Byte_Text.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

TEST(Single_Byte_Text, every_byte_survives_the_round_trip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8_To_Cp1252(Cp1252_To_Utf8(all)), all);
}

TEST(Single_Byte_Text, reads_windows_1252) {
    EXPECT_EQ(Cp1252_To_Utf8("Ren\xE9"), "Ren\u00E9");
    EXPECT_EQ(Cp1252_To_Utf8("\x80\x99\x9F"), "\u20AC\u2122\u0178");
}

TEST(Single_Byte_Text, what_windows_1252_cannot_hold_becomes_a_question_mark) {
    EXPECT_EQ(Utf8_To_Cp1252("\u0416x"), "?x");   // Cyrillic
    EXPECT_EQ(Utf8_To_Cp1252("\U0001F600"), "?"); // outside the BMP
    EXPECT_EQ(Utf8_To_Cp1252("\u0085"), "?");     // a C1 control that 1252 gives a character
    EXPECT_EQ(Utf8_To_Cp1252("a\xC3"), "a?");     // cut sequence
    EXPECT_EQ(Utf8_To_Cp1252("\xC0\xAF"), "??");  // overlong
    EXPECT_EQ(Utf8_To_Cp1252("\u20AC \u00E9"), "\x80 \xE9");
}

TEST(Single_Byte_Text, readable_text_shows_controls_and_stray_bytes_as_hex) {
    const struct {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"Ren\u00E9 \u20AC.SEQ", "Ren\u00E9 \u20AC.SEQ"}, // valid UTF-8 stays
        {"lat\xE9.SEQ", "lat\\xE9.SEQ"},                  // a Latin-1 file name
        {"a\x1B[2Jb\r", "a\\x1B[2Jb\\x0D"},               // a terminal escape, a CR
        {"del\x7F", "del\\x7F"},
        {"\u009B1m", "\\xC2\\x9B1m"}, // a C1 control that some terminals obey
        {"cut\xC3", "cut\\xC3"},
        {"\xFF\x80x", "\\xFF\\x80x"}, // bytes that begin no sequence at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(Readable_Text(c.bytes), c.shown) << c.bytes;
}

// The SVGs name ghosts and files whose bytes can be anything; the text must stay well-formed XML.
TEST(Single_Byte_Text, xml_text_is_ascii_character_data_from_any_bytes) {
    const struct {
        const char* text;
        const char* xml;
    } cases[] = {
        {"Lap 2 \u00B7 S1 \u00B7 00' 21\" 82", "Lap 2 &#183; S1 &#183; 00' 21&quot; 82"},
        {"<a & b>", "&lt;a &amp; b&gt;"},
        {"tab\tcr\resc\x1B", "tab cr esc "},          // a name stays on one line
        {"del\x7F \u0085", "del&#127; &#133;"},       // allowed as references
        {"\U0001F600\u20AC", "&#128512;&#8364;"},     // beyond the BMP, and not
        {"lat\xE9 \xC3", "lat&#65533; &#65533;"},     // stray and cut bytes
        {"\xED\xA0\x80", "&#65533;&#65533;&#65533;"}, // a surrogate is no character
        {"a\uFFFEb\uFFFF", "a&#65533;b&#65533;"},     // nor are these, even as references
    };
    for (const auto& c : cases)
        EXPECT_EQ(Xml_Text(c.text), c.xml) << c.text;
}

// A whole document another writer made from such names: only the characters XML takes are left,
// its markup and every allowed character as they were.
TEST(Single_Byte_Text, xml_characters_keep_markup_and_drop_what_xml_forbids) {
    const struct {
        const char* text;
        const char* xml;
    } cases[] = {
        {"<t a=\"1\">x &amp; y</t>", "<t a=\"1\">x &amp; y</t>"},
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        {"esc\x1B nul", "esc  nul"},
        {"a\uFFFEb\uFFFFc", "a\uFFFDb\uFFFDc"},
        {"caf\u00E9 \u20AC \U0001F600 del\x7F", "caf\u00E9 \u20AC \U0001F600 del\x7F"},
        {"lat\xE9 \xC3", "lat\uFFFD \uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Xml_Characters(c.text), c.xml) << c.text;
}

} // namespace
} // namespace trailscope
