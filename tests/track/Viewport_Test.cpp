/*
 * Checks the geometry between a track and its picture, then the helpers that draw lines, legends,
 * axes and curves, and last the span a plot shows. Most tests are tables of cases run through one
 * call, with the expected numbers worked out by hand. A viewport or span needs its size or length
 * set before it is fitted, zoomed or moved, and the changes after that build on each other. The
 * curve reducer is the exception to the tables of numbers: its fast form is held against a plain
 * walk of the same data.
 */
#include "Distance_Span.h"
#include "Drawing.h"
#include "Plot.h"
#include "Test_Support.h"
#include "Viewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace trailscope {
namespace {

// The margin of 10 comes off both sides, and the axis that allows the smaller scale decides. For
// the first box the width allows 780 / 1000 = 0.78 and the height 580 / 100 = 5.8, so 0.78 is
// used. An axis of no extent has no say: the flat line gets 780 / 390 = 2.
TEST(Viewport, fit_shows_the_whole_box_at_one_scale_on_both_axes) {
    struct {
        const char* what;
        TBox box;
        double scale;
    } cases[] = {
        {"wider than high", {0, 1000, 0, 100}, (800 - 20) / 1000.0},
        {"higher than wide", {-50, 50, 0, 2000}, (600 - 20) / 2000.0},
        {"a line along x fits by its length", {0, 390, 7, 7}, 2},
        {"a single place keeps a pixel a unit", {5, 5, 5, 5}, 1},
    };
    for (const auto& c : cases) {
        TViewport view;
        view.Set_Size(800, 600);
        view.Fit(c.box, 10);
        EXPECT_DOUBLE_EQ(view.Scale(), c.scale) << c.what;
        // Whichever axis decided the scale, the box's middle must land on the picture's middle, so
        // the spare room on the other axis is shared equally.
        const TPlane_Point middle =
            view.To_Screen((c.box.Min_X + c.box.Max_X) / 2, (c.box.Min_Y + c.box.Max_Y) / 2);
        EXPECT_DOUBLE_EQ(middle.X, 400) << c.what;
        EXPECT_DOUBLE_EQ(middle.Y, 300) << c.what;
    }
}

TEST(Viewport, zoom_holds_the_place_under_the_pointer_and_steps_come_back) {
    TViewport view;
    view.Set_Size(640, 480);
    view.Fit({0, 100, 0, 100}, 0);
    const TPlane_Point pointer{100, 50};
    // The place in the ghost's plane under the pointer before the zoom. It is off the picture's
    // centre on purpose, since a zoom about the centre alone would move it.
    const TPlane_Point held = view.To_Ghost(pointer);
    view.Zoom(pointer, 4);
    EXPECT_NEAR(view.To_Ghost(pointer).X, held.X, 1e-9);
    EXPECT_NEAR(view.To_Ghost(pointer).Y, held.Y, 1e-9);
    view.Zoom(pointer, 1e30);
    EXPECT_EQ(view.Scale(), TViewport::Max_Scale) << "clamped, so that doubles stay exact";

    TViewport steps;
    steps.Set_Size(640, 480);
    const TPlane_Point start = steps.Centre();
    steps.Step(TView_Step::Left);
    EXPECT_LT(steps.Centre().X, start.X) << "the view looks further left";
    steps.Step(TView_Step::Up);
    EXPECT_GT(steps.Centre().Y, start.Y) << "y grows upward in the ghost's plane";
    steps.Step(TView_Step::Right);
    // The four moves are all made before the scale changes, so each pair cancels at one scale;
    // then the zooms cancel each other. The tolerances leave room for rounding only.
    steps.Step(TView_Step::Down);
    steps.Step(TView_Step::Zoom_In);
    steps.Step(TView_Step::Zoom_Out);
    EXPECT_NEAR(steps.Centre().X, start.X, 1e-9);
    EXPECT_NEAR(steps.Centre().Y, start.Y, 1e-9);
    EXPECT_NEAR(steps.Scale(), 1, 1e-12);
}

TEST(Viewport, clip_keeps_the_part_in_the_box_whatever_the_ends) {
    const TBox box{0, 10, 0, 10};
    // The largest 32-bit value, so a segment can be some 4e9 long against a box of 10. The 1e-6
    // allowed below is for the rounding this brings.
    const double far = 2147483647.0, inf = std::numeric_limits<double>::infinity();
    // Clipping keeps the direction: {15, 5} to {-5, 5} gives {10, 5} to {0, 5}. The edges count as
    // inside. The segment from {9, 12} to {12, 9} runs along x + y = 21 and so misses the corner
    // at 20, though its extent overlaps the box's on x. An infinite end is refused even when the
    // other end lies inside.
    struct {
        const char* what;
        TPlane_Point a, b;
        bool inside;
        TPlane_Point clipped_a, clipped_b;
    } cases[] = {
        {"inside stays", {1, 1}, {9, 9}, true, {1, 1}, {9, 9}},
        {"across", {-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
        {"far off on both sides", {-far, 5}, {far, 5}, true, {0, 5}, {10, 5}},
        {"diagonal from far", {-far, -far}, {far, far}, true, {0, 0}, {10, 10}},
        {"outside beside", {-5, -5}, {-1, 20}, false, {}, {}},
        {"passes a corner outside", {9, 12}, {12, 9}, false, {}, {}},
        {"along an edge", {0, -3}, {0, 3}, true, {0, 0}, {0, 3}},
        {"a point", {4, 4}, {4, 4}, true, {4, 4}, {4, 4}},
        {"infinite end", {5, 5}, {inf, 5}, false, {}, {}},
        {"backwards across", {15, 5}, {-5, 5}, true, {10, 5}, {0, 5}},
        {"from the far corner in", {far, far}, {5, 5}, true, {10, 10}, {5, 5}},
        {"far off and past", {-far, far}, {far, far}, false, {}, {}},
        {"a point outside", {30, 3}, {30, 3}, false, {}, {}},
    };
    for (const auto& c : cases) {
        // Clip_Segment moves the ends in place, so it is given copies and the table keeps the
        // originals.
        TPlane_Point a = c.a, b = c.b;
        ASSERT_EQ(Clip_Segment(a, b, box), c.inside) << c.what;
        // When nothing is inside, the result is only the false; the ends are not looked at.
        if (!c.inside)
            continue;
        EXPECT_NEAR(a.X, c.clipped_a.X, 1e-6) << c.what;
        EXPECT_NEAR(a.Y, c.clipped_a.Y, 1e-6) << c.what;
        EXPECT_NEAR(b.X, c.clipped_b.X, 1e-6) << c.what;
        EXPECT_NEAR(b.Y, c.clipped_b.Y, 1e-6) << c.what;
    }
}

TEST(Viewport, a_clipped_end_inside_comes_back_exactly) {
    // A run of a polyline goes on from the end it reached only if that end is the point itself.
    const TBox box{-10, 10, -5, 5};
    const double far = 2147483647.0 / 65536;
    // Compared with EXPECT_EQ and not within a tolerance. Working the inner end out again as far +
    // (0.1 - far) can lose its last bits beside a number near 32768, and the second segment checks
    // that case by putting the inner end last.
    TPlane_Point a{0.1, 0.2}, b{far, -far / 3};
    ASSERT_TRUE(Clip_Segment(a, b, box));
    EXPECT_EQ(a, (TPlane_Point{0.1, 0.2}));
    TPlane_Point c{far, -far / 3}, d{0.1, 0.2};
    ASSERT_TRUE(Clip_Segment(c, d, box));
    EXPECT_EQ(d, (TPlane_Point{0.1, 0.2}));
}

TEST(Drawing, round_lengths_are_one_two_or_five_times_a_power_of_ten) {
    const std::pair<double, double> cases[] = {{1, 1},      {1.9, 1},     {2, 2},     {4.99, 2},  {5, 5},
                                               {9.99, 5},   {10, 10},     {120, 100}, {250, 200}, {999, 500},
                                               {0.37, 0.2}, {0.05, 0.05}, {1e6, 1e6}};
    // Lengths round down, so a bar never exceeds the longest allowed: 4.99 gives 2 and 999 gives
    // 500. The tolerance is a share of the length because the cases run from 0.05 to a million.
    for (const auto& [longest, length] : cases)
        EXPECT_NEAR(Round_Length(longest), length, length * 1e-12) << longest;
}

TEST(Drawing, styles_and_colour_scales) {
    // The sector picks the colour and the lap picks the dash, so the same sector of two laps
    // shares a colour and differs in its dashes. A finished stretch takes colour 0, solid.
    EXPECT_EQ(Section_Style({.Lap = 1, .Sector = 2}), (TLine_Style{Section_Colours[2], TDash::Solid}));
    EXPECT_EQ(Section_Style({.Lap = 2, .Sector = 2}), (TLine_Style{Section_Colours[2], TDash::Long}));
    EXPECT_EQ(Section_Style({.Lap = 3, .Sector = 4}), (TLine_Style{Section_Colours[4], TDash::Short}));
    EXPECT_EQ(Section_Style({.Finished = true}), (TLine_Style{Section_Colours[0], TDash::Solid}));
    EXPECT_EQ(Section_Colours[1].Hex(), "#1f77b4");

    EXPECT_EQ(Speed_Rgb(0), (TRgb{217, 22, 22})) << "red, slow";
    EXPECT_EQ(Speed_Rgb(1), (TRgb{22, 22, 217})) << "blue, fast";
    // An unknown speed as a NaN must still give a colour, here the slow end's.
    EXPECT_EQ(Speed_Rgb(std::nan("")), Speed_Rgb(0));
    EXPECT_EQ(Slip_Rgb(-1, 1), (TRgb{0x1a, 0x98, 0x50})) << "the compared ghost gains: green";
    EXPECT_EQ(Slip_Rgb(5, 1), (TRgb{0xd7, 0x30, 0x27})) << "loses, beyond the scale: red";
    // With a scale of 0 there is nothing to divide by, so any slip is drawn as level.
    EXPECT_EQ(Slip_Rgb(0, 1), Slip_Rgb(1, 0)) << "level, and no scale at all";
}

// A 400 x 400 picture, a legend of 120 x 80 with 8 pixels around it.
// A line's dashes as straight pieces: on and off in turn along its length, across its corners,
// the pattern carried from one step to the next.
TEST(Drawing, a_dashed_line_is_its_dashes_in_pieces) {
    struct TCase {
        std::vector<TPlane_Point> line;
        std::vector<std::pair<TPlane_Point, TPlane_Point>> pieces;
    };
    // With 4 on and 3 off, the pattern repeats every 7 units of length. In the second line the gap
    // runs from length 4 to 7, past the corner at 6, and ends exactly at {6, 1}. The next dash
    // covers 7 to 11, and the last starts at 14 and is cut short at the line's end, 16. A single
    // point has no length and gives no piece.
    const TCase cases[] = {
        {{{0, 0}, {20, 0}}, {{{0, 0}, {4, 0}}, {{7, 0}, {11, 0}}, {{14, 0}, {18, 0}}}},
        // A gap round a corner, over a step shorter than it: the next dash starts where it ends.
        {{{0, 0}, {6, 0}, {6, 1}, {6, 10}}, {{{0, 0}, {4, 0}}, {{6, 1}, {6, 5}}, {{6, 8}, {6, 10}}}},
        // A dash round a corner is two pieces.
        {{{0, 0}, {2, 0}, {2, 3}}, {{{0, 0}, {2, 0}}, {{2, 0}, {2, 2}}}},
        {{{3, 3}}, {}},
    };
    for (const TCase& c : cases) {
        std::vector<std::pair<TPlane_Point, TPlane_Point>> pieces;
        Dash_Line(c.line, 4, 3, [&](TPlane_Point from, TPlane_Point to) { pieces.emplace_back(from, to); });
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.line.size() << " points";
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            EXPECT_NEAR(pieces[k].first.X, c.pieces[k].first.X, 1e-12) << k;
            EXPECT_NEAR(pieces[k].first.Y, c.pieces[k].first.Y, 1e-12) << k;
            EXPECT_NEAR(pieces[k].second.X, c.pieces[k].second.X, 1e-12) << k;
            EXPECT_NEAR(pieces[k].second.Y, c.pieces[k].second.Y, 1e-12) << k;
        }
    }
}

TEST(Drawing, the_legend_goes_where_it_hides_the_least_of_the_line) {
    using TLine = std::vector<TPlane_Point>;
    const TLine top = {{0, 20}, {400, 20}}, left = {{20, 0}, {20, 400}}, right = {{380, 0}, {380, 400}};
    const TLine bottom = {{0, 380}, {400, 380}};
    // The furthest place right and down is 400 - 120 - 8 = 272 and 400 - 80 - 8 = 312. Inside the
    // loop, a legend at y = 8 would lie over the top line at 20; one twelfth of the 304 between 8
    // and 312 further down, at about 33.3, it clears the line with its 8 pixels to spare. The
    // segment from -50 to 200 has no end under the legend, so counting points would miss it.
    const struct {
        const char* what;
        std::vector<TLine> lines;
        TPlane_Point place;
    } cases[] = {
        {"nothing drawn: top left", {}, {8, 8}},
        {"along the top and down the left: bottom right", {top, left}, {272, 312}},
        {"round the edges: inside the loop, the first free row",
         {top, left, right, bottom},
         {140, 8 + 304.0 / 12}},
        {"a segment across the top left whose ends lie outside", {{{-50, 60}, {200, 60}}}, {272, 8}},
        {"far off: clipped to the picture, the top left", {{{-1e9, 390}, {1e9, 390}}}, {8, 8}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Legend_Place(c.lines, 400, 400, 120, 80, 8), c.place) << c.what;

    // The start marker's place and the way the car goes.
    ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
    // The records are replaced by a car going right at one unit every 0.1 s along y = 100. Lap 1
    // starts at 1.5 s, so its first record is number 15, at x = 15.
    plan.Records.clear();
    for (int i = 0; i <= 100; ++i)
        plan.Records.push_back({ghostgen::Seconds(i * 0.1), i * 65536, 100 * 65536, 0});
    const TFlexible_Byte_Array image = test::Image_Of(plan);
    const TTrack track = Build_Track(TImage_Source(image, TGhost_Kind::Seq));
    const std::optional<TStart_Marker> start = Start_Marker(track, 5);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->At, (TPlane_Point{15, 100})) << "the first record of lap 1 (1.5 s)";
    EXPECT_EQ(start->Forward, (TPlane_Point{1, 0}));
}

// The step goes through 1, 2 and 5 times powers of ten until few enough ticks fit. From 2900 to
// 3110, a step of 50 gives five, over the limit of 4, and 100 gives three. A range of no width
// gives no ticks, and neither does a limit of one.
TEST(Plot, ticks_are_round_and_few_enough) {
    struct {
        double min, max;
        int most;
        std::vector<double> ticks;
    } cases[] = {
        {0, 1000, 6, {0, 200, 400, 600, 800, 1000}},
        {-0.37, 0.52, 6, {-0.2, 0, 0.2, 0.4}},
        {2900, 3110, 4, {2900, 3000, 3100}},
        {-1, 1, 3, {-1, 0, 1}},
        {5, 5, 6, {}},
        {0, 14, 6, {0, 5, 10}}, // a step of 2 gives too many: the next is 5, never 2 again
        {0, 1, 1, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> ticks = Axis_Ticks(c.min, c.max, c.most);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.min << " " << c.max;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.min << " " << c.max;
    }
}

TEST(Plot, columns_keep_every_peak_and_the_order) {
    std::vector<TPlot_Point> points;
    for (int i = 0; i <= 100000; ++i)
        points.push_back({i * 0.01, std::sin(i * 0.01)});
    // Outside the sine's range of -1 to 1, so it is the highest value of its column and has to
    // survive.
    points[55555].Y = 7; // a spike one record wide
    const std::vector<TPlot_Point> kept = Reduce_To_Columns(points, 0, 1000, 200);
    // Each column is 5 wide and holds about 500 points, of which at most four stay: the first,
    // lowest, highest and last.
    EXPECT_LE(kept.size(), 4u * 200);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.X < b.X; }));
    EXPECT_NE(std::find(kept.begin(), kept.end(), points[55555]), kept.end());
    EXPECT_EQ(kept.front(), points.front());
    EXPECT_EQ(kept.back(), points.back());
    EXPECT_TRUE(Reduce_To_Columns(points, 2000, 3000, 10).empty()) << "nothing in range";
}

