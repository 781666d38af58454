#include "Delta_Export.h"
#include "Ghost_Source.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <charconv>

namespace trailscope {
namespace {

TTime_Delta Demo_Delta() {
    const TFlexible_Byte_Array reference = test::Image_Of(ghostgen::Demo_Ghost());
    const TFlexible_Byte_Array other = test::Image_Of(ghostgen::Demo_Rival());
    return Compute_Delta(TImage_Source(reference, TGhost_Kind::Seq), TImage_Source(other, TGhost_Kind::Seq));
}

// The first column of each row after the header.
std::vector<double> Row_Distances(std::string_view csv) {
    std::vector<double> distances;
    for (std::size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2) {
        double d = 0;
        std::from_chars(csv.data() + at, csv.data() + csv.find(',', at), d);
        distances.push_back(d);
    }
    return distances;
}

// A step that does not divide the length still ends on it; each row is a step on from the last.
TEST(Delta_Csv, stepped_rows_run_from_the_start_to_the_end) {
    const TTime_Delta delta = Demo_Delta();
    for (const double step : {delta.Length / 4, delta.Length / 4.5, 1000.0, delta.Length * 2}) {
        TText_List list;
        Delta_To_Csv(delta, step, list);
        const std::vector<double> rows = Row_Distances(list.Text());
        ASSERT_GE(rows.size(), 2u) << step;
        EXPECT_EQ(double(rows.size()), Delta_Row_Count(delta.Length, step)) << step;
        EXPECT_EQ(rows.front(), 0) << step;
        EXPECT_EQ(rows.back(), delta.Length) << step;
        for (std::size_t i = 1; i + 1 < rows.size(); ++i)
            EXPECT_NEAR(rows[i] - rows[i - 1], step, 1e-9 * delta.Length) << step << " row " << i;
        EXPECT_LE(rows.back() - rows[rows.size() - 2], step) << step;
    }
}

// The smallest step allowed keeps within the bound, and a step a little finer would not.
TEST(Delta_Csv, the_smallest_step_allowed_is_the_bound_of_rows) {
    for (const double length : {1.0, 0.003, 2937.25, 8693.5, 123456789.0}) {
        const double smallest = Smallest_Delta_Step(length);
        EXPECT_LE(Delta_Row_Count(length, smallest), double(Max_Delta_Rows)) << length;
        EXPECT_GT(Delta_Row_Count(length, smallest * 0.9), double(Max_Delta_Rows)) << length;
    }
    EXPECT_EQ(Delta_Row_Count(0, 5e-324), 1) << "a length of 0 has its one row, whatever the step";
}

} // namespace
} // namespace trailscope
