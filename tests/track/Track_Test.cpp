/*
 * Turns ghosts planned in code into tracks and checks what is read off them: laps and sectors,
 * speeds, repaired records, thinned lists for drawing and the record nearest to a place. A test
 * sets a plan's records, and Track_Of writes the plan out as bytes and builds the track from
 * those, so reading the image is exercised as well. Plans hold coordinates and times as whole
 * numbers of 1/65536, while a track's X and Y come out in units. The later tests hold the quick
 * lists and the index against a plain walk over the points.
 */
#include "Point_Index.h"
#include "Prepared_Track.h"
#include "Test_Support.h"
#include "Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace trailscope {
namespace {

using ghostgen::Seconds;
using ghostgen::TGhost_Plan;

// The image is a local and gone once this returns, so a track must hold its own points and
// sections: one that looked back into those bytes would dangle in each test here.
TTrack Track_Of(const TGhost_Plan& plan) {
    const TFlexible_Byte_Array image = test::Image_Of(plan);
    return Build_Track(TImage_Source(image, test::Kind_Of(plan)));
}

// LAP7's sections: a record begins one section at most, so the one far past the finish begins
// lap 1's sector 3, as in every export.
TEST(Track, every_point_knows_its_lap_and_sector_as_the_exports_cut_them) {
    // Only the records are replaced; the plan's lap times stay. With lap 1 starting at 1.5 s and 2
    // s to a sector, sector 2 starts at 3.5 s and sector 3 at 5.5 s, so the record at 4 s falls in
    // sector 2 and the one at 30 s lies well past the lap's end at 7.5 s.
    TGhost_Plan plan = ghostgen::Lap7_Ghost();
    plan.Records = {{0, 0, 0, 0},
                    {Seconds(1.5), 65536, 0, 0},
                    {Seconds(4), 2 * 65536, 0, 0},
                    {Seconds(30), 3 * 65536, 0, 0}};
    const TTrack track = Track_Of(plan);
    std::vector<std::tuple<int, int, bool>> where;
    for (const TTrack_Point& p : track.Points)
        where.emplace_back(p.Lap, p.Sector, p.Finished);
    // The record stamped at exactly 1.5 s is already in lap 1, so a boundary belongs to the
    // section it opens. The one at 30 s is not Finished, because it is the record that opens
    // sector 3.
    EXPECT_EQ(where, (std::vector<std::tuple<int, int, bool>>{
                         {0, 0, false}, {1, 1, false}, {1, 2, false}, {1, 3, false}}));
    std::vector<std::string> legends;
    for (const TTrack_Section& s : track.Sections)
        legends.push_back(Section_Legend(s));
    EXPECT_EQ(legends, (std::vector<std::string>{"Grid", "Lap 1 \u00B7 S1 \u00B7 00' 02\" 00",
                                                 "Lap 1 \u00B7 S2 \u00B7 00' 02\" 00",
                                                 "Lap 1 \u00B7 S3 \u00B7 00' 02\" 00"}));
    EXPECT_EQ(track.Sections[1].Start, Seconds(1.5)) << "a section starts where the table says";
}

TEST(Track, speed_is_distance_over_time_and_unknown_without_a_time_step) {
    // The times are halves and quarters of a second, which are whole ticks, so 5 / 0.5 = 10 and 5
    // / 0.25 = 20 carry no rounding.
    TGhost_Plan plan = ghostgen::Lap7_Ghost();
    // 3-4-5 triangles: 5 units in 0.5 s, then the same time again, then 5 units in 0.25 s.
    plan.Records = {{Seconds(0), 0, 0, 0},
                    {Seconds(0.5), 3 * 65536, 4 * 65536, 0},
                    {Seconds(0.5), 6 * 65536, 8 * 65536, 0},
                    {Seconds(0.75), 9 * 65536, 12 * 65536, 0}};
    const TTrack track = Track_Of(plan);
    ASSERT_EQ(track.Points.size(), 4u);
    EXPECT_EQ(Point_Speed(track, 0), -1) << "no record before";
    EXPECT_DOUBLE_EQ(Point_Speed(track, 1), 10);
    EXPECT_EQ(Point_Speed(track, 2), -1) << "no time step: never divided by zero";
    EXPECT_DOUBLE_EQ(Point_Speed(track, 3), 20);
    // Neither the step without time, which would count as infinitely fast, nor the -1 that marks
    // an unknown speed may reach the maximum; the last step sets it.
    EXPECT_FLOAT_EQ(track.Max_Speed, 20);
}

// What a recorder's fault leaves in a ghost: a lone record thrown across the map (its time
// spoilt too, or not), and records after the finish stamped out of time (0xFFFFFFFF, or back).
// The track steps over the first (put back between its neighbours, or onto its one neighbour at
// either end; the map's bounds those of the line) and leaves out the second (the race, and a replay
// of it, end with the records that belong to it); the note tells each.
TEST(Track, a_glitched_record_is_stepped_over_and_a_wild_time_after_the_finish_left_out) {
    // The same closed run without a fault is the yardstick: each case spoils one record of a copy
    // and expects the track to match the clean one in bounds, end time and top speed.
    const TGhost_Plan clean =
        ghostgen::Closed_Run_Ghost(ghostgen::Delta_Fixture("one_corner_slower").Reference);
    const TTrack reference = Track_Of(clean);
    const std::size_t last = clean.Records.size() - 1;
    enum TFault { Place, Place_And_Time, Wild_Time, Back_In_Time };
    const struct {
        const char* name;
        std::size_t record; // changed
        TFault fault;
        std::vector<std::size_t> glitches;
        // Counts the spoilt record and those after it. Spoiling the last but one gives 2, although
        // the final record's own time is untouched.
        std::size_t left_out;
        std::string note;
    } cases[] = {
        {"a glitch mid-lap",
         700,
         Place,
         {700},
         0,
         "record 700 lies far from the records around it (a glitch): put between them"},
        {"a glitch in place and time",
         700,
         Place_And_Time,
         {700},
         0,
         "record 700 lies far from the records around it (a glitch): put between them"},
        {"a glitch on the grid",
         3,
         Place,
         {3},
         0,
         "record 3 lies far from the records around it (a glitch): put between them"},
        {"a glitch on the first record",
         0,
         Place,
         {0},
         0,
         "record 0 lies far from the records around it (a glitch): put between them"},
        {"a glitch on the last record",
         last,
         Place,
         {last},
         0,
         "record " + std::to_string(last) +
             " lies far from the records around it (a glitch): put between them"},
        {"a wild last time",
         last,
         Wild_Time,
         {},
         1,
         "the last record, after the finish, is left out: it is stamped out of time with the one before it"},
        {"a wild time and a record after it",
         last - 1,
         Wild_Time,
         {},
         2,
         "the last 2 records, after the finish, are left out: record " + std::to_string(last - 1) +
             " is stamped out of time with the one before it"},
        {"a time back after the finish",
         last - 1,
         Back_In_Time,
         {},
         2,
         "the last 2 records, after the finish, are left out: record " + std::to_string(last - 1) +
             " is stamped out of time with the one before it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGhost_Plan plan = clean;
        // A reference into this case's own copy of the plan, so one fault does not carry over into
        // the next case. It stays valid because no record is added or removed below.
        ghostgen::TRecord& changed = plan.Records[c.record];
        if (c.fault == Place || c.fault == Place_And_Time)
            changed.X = INT32_MIN, changed.Y = INT32_MAX, changed.Z = INT32_MIN;
        // Zero in the middle of the run is earlier than the record before it, so the time has to
        // be rebuilt as well as the place.
        if (c.fault == Place_And_Time)
            changed.Time = 0;
        if (c.fault == Wild_Time)
            changed.Time = 0xFFFFFFFF;
        // One second before the preceding record. The tick counts are unsigned, so this needs a
        // record that has a predecessor stamped at a second or later, as the last but one does.
        if (c.fault == Back_In_Time)
            changed.Time = plan.Records[c.record - 1].Time - Seconds(1);
        const TTrack track = Track_Of(plan);
        EXPECT_EQ(track.Glitches, c.glitches);
        EXPECT_EQ(track.Left_Out, c.left_out);
        EXPECT_EQ(Track_Note(track), c.note);
        ASSERT_EQ(track.Points.size(), reference.Points.size() - c.left_out);
        // These two bounds are the ones the fault would stretch: it throws X to the lowest value a
        // coordinate can hold and Y to the highest.
        EXPECT_EQ(track.Min_X, reference.Min_X);
        EXPECT_EQ(track.Max_Y, reference.Max_Y);
        EXPECT_EQ(track.Points.back().Time, reference.Points[track.Points.size() - 1].Time);
        EXPECT_FLOAT_EQ(track.Max_Speed, reference.Max_Speed);
        // Only a repaired record still has a point to look at. In the cases that leave records
        // out, c.record is past the end of track.Points, and indexing it would read out of bounds.
        if (!c.glitches.empty()) {
            // Between its neighbours, 3 units a step apart: where it was, but for the bend's
            // sagitta between them; at an end, on its neighbour a step away.
            const bool end = c.record == 0 || c.record == last;
            const TTrack_Point &got = track.Points[c.record], &truth = reference.Points[c.record];
            EXPECT_NEAR(got.X(), truth.X(), end ? 3.1 : 0.1);
            EXPECT_NEAR(got.Y(), truth.Y(), end ? 3.1 : 0.1);
            // A spoilt time halfway between the neighbours', where a record every 0.1 s was.
            EXPECT_NEAR(got.Time, truth.Time, 1);
        }
    }
}

// The extreme pair is 2^32 - 1 apart in raw coordinates, more than a signed 32-bit difference can
// hold, so distances and bounds have to be worked out in a wider type.
TEST(Track, odd_ghosts_give_an_empty_or_single_place_track) {
    struct {
        const char* what;
        std::vector<ghostgen::TRecord> records;
        std::size_t points;
    } cases[] = {
        {"no records", {}, 0},
        {"one record", {{0, 65536, 65536, 0}}, 1},
        {"all at one place", {{0, 5, 5, 5}, {65536, 5, 5, 5}, {131072, 5, 5, 5}}, 3},
        {"the extremes of a coordinate",
         {{0, -2147483647 - 1, -2147483647 - 1, 0}, {65536, 2147483647, 2147483647, 0}},
         2},
    };
    for (const auto& c : cases) {
        TGhost_Plan plan = ghostgen::Lap7_Ghost();
        plan.Records = c.records;
        const TTrack track = Track_Of(plan);
        EXPECT_EQ(track.Points.size(), c.points) << c.what;
        // Holds for the empty track too: its bounds must not be left inverted, as they would be if
        // a search for the least and greatest started from opposite infinities and met no point.
        EXPECT_LE(track.Min_X, track.Max_X) << c.what;
        EXPECT_LE(Decimate(track, 1).size(), c.points) << c.what;
        const TPoint_Index index(track);
        // Raw coordinates span about 65536 units at most, so a radius of 1e12 takes in any record
        // there is. The answer can then be empty only when the track has no points.
        const auto found = index.Find(track.Min_X, track.Min_Y, 1e12);
        EXPECT_EQ(found.has_value(), c.points > 0) << c.what;
    }
}

TEST(Track, decimation_keeps_each_sections_ends_and_what_a_pixel_can_show) {
    const TTrack track = Track_Of(ghostgen::Demo_Ghost());
    const auto all = Decimate(track, 0);
    EXPECT_EQ(all.size(), track.Points.size()) << "no tolerance keeps every point";
    // The tolerance is a distance in the track's units, the same 50 that the loop at the end
    // measures.
    const auto coarse = Decimate(track, 50);
    EXPECT_LT(coarse.size(), track.Points.size() / 4);
    for (const TTrack_Section& s : track.Sections) {
        // End is one past the section's last point. An empty section has no ends to keep, and its
        // End - 1 would name a point of the section before, or wrap round at 0.
        if (s.First == s.End)
            continue;
        EXPECT_TRUE(std::binary_search(coarse.begin(), coarse.end(), s.First));
        EXPECT_TRUE(std::binary_search(coarse.begin(), coarse.end(), s.End - 1));
    }
    // Measured from the kept point before the gap and not from the nearer of the two, since that
    // is the one that stands in for the skipped points.
    for (std::size_t k = 1; k < coarse.size(); ++k) // a kept point stands for those it skipped
        for (std::size_t i = coarse[k - 1] + 1; i < coarse[k]; ++i)
            EXPECT_LE(std::hypot(track.Points[i].X() - track.Points[coarse[k - 1]].X(),
                                 track.Points[i].Y() - track.Points[coarse[k - 1]].Y()),
                      50);
}

// What a view draws: a fitted view the coarse list; zoomed in, every point in view stands within
// a pixel of the last one drawn before it, whichever list or walk served it.
TEST(Track, a_view_draws_every_place_it_shows_to_a_pixel) {
    const std::shared_ptr<const TPrepared_Track> prepared =
        Prepare_Track(Track_Of(ghostgen::Demo_Ghost()), false);
    const TTrack& track = prepared->Track;
    // One object serves all the views in turn, so whatever it holds from one zoom must not spoil
    // the next. That is why 40 comes a second time, after 2000.
    TDrawn_Points drawn;
    TViewport view;
    view.Set_Size(800, 600);
    view.Fit({track.Min_X, track.Max_X, track.Min_Y, track.Max_Y}, 24);
    EXPECT_EQ(drawn.For_View(*prepared, view), prepared->Coarse);
    for (const double zoom : {3.0, 40.0, 2000.0, 40.0}) {
        TViewport zoomed = view;
        // Each zoom starts again from the fitted view and holds the middle of the 800 x 600
        // picture, so the factors do not multiply up.
        zoomed.Zoom({400, 300}, zoom);
        const TDrawn_Line& line = drawn.For_View(*prepared, zoomed);
        const std::vector<std::uint32_t>& points = line.Index;
        ASSERT_EQ(line, Drawn_Line(track, points)) << "each place beside its record";
        ASSERT_TRUE(std::is_sorted(points.begin(), points.end()));
        const TBox seen = zoomed.Visible();
        // Scale is pixels to a unit, so its inverse is the size of a pixel on the track: at a
        // scale of 4, a quarter of a unit.
        const double pixel = 1 / zoomed.Scale();
        for (std::size_t k = 1; k < points.size(); ++k)
            for (std::uint32_t i = points[k - 1] + 1; i < points[k]; ++i) {
                const TTrack_Point &p = track.Points[i], &last = track.Points[points[k - 1]];
                // A record out of view may be skipped however far it lies from the last one drawn.
                if (!seen.Contains({p.X(), p.Y()}))
                    continue;
                EXPECT_LE(std::hypot(p.X() - last.X(), p.Y() - last.Y()), pixel)
                    << "zoom " << zoom << " record " << i;
            }
        // A list of every record would pass the loop above, having skipped nothing; this rules it
        // out.
        EXPECT_LT(points.size(), track.Points.size()) << "zoom " << zoom;
    }
}

TEST(Track, the_nearest_point_is_the_one_a_scan_of_every_point_finds) {
    const TTrack track = Track_Of(ghostgen::Demo_Ghost());
    const TPoint_Index index(track);
    std::mt19937 random(7);
    // Reaching 100 units beyond the bounds with a search radius of 40 brings in places with no
    // record near enough, so the empty answer is tested along with the found one. The fixed seed
    // repeats the same queries from run to run.
    std::uniform_real_distribution<double> x(track.Min_X - 100, track.Max_X + 100),
        y(track.Min_Y - 100, track.Max_Y + 100);
    for (int q = 0; q < 2000; ++q) {
        const double qx = x(random), qy = y(random);
        std::optional<std::size_t> scanned;
        double best = 40 * 40;
        for (std::size_t i = 0; i < track.Points.size(); ++i) {
            const double d = std::pow(track.Points[i].X() - qx, 2) + std::pow(track.Points[i].Y() - qy, 2);
            if (d < best) {
                best = d;
                scanned = i;
            }
        }
        const auto found = index.Find(qx, qy, 40);
        ASSERT_EQ(found.has_value(), scanned.has_value()) << qx << "," << qy;
        if (found) {
            // Distances are compared and not indices, because two records at the same place are
            // equally near and either is a right answer.
            EXPECT_DOUBLE_EQ(std::hypot(track.Points[*found].X() - qx, track.Points[*found].Y() - qy),
                             std::sqrt(best));
        }
    }
}

} // namespace
} // namespace trailscope
