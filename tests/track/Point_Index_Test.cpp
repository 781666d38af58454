// The index of the records' places for the pointer, on the places that made it necessary.

#include "Ghost_Builder.h"
#include "Point_Index.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace trailscope {
namespace {

TTrack Track_Of(const std::vector<ghostgen::TRecord>& records) {
    ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
    plan.Records = records;
    const TFlexible_Byte_Array image = test::Image_Of(plan);
    return Build_Track(TImage_Source(image, TGhost_Kind::Seq));
}

// The index answers as a scan of every point, on places with runs of repeats and returns, and
// so it does when only some points count (those at an even x, a place's repeats alike).
TEST(Point_Index, finds_what_a_scan_finds) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(0, 40), repeat(1, 5);
    std::vector<ghostgen::TRecord> records;
    for (int i = 0; records.size() < 3000; ++i) {
        const ghostgen::TRecord record{ghostgen::Seconds(i / 10.0), place(random) << 16, place(random) << 16,
                                       0};
        records.insert(records.end(), static_cast<std::size_t>(repeat(random)), record);
    }
    const TTrack track = Track_Of(records);
    const TPoint_Index index(track);
    const std::function<bool(std::size_t)> even_x = [&](std::size_t i) {
        return static_cast<int>(track.Points[i].X()) % 2 == 0;
    };
    // The nearest point within reach, the first of those at one distance.
    const auto reference_find = [&](double x, double y, double reach,
                                    const std::function<bool(std::size_t)>& accept) {
        std::optional<std::size_t> best;
        double best_distance = reach * reach;
        for (std::size_t i = 0; i < track.Points.size(); ++i) {
            const double d = std::pow(track.Points[i].X() - x, 2) + std::pow(track.Points[i].Y() - y, 2);
            if (accept && !accept(i))
                continue;
            if (d < best_distance || (d == best_distance && !best)) {
                best_distance = d;
                best = i;
            }
        }
        return best;
    };
    EXPECT_LT(index.Size(), track.Points.size());
    std::uniform_real_distribution<double> where(-5, 45);
    for (int probe = 0; probe < 5000; ++probe) {
        const double x = where(random), y = where(random), reach = probe % 3 == 0 ? 0.5 : 3;
        for (const auto& accept : {std::function<bool(std::size_t)>(), even_x})
            ASSERT_EQ(index.Find(x, y, reach, accept), reference_find(x, y, reach, accept))
                << x << ", " << y << (accept ? " (even x)" : "");
    }
}

// Records at one place, as a file of zeros holds them, make one entry, not a cell that every
// lookup walks whole.
TEST(Point_Index, records_at_one_place_are_one_entry) {
    std::vector<ghostgen::TRecord> records(1000000, {ghostgen::Seconds(1), 5 << 16, 7 << 16, 0});
    records.push_back({ghostgen::Seconds(2), 6 << 16, 7 << 16, 0});
    const TTrack track = Track_Of(records);
    const TPoint_Index index(track);
    EXPECT_EQ(index.Size(), 2u);
    EXPECT_EQ(index.Find(5, 7, 0.1), std::optional<std::size_t>(0));
    EXPECT_EQ(index.Find(6, 7, 0.1), std::optional<std::size_t>(1000000));
    EXPECT_EQ(index.Find(20, 20, 1), std::nullopt);
}

TEST(Point_Index, a_build_stops_when_asked) {
    const TTrack track = Track_Of(std::vector<ghostgen::TRecord>(3 << 20, ghostgen::TRecord{}));
    int checks = 0;
    struct TStop {};
    EXPECT_THROW(TPoint_Index(track,
                              [&] {
                                  if (++checks == 2)
                                      throw TStop{};
                              }),
                 TStop);
}

} // namespace
} // namespace trailscope