// The reducer that steps over summarized blocks keeps exactly the points and runs that the plain
// one keeps run by run: on curves with absent stretches, ties and a spike, at every density from
// a point a column to thousands, with ranges that start and end inside blocks.
TEST(Plot, a_summarized_curve_keeps_the_same_points_as_a_plain_walk) {
    struct TCase {
        std::size_t size;
        double from, to; // of x, which is the index
        std::size_t columns;
        bool gaps;
    };
    const TCase cases[] = {
        {0, 0, 10, 5, false},
        {15, 0, 15, 3, false},
        {17, 0, 17, 1, true},
        {4097, 0, 4097, 7, true},
        {100000, 0, 100000, 1000, false},
        {100000, 0, 100000, 1000, true},
        {100000, 333, 71234, 300, true},
        {100000, 5000.5, 5100.25, 400, true},
        {70000, 0, 70000, 3, true},
    };
    for (const TCase& c : cases) {
        std::vector<double> y(c.size);
        // A fixed seed stepped by hand gives the same values on each run, so a failure can be
        // repeated.
        std::uint32_t seed = 7;
        for (std::size_t i = 0; i < c.size; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The floored sine changes slowly and the seed's top two bits add 0 to 3, so a column
            // often holds its lowest or highest value several times. Both reducers must then
            // choose the same point.
            y[i] = std::floor(std::sin(static_cast<double>(i) * 0.001) * 20) + (seed >> 30); // many ties
            if (c.gaps && (seed >> 8) % 997 == 0)
                y[i] = NAN;
        }
        // A stretch of 4100 absent values leaves whole columns empty: at 100 points a column, some
        // forty in a row.
        if (c.gaps && c.size > 40000)
            std::fill(y.begin() + 30000, y.begin() + 34100, NAN);
        if (c.size > 600)
            y[555] = 1000;
        // The first and one past the last index within the range. From 5000.5 to 5100.25 that is
        // 5001 to 5101, 100 points for 400 columns, so most columns get none. An empty curve gives
        // 0 and 0.
        const auto begin = static_cast<std::size_t>(std::max(0.0, std::ceil(c.from)));
        const auto end = std::min(c.size, static_cast<std::size_t>(std::floor(c.to)) + 1);
        const double width = (c.to - c.from) / static_cast<double>(c.columns);
        const auto column = [&](std::size_t i) {
            // An index exactly at the range's end would fall one column too far: 71234 in the
            // range from 333 gives column 300 of 300, so it is put in the last, 299.
            return std::min(c.columns - 1,
                            static_cast<std::size_t>((static_cast<double>(i) - c.from) / width));
        };
        const auto y_of = [&](std::size_t i) { return y[i]; };
        // The plain walk: runs between absent values, each reduced alone.
        std::vector<std::vector<std::size_t>> plain;
        // No step in the loop's head: an absent value moves i on by one, and a run moves it to the
        // run's end.
        for (std::size_t i = begin; i < end;) {
            if (std::isnan(y[i])) {
                ++i;
                continue;
            }
            std::size_t stop = i;
            while (stop < end && !std::isnan(y[stop]))
                ++stop;
            plain.emplace_back();
            Reduce_Columns(
                i, stop, [&](std::size_t k) { return std::optional<std::size_t>(column(k)); }, y_of,
                [&](std::size_t k) { plain.back().push_back(k); });
            i = stop;
        }
        // Built once over the whole curve, whatever the range, so a range may begin or end in the
        // middle of a summarized block.
        const TCurve_Summary<double> summary(c.size, y_of);
        // The null stands for an empty summary, with which the reducer has to reach the same
        // result unaided. The cast gives both entries of the list one type.
        for (const TCurve_Summary<double>* used :
             {&summary, static_cast<const TCurve_Summary<double>*>(nullptr)}) {
            // One run is open from the start, and each run's end opens another, so an empty one is
            // left over after the last and is removed below. With no points at all, that leaves no
            // runs, as in the plain walk.
            std::vector<std::vector<std::size_t>> runs(1);
            Reduce_Sorted_Columns(
                used ? *used : TCurve_Summary<double>(), c.size, begin, end, column, y_of,
                [&](std::size_t k) { runs.back().push_back(k); }, [&] { runs.emplace_back(); });
            runs.pop_back();
            EXPECT_EQ(runs, plain) << c.size << " points over " << c.from << "–" << c.to << " in "
                                   << c.columns << " columns" << (used ? "" : ", not summarized");
        }
    }
}

} // namespace
} // namespace trailscope

