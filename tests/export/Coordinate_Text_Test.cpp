/*
 * Checks the decimal text of coordinates stored in units of 1/65536. Append_Coordinate writes 13
 * decimals but only 15 significant digits, filling up with zeros; Exact_Decimal writes the exact
 * value with no trailing zeros. Tables pin chosen values of both, and a long run then compares
 * Append_Coordinate with a model that works in whole numbers and digits, so no floating-point
 * rounding can hide a difference.
 */
#include "Coordinate_Text.h"

#include <gtest/gtest.h>

#include <random>

namespace trailscope {
namespace {

std::string Coordinate_To_String(std::int32_t stored) {
    // Append_Coordinate returns the end of what it wrote, which gives the length;
    // Max_Coordinate_Digits must cover the longest text, sign and point included.
    std::string text(Max_Coordinate_Digits, '\0');
    text.resize(static_cast<std::size_t>(Append_Coordinate(text.data(), stored) - text.data()));
    return text;
}

struct TCoordinate_Case {
    std::int32_t Stored;
    const char* Text;
};

class Coordinate_Text : public ::testing::TestWithParam<TCoordinate_Case> {};

TEST_P(Coordinate_Text, fixed_point_with_thirteen_decimals) {
    EXPECT_EQ(Coordinate_To_String(GetParam().Stored), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Coordinate_Text,
    ::testing::Values(
        TCoordinate_Case{0, "0.0000000000000"}, TCoordinate_Case{1, "0.0000152587891"},
        TCoordinate_Case{-1, "-0.0000152587891"}, TCoordinate_Case{4, "0.0000610351563"}, // a half, up
        TCoordinate_Case{-4, "-0.0000610351563"},                                         // away from zero
        TCoordinate_Case{65536, "1.0000000000000"}, TCoordinate_Case{-98304, "-1.5000000000000"},
        TCoordinate_Case{6553601, "100.0000152587890"}, TCoordinate_Case{123456789, "1883.8011016845700"},
        TCoordinate_Case{2147483647, "32767.9999847412000"},
        TCoordinate_Case{-2147483647 - 1, "-32768.0000000000000"},
        TCoordinate_Case{6553599, "99.9999847412109"}, TCoordinate_Case{655359999, "9999.9999847412100"},
        TCoordinate_Case{655360000, "10000.0000000000000"}),
    [](const auto& row) {
        // Widened first, because -2147483648 has no positive counterpart in 32 bits. The sign
        // becomes a word, as test names take no minus.
        const std::int64_t stored = row.param.Stored;
        return (stored < 0 ? "stored_minus_" : "stored_") + std::to_string(stored < 0 ? -stored : stored);
    });

TEST(Coordinate_Text, exact_decimal_is_the_shortest_exact_form) {
    struct {
        // 64 bits, since the cases reach 4294967295, the widest gap between two stored
        // coordinates.
        std::int64_t units;
        const char* text;
    } cases[] = {
        {0, "0"},
        {65536, "1"},
        {-98304, "-1.5"},
        {1, "0.0000152587890625"},
        {-1, "-0.0000152587890625"},
        {688128, "10.5"},
        {2147483647, "32767.9999847412109375"},
        {-2147483648LL, "-32768"},
        {4294967295LL, "65535.9999847412109375"},
        {-4294967295LL, "-65535.9999847412109375"},
        {6553601, "100.0000152587890625"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exact_Decimal(c.units), c.text) << c.units;
}

// An independent exact model: the full decimal expansion n * 5^16 / 10^16 as digits, rounded
// on the digits, half away from zero, to the decimals that 15 significant digits leave.
std::string Exact_Model(std::int32_t stored) {
    __extension__ typedef unsigned __int128 u128;
    const bool negative = stored < 0;
    const u128 magnitude = negative ? u128(-(std::int64_t)stored) : u128(stored);
    // n / 65536 * 10^16 is n * 5^16, a whole number. For the largest magnitude it is about 3.3 *
    // 10^20, too much for 64 bits.
    u128 scaled = magnitude * u128(152587890625ull); // value * 10^16
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(scaled % 10)));
        scaled /= 10;
    } while (scaled != 0);
    // Leaves at least one whole digit before the 16 decimals, so 1 becomes 0 and 0000152587890625.
    if (digits.size() < 17)
        digits.insert(0, 17 - digits.size(), '0');
    const std::size_t whole_digits = digits.size() - 16;
    const bool whole_zero = digits.substr(0, whole_digits) == std::string(whole_digits, '0');
    // One or two whole digits leave 13 decimals, three leave 12 and five leave 10.
    const std::size_t kept = whole_zero ? 13 : std::min<std::size_t>(13, 15 - whole_digits);
    std::string number = digits.substr(0, whole_digits + kept);
    // The first dropped digit decides. For 4 the decimals 0000610351562 are followed by a 5, so
    // the last one becomes 3.
    if (digits[whole_digits + kept] >= '5') {
        std::size_t i = number.size();
        while (i > 0 && number[i - 1] == '9')
            number[--i] = '0';
        if (i == 0)
            number.insert(number.begin(), '1');
        else
            ++number[i - 1];
    }
    // Split from the right, because a carry out of the first digit would make the number longer.
    std::string whole = number.substr(0, number.size() - kept);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    std::string text = (negative ? "-" : "") + whole + "." + number.substr(number.size() - kept);
    text.append(13 - kept, '0');
    return text;
}

TEST(Coordinate_Text, matches_an_exact_model_where_the_kept_decimals_change_and_at_random) {
    std::vector<std::int32_t> values;
    // 99 and 100, 999 and 1000, 9999 and 10000 stand on either side of a change in the kept
    // decimals. The largest sum, 32767 * 65536 + 65535, is just the int32 maximum.
    for (const std::int32_t whole : {0, 1, 99, 100, 999, 1000, 9999, 10000, 32767})
        for (std::int32_t fraction = 0; fraction < 65536; ++fraction) {
            values.push_back(whole * 65536 + fraction);
            values.push_back(-(whole * 65536 + fraction));
        }
    values.push_back(-2147483647 - 1);
    std::mt19937 random(20261215);
    // Its default range is 0 to the int32 maximum, so the negative values come from the lines
    // above.
    std::uniform_int_distribution<std::int32_t> any;
    for (int i = 0; i < 1000000; ++i)
        values.push_back(any(random));
    for (const std::int32_t v : values)
        ASSERT_EQ(Coordinate_To_String(v), Exact_Model(v)) << "stored " << v;
}

} // namespace
} // namespace trailscope
