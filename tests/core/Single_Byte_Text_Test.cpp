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

} // namespace
} // namespace trailscope
