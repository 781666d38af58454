// The track view's geometry without Qt: segments cut to the view, and the index of the records'
// places for the pointer.

#include "Ghost_Builder.h"
#include "Point_Index.h"
#include "Segment_Clip.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace trailscope {
namespace {

// One row of the clipping table. An empty Inside means that no part of Segment lies in the box;
// otherwise Inside runs in the direction of Segment. GoogleTest makes Name part of the test's
// name, so names must be unique and hold only letters, digits and underscores.
struct TClip_Case {
    const char* Name;
    TSegment Segment;
    std::optional<TSegment> Inside;
};

const TClip_Box Box{.Left = -10, .Bottom = -5, .Right = 10, .Top = 5};
constexpr double Far = 2147483647.0 / 65536; // the farthest a stored coordinate reaches, in units

class Clip_Segment_Test : public ::testing::TestWithParam<TClip_Case> {};

TEST_P(Clip_Segment_Test, keeps_what_lies_in_the_box) {
    const TClip_Case& c = GetParam();
    const std::optional<TSegment> inside = Clip_Segment(c.Segment, Box);
    // Both must be empty or both filled before either is read: past this line one check of inside
    // covers c.Inside as well.
    ASSERT_EQ(inside.has_value(), c.Inside.has_value());
    if (!inside)
        return;
    EXPECT_NEAR(inside->X0, c.Inside->X0, 1e-9);
    EXPECT_NEAR(inside->Y0, c.Inside->Y0, 1e-9);
    EXPECT_NEAR(inside->X1, c.Inside->X1, 1e-9);
    EXPECT_NEAR(inside->Y1, c.Inside->Y1, 1e-9);
}

// The slanted rows can be worked by hand. diagonal_through_a_corner lies on y = x + 5, so it
// enters at x = -10, y = -5 and leaves where y reaches 5, at x = 0. between_far_corners lies on y
// = x + 1 and crosses y = -5 at x = -6 and y = 5 at x = 4. outside_past_a_corner is still at y =
// 13.3 when x = 10, above the box.
INSTANTIATE_TEST_SUITE_P(
    Cases, Clip_Segment_Test,
    ::testing::Values(TClip_Case{"inside", {-1, -1, 2, 3}, TSegment{-1, -1, 2, 3}},
                      TClip_Case{"across_the_box", {-20, 0, 20, 0}, TSegment{-10, 0, 10, 0}},
                      TClip_Case{"backwards_across", {20, 0, -20, 0}, TSegment{10, 0, -10, 0}},
                      TClip_Case{"from_inside_out", {0, 0, 0, 50}, TSegment{0, 0, 0, 5}},
                      TClip_Case{"diagonal_through_a_corner", {-20, -15, 20, 25}, TSegment{-10, -5, 0, 5}},
                      TClip_Case{"outside_beside", {11, -20, 11, 20}, std::nullopt},
                      TClip_Case{"outside_past_a_corner", {5, 20, 20, 0}, std::nullopt},
                      TClip_Case{"along_an_edge", {-20, 5, 20, 5}, TSegment{-10, 5, 10, 5}},
                      TClip_Case{"a_point_inside", {3, 3, 3, 3}, TSegment{3, 3, 3, 3}},
                      TClip_Case{"a_point_outside", {30, 3, 30, 3}, std::nullopt},
                      TClip_Case{"from_the_far_corner_in", {Far, Far, 0, 0}, TSegment{5, 5, 0, 0}},
                      TClip_Case{
                          "between_far_corners", {-Far - 1, -Far, Far, Far + 1}, TSegment{-6, -5, 4, 5}},
                      TClip_Case{"far_off_and_past", {-Far, Far, Far, Far}, std::nullopt}),
    [](const ::testing::TestParamInfo<TClip_Case>& info) { return std::string(info.param.Name); });

TEST(Clip_Segment, an_end_inside_comes_back_exactly) {
    // A run of a polyline goes on from the end it reached only if that end is the point itself.
    const TSegment segment{0.1, 0.2, Far, -Far / 3};
    const std::optional<TSegment> inside = Clip_Segment(segment, Box);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->X0, segment.X0);
    EXPECT_EQ(inside->Y0, segment.Y0);
    // The same segment the other way round, since the inner end must be exact as X1, Y1 too and
    // not only as X0, Y0.
    const std::optional<TSegment> reverse = Clip_Segment({Far, -Far / 3, 0.1, 0.2}, Box);
    ASSERT_TRUE(reverse);
    EXPECT_EQ(reverse->X1, 0.1);
    EXPECT_EQ(reverse->Y1, 0.2);
}

// Builds a track from the given records by way of a ghost's bytes; whatever is not a record comes
// from Lap7_Ghost(). The image dies on return, so the track must not point into it.
TTrack Track_Of(const std::vector<ghostgen::TRecord>& records) {
    ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
    plan.Records = records;
    const TFlexible_Byte_Array image = test::Image_Of(plan);
    return Build_Track(TImage_Source(image, TGhost_Kind::Seq));
}

// The index answers as the track's own, on places with runs of repeats and returns.
TEST(Point_Index, finds_what_the_tracks_own_index_finds) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(0, 40), repeat(1, 5);
    std::vector<ghostgen::TRecord> records;
    // i counts the places drawn, not the records: each draw adds one to five equal records with
    // the same time, so the list ends with 3000 to 3004.
    for (int i = 0; records.size() < 3000; ++i) {
        const ghostgen::TRecord record{ghostgen::Seconds(i / 10.0), place(random) << 16, place(random) << 16,
                                       0};
        records.insert(records.end(), static_cast<std::size_t>(repeat(random)), record);
    }
    const TTrack track = Track_Of(records);
    const TNearest_Point reference(track);
    const TPoint_Index index(track);
    EXPECT_LT(index.Size(), track.Points.size());
    std::uniform_real_distribution<double> where(-5, 45);
    for (int probe = 0; probe < 5000; ++probe) {
        // One probe in three uses a reach so short that it often finds nothing, which the two must
        // also agree on.
        const double x = where(random), y = where(random), reach = probe % 3 == 0 ? 0.5 : 3;
        ASSERT_EQ(index.Find(x, y, reach), reference.Find(x, y, reach)) << x << ", " << y;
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
    // The answer is the number of the point in the track, not of the entry: the second entry
    // stands for point 1000000, the first for the first of its million.
    EXPECT_EQ(index.Find(6, 7, 0.1), std::optional<std::size_t>(1000000));
    EXPECT_EQ(index.Find(20, 20, 1), std::nullopt);
}

TEST(Point_Index, a_build_stops_when_asked) {
    const TTrack track = Track_Of(std::vector<ghostgen::TRecord>(3 << 20, ghostgen::TRecord{}));
    int checks = 0;
    struct TStop {};
    EXPECT_THROW(TPoint_Index(track,
                              [&] {
                                  // Throwing on the second call shows that the check is repeated
                                  // during the build and that its exception leaves the
                                  // constructor; a local type keeps any other exception from
                                  // passing for it.
                                  if (++checks == 2)
                                      throw TStop{};
                              }),
                 TStop);
}

} // namespace
} // namespace trailscope