namespace trailscope {
namespace {

// A plot's span along a line of 1000 units: each change stays within the line and says whether
// anything changed.
TEST(Distance_Span, stays_within_the_line_and_says_when_it_changed) {
    // A range over an edge slides and keeps its width: 900 to 1200 becomes 700 to 1000. One
    // narrower than 1 widens about its middle, 500.1. Zooming by 2 about 250 halves the width to
    // 500 and keeps 250 a quarter of the way along, hence 125 to 625. A change that ends at the
    // span already shown reports false, as does a NaN, which is refused.
    const struct {
        const char* what;
        std::function<bool(TDistance_Span&)> change;
        bool changed;
        double from, to;
    } rows[] = {
        {"a range inside", [](TDistance_Span& s) { return s.Set(100, 300); }, true, 100, 300},
        {"given backwards", [](TDistance_Span& s) { return s.Set(300, 100); }, true, 100, 300},
        {"beyond the end slides back", [](TDistance_Span& s) { return s.Set(900, 1200); }, true, 700, 1000},
        {"before the start slides on", [](TDistance_Span& s) { return s.Set(-50, 50); }, true, 0, 100},
        {"wider than the line", [](TDistance_Span& s) { return s.Set(-10, 5000); }, false, 0, 1000},
        {"narrower than the least", [](TDistance_Span& s) { return s.Set(500, 500.2); }, true, 499.6, 500.6},
        {"not a number", [](TDistance_Span& s) { return s.Set(NAN, 10); }, false, 0, 1000},
        {"the whole line again", [](TDistance_Span& s) { return s.Fit(); }, false, 0, 1000},
        {"zoomed in about 250", [](TDistance_Span& s) { return s.Zoom(250, 2); }, true, 125, 625},
        {"zoomed out at the whole", [](TDistance_Span& s) { return s.Zoom(250, 0.5); }, false, 0, 1000},
        {"moved at the end", [](TDistance_Span& s) { return s.Pan(10); }, false, 0, 1000},
    };
    for (const auto& row : rows) {
        // A new span for each row, showing the whole 0 to 1000 once its length is set; the rows
        // that expect no change rely on this.
        TDistance_Span span;
        span.Set_Length(1000);
        EXPECT_EQ(row.change(span), row.changed) << row.what;
        EXPECT_NEAR(span.From(), row.from, 1e-9) << row.what;
        EXPECT_NEAR(span.To(), row.to, 1e-9) << row.what;
    }
    TDistance_Span span;
    span.Set_Length(1000);
    span.Set(100, 300);
    EXPECT_TRUE(span.Pan(50));
    EXPECT_EQ(span.From(), 150);
    // There and back: in 150 to 350, 222 lies at 72 / 200 = 0.36, and 150 + 0.36 * 200 is 222
    // again.
    EXPECT_DOUBLE_EQ(span.At_Fraction(span.Fraction_Of(222)), 222);
}

} // namespace
} // namespace trailscope
