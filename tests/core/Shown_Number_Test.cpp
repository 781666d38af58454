/*
 * Checks that numbers agree with each other as the reader sees them. A quantity sets the decimals:
 * one for distance and speed, three for seconds, two for a delta. Differences and parts are worked
 * out to fit the rounded values, so that a reader who adds or subtracts the shown figures gets the
 * shown result.
 */
#include "Shown_Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace trailscope {
namespace {

// -0.04 rounds to zero and must lose its sign, and a zero gets no plus either; NAN has no digits
// and reads as a dash in both forms.
TEST(Shown_Number, a_quantity_is_shown_with_its_own_decimals_and_no_signed_zero) {
    const struct {
        double Value;
        TQuantity Quantity;
        const char *Text, *Signed;
    } cases[] = {
        {88.66, TQuantity::Distance, "88.7", "+88.7"},   {-0.04, TQuantity::Distance, "0.0", "0.0"},
        {-0.06, TQuantity::Speed, "-0.1", "-0.1"},       {2.5055, TQuantity::Seconds, "2.506", "+2.506"},
        {-0.0004, TQuantity::Seconds, "0.000", "0.000"}, {0.375, TQuantity::Delta, "0.38", "+0.38"},
        {-0.375, TQuantity::Delta, "-0.38", "-0.38"},    {NAN, TQuantity::Speed, "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(Shown_Text(c.Value, c.Quantity), c.Text);
        EXPECT_EQ(Shown_Signed(c.Value, c.Quantity), c.Signed);
    }
}

// 2.181 - 2.162 reads +0.019, whatever the unrounded times' difference rounds to.
TEST(Shown_Number, a_difference_is_that_of_the_values_shown) {
    const struct {
        double A, B, Shown;
        TQuantity Quantity;
    } cases[] = {
        {2.1814, 2.1616, 0.019, TQuantity::Seconds}, // true 0.0198 would read 0.020
        {2.1806, 2.1624, 0.019, TQuantity::Seconds}, // true 0.0182 would read 0.018
        {88.66, 59.64, 29.1, TQuantity::Distance},   // true 29.02 would read 29.0
        {45.24, 45.26, -0.1, TQuantity::Speed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " - " << c.B);
        const double shown = Shown_Difference(c.A, c.B, c.Quantity);
        EXPECT_DOUBLE_EQ(shown, c.Shown);
        // Parses the texts back, which ties the number returned to what the reader sees.
        EXPECT_NEAR(shown, std::stod(Shown_Text(c.A, c.Quantity)) - std::stod(Shown_Text(c.B, c.Quantity)),
                    1e-9);
    }
}

// 0.0224 and 0.0251 round to 0.022 and 0.025, a step short of 0.048; the first lies nearer its
// next step, so it becomes 0.023. Of two equal parts the earlier one shows the larger value.
TEST(Shown_Number, parts_add_up_to_their_whole_as_shown) {
    const struct {
        std::vector<double> Parts;
        double Whole;
        std::vector<double> Shown;
    } cases[] = {
        {{0.0104, 0.0104}, 0.0208, {0.011, 0.010}}, // each rounds to 0.010, the whole to 0.021
        {{0.0116, 0.0116}, 0.0232, {0.012, 0.011}},
        {{-0.0114, -0.0073}, -0.0187, {-0.012, -0.007}},       // the part nearer its next step moves
        {{0.0224, 0.0251}, 0.048, {0.023, 0.025}},             // a whole shown a step off the parts' sum
        {{0.011, 0.007, 0.003}, 0.021, {0.011, 0.007, 0.003}}, // on the steps already
        {{0.5, 0.25, 0.25}, 1.0, {0.5, 0.25, 0.25}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Whole);
        const std::vector<double> shown = Shown_Parts(c.Parts, c.Whole, TQuantity::Seconds);
        // The loop below indexes both lists, so a wrong size must stop the test here.
        ASSERT_EQ(shown.size(), c.Shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(shown[i], c.Shown[i], 1e-12) << i;
        EXPECT_NEAR(std::accumulate(shown.begin(), shown.end(), 0.0), Shown(c.Whole, TQuantity::Seconds),
                    1e-12);
    }
}

} // namespace
} // namespace trailscope
