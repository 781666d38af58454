/*
 * Checks how Ghost_Time_To_String writes a raw time, counted in 1/65536 s, as minutes, seconds and
 * hundredths. A table of chosen values goes through both the short and the full form, and a loop
 * holds the fractions of one second against a model in doubles. Zero has a test of its own, as its
 * full form is empty too and lacks the raw value that the table's test expects.
 */
#include "Memory_Tools.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace trailscope {
namespace {

struct TTime_Case {
    std::uint32_t Value;
    const char* Short;
};

class Time_Text : public ::testing::TestWithParam<TTime_Case> {};

TEST_P(Time_Text, short_and_full_forms) {
    const TTime_Case& c = GetParam();
    EXPECT_EQ(Ghost_Time_To_String(c.Value, false), c.Short);
    // The raw value tells apart times whose short forms agree, such as 1 and 327.
    EXPECT_EQ(Ghost_Time_To_String(c.Value, true),
              std::string(c.Short) + "   (" + std::to_string(c.Value) + ")");
}

// GoogleTest wants unique names within an instantiation, and the value is the name, so each value
// can stand here once. The carry begins at fraction 65209, which is 99.501 hundredths; 65208, the
// fraction in 39321272, is 99.4995 and stays 99.
INSTANTIATE_TEST_SUITE_P(Table, Time_Text,
                         ::testing::Values(TTime_Case{1, "00' 00\" 00"},            //
                                           TTime_Case{327, "00' 00\" 00"},          // 0.499 down
                                           TTime_Case{328, "00' 00\" 01"},          // 0.5005 up
                                           TTime_Case{8192, "00' 00\" 12"},         // exact half to even
                                           TTime_Case{24576, "00' 00\" 38"},        //
                                           TTime_Case{40960, "00' 00\" 62"},        //
                                           TTime_Case{57344, "00' 00\" 88"},        //
                                           TTime_Case{65536, "00' 01\" 00"},        //
                                           TTime_Case{596377, "00' 09\" 10"},       //
                                           TTime_Case{3932160, "01' 00\" 00"},      //
                                           TTime_Case{5468979, "01' 23\" 45"},      //
                                           TTime_Case{39321272, "09' 59\" 99"},     // largest fraction for 99
                                           TTime_Case{39321600, "10' 00\" 00"},     //
                                           TTime_Case{4294901760, "1092' 15\" 00"}, //
                                           // 100 hundredths carry into the seconds and minutes
                                           TTime_Case{65209, "00' 01\" 00"},   //
                                           TTime_Case{131071, "00' 02\" 00"},  //
                                           TTime_Case{3932159, "01' 00\" 00"}, //
                                           TTime_Case{4294967295, "1092' 16\" 00"}),
                         [](const auto& row) { return "raw_" + std::to_string(row.param.Value); });

TEST(Time_Text, zero_is_empty_in_both_forms) {
    EXPECT_EQ(Ghost_Time_To_String(0, false), "");
    EXPECT_EQ(Ghost_Time_To_String(0, true), "");
}

// Every fraction against a model in doubles, which hold F * 100 / 65536 exactly and round
// halves to even in the default rounding mode.
TEST(Time_Text, every_fraction_rounds_to_the_nearest_hundredth) {
    // nearbyint follows the current mode, so in another one the model itself would be wrong.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    for (std::uint32_t f = 1; f < 65536; ++f) {
        const auto h = static_cast<int>(std::nearbyint(f * 100.0 / 65536.0));
        const std::uint32_t value = (7u << 16) | f; // 7 whole seconds
        char expected[16];
        // From fraction 65209 up the model gives 100 hundredths, which must read as 8 s and 00.
        std::snprintf(expected, sizeof expected, "00' %02d\" %02d", h == 100 ? 8 : 7, h == 100 ? 0 : h);
        ASSERT_EQ(Ghost_Time_To_String(value, false), expected) << "fraction " << f;
    }
}

} // namespace
} // namespace trailscope
