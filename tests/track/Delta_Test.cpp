#include "Delta.h"
#include "Delta_Drawing.h"
#include "Delta_Export.h"
#include "Ghost_Compare.h"
#include "Ghost_Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace ghostgen {
void PrintTo(const TDelta_Fixture& fixture, std::ostream* out) {
    *out << fixture.Name;
}
} // namespace ghostgen

namespace trailscope {
namespace {

using ghostgen::TDelta_Fixture;
using ghostgen::TGhost_Plan;

using test::Millisecond;
constexpr double Tick = 1.0 / 65536;

using TGhost = test::TTrack_Ghost;

// The options a row of a table of cases changes: a delta's options held whole in a table's row
// (its progress a std::function) leave one compiler warning of them, wrongly, as never set.
struct TCase_Options {
    int Lap = 0, Other_Lap = 0;
    std::optional<int> Mini_Sectors;
    std::optional<double> Off_Line;
    TDelta_Options Options() const {
        TDelta_Options options;
        options.Lap = Lap;
        options.Other_Lap = Other_Lap;
        options.Mini_Sectors = Mini_Sectors.value_or(options.Mini_Sectors);
        options.Off_Line = Off_Line.value_or(options.Off_Line);
        return options;
    }
};

TTime_Delta Delta_Of(const TGhost& reference, const TGhost& other, const TDelta_Options& options = {}) {
    return Compute_Delta(reference.Track, reference.Race, other.Track, other.Race, options);
}

// A closed-form fixture's two ghosts, and their delta.
std::pair<TGhost, TGhost> Fixture_Ghosts(const TDelta_Fixture& f) {
    return {test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)),
            test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Other))};
}
TTime_Delta Fixture_Delta(const TDelta_Fixture& f, const TDelta_Options& options = {}) {
    const auto [reference, other] = Fixture_Ghosts(f);
    return Delta_Of(reference, other, options);
}

// The true delta at a sample: where the reference was at the sample's time, the other's time
// there; none where the other was off the course or where the delta steps.
std::optional<double> True_Delta(const TDelta_Fixture& f, const TDelta_Sample& x, double place_offset = 0,
                                 double other_offset = 0) {
    const double p = ghostgen::Run_Place_At(f.Reference, x.Reference_Time + f.Reference.Time(place_offset)) -
                     place_offset + other_offset;
    for (const auto& [from, to] : f.Off_Line)
        if (p >= from && p <= to)
            return std::nullopt;
    for (const double step : f.Steps)
        if (std::abs(p - step) < 1e-3)
            return std::nullopt;
    return f.Other.Time(p) - f.Other.Time(other_offset) - x.Reference_Time;
}

// The headers' split at the end of sector (lap, sector), in seconds since the start.
double Split(const TGhost_Plan& plan, int lap, int sector) {
    std::uint32_t t = 0;
    for (int l = 1; l <= lap; ++l)
        for (int s = 1; s <= 4; ++s)
            if (l < lap || s <= sector)
                t += plan.Sectors[static_cast<std::size_t>(l - 1)][static_cast<std::size_t>(s - 1)];
    return t * Tick;
}

class Delta_Closed_Form : public testing::TestWithParam<TDelta_Fixture> {
  protected:
    void SetUp() override {
        reference_plan_ = ghostgen::Closed_Run_Ghost(GetParam().Reference);
        other_plan_ = ghostgen::Closed_Run_Ghost(GetParam().Other);
        reference_ = test::Track_Ghost(reference_plan_);
        other_ = test::Track_Ghost(other_plan_);
    }
    TGhost_Plan reference_plan_, other_plan_;
    TGhost reference_, other_;
};

TEST_P(Delta_Closed_Form, matches_the_true_delta_within_a_millisecond_where_certain) {
    const TDelta_Fixture& f = GetParam();
    const TTime_Delta d = Delta_Of(reference_, other_);
    const std::vector<TDelta_Sample> samples = d.Samples();
    std::size_t checked = 0;
    for (const TDelta_Sample& x : samples) {
        const auto truth = True_Delta(f, x);
        if (!truth) {
            const bool at_a_step = std::any_of(f.Steps.begin(), f.Steps.end(), [&](double step) {
                return std::abs(ghostgen::Run_Place_At(f.Reference, x.Reference_Time) - step) < 1e-3;
            });
            EXPECT_TRUE(x.Uncertain || at_a_step)
                << "off the course at " << x.Distance << " yet not uncertain";
            continue;
        }
        if (x.Uncertain)
            continue;
        ++checked;
        ASSERT_NEAR(x.Delta, *truth, Millisecond) << "at " << x.Distance;
    }
    EXPECT_GT(checked, samples.size() * 9 / 10);
    EXPECT_EQ(d.Uncertain.empty(), f.Off_Line.empty());
}

TEST_P(Delta_Closed_Form, lines_carry_the_headers_split_difference) {
    const TTime_Delta d = Delta_Of(reference_, other_);
    const std::vector<TDelta_Sample> samples = d.Samples();
    ASSERT_EQ(d.Anchors.size(), GetParam().Reference.Laps.size() * 3);
    for (const TDelta_Anchor& a : d.Anchors) {
        const double expected = Split(other_plan_, a.Lap, a.Sector) - Split(reference_plan_, a.Lap, a.Sector);
        EXPECT_NEAR(a.Delta, expected, Tick) << "lap " << a.Lap << " sector " << a.Sector;
        ASSERT_TRUE(a.Match_Offset);
        EXPECT_LT(std::abs(*a.Match_Offset), 0.01) << "the other crosses each line where the reference does";
        const auto on_line = std::find_if(samples.begin(), samples.end(), [&](const TDelta_Sample& x) {
            return x.At_Timing_Line && x.Distance == a.Distance;
        });
        ASSERT_NE(on_line, samples.end());
        // Exactly: the headers' times are multiples of a tick, their difference has no rounding.
        EXPECT_EQ(on_line->Delta, expected) << "lap " << a.Lap << " sector " << a.Sector;
        EXPECT_EQ(on_line->Reference_Time, Split(reference_plan_, a.Lap, a.Sector));
        EXPECT_EQ(on_line->Other_Time, Split(other_plan_, a.Lap, a.Sector));
        EXPECT_EQ(d.At(a.Distance).Delta, expected);
        EXPECT_EQ(d.At(a.Distance).Other_Time, Split(other_plan_, a.Lap, a.Sector));
    }
    // Each lap's mini-sectors add up to the lap's delta by the headers (lap 1 from the start's
    // delta, which the places give).
    for (const TDelta_Anchor& a : d.Anchors) {
        if (a.Sector != 3)
            continue;
        double lap_loss = 0;
        for (const TMini_Sector& piece : d.Mini_Sectors)
            lap_loss += piece.Lap == a.Lap ? piece.Loss : 0;
        const double before = a.Lap == 1 ? samples.front().Delta
                                         : Split(other_plan_, a.Lap, 0) - Split(reference_plan_, a.Lap, 0);
        EXPECT_NEAR(lap_loss, a.Delta - before, 1e-9) << "lap " << a.Lap;
    }
}

// A ghost against itself differs nowhere: not at a line, not between, not where it stood still.
TEST_P(Delta_Closed_Form, a_ghost_against_itself_is_zero_everywhere) {
    for (const TGhost* ghost : {&reference_, &other_}) {
        const TTime_Delta d = Delta_Of(*ghost, *ghost);
        for (const TDelta_Sample& x : d.Samples()) {
            ASSERT_EQ(x.Delta, 0) << "at " << x.Distance << ", t " << x.Reference_Time;
            ASSERT_EQ(x.Slip_Rate, 0) << "at " << x.Distance;
            ASSERT_EQ(x.Other_Time, x.Reference_Time) << "at " << x.Distance;
        }
        for (double s = 0; s < d.Length; s += 7.3)
            ASSERT_EQ(d.At(s).Delta, 0) << "at " << s;
        for (const TMini_Sector& piece : d.Mini_Sectors)
            ASSERT_EQ(piece.Loss, 0) << "lap " << piece.Lap << " mini-sector " << piece.Index;
        EXPECT_TRUE(d.Losses.empty());
    }
}

// Coordinates at the ends of what a record holds (the demo moved against each limit, and a
// fixture whose line crosses itself) lose no precision: a ghost against itself is 0 still.
TEST(Delta, a_ghost_against_itself_is_zero_at_the_limits_of_the_coordinates) {
    // Against the largest (side +1) or the smallest coordinates, high up.
    const auto moved = [](TGhost_Plan plan, int side) {
        const auto by = [](auto axis) {
            return
                [axis](const ghostgen::TRecord& a, const ghostgen::TRecord& b) { return a.*axis < b.*axis; };
        };
        const auto [x_min, x_max] =
            std::minmax_element(plan.Records.begin(), plan.Records.end(), by(&ghostgen::TRecord::X));
        const auto [y_min, y_max] =
            std::minmax_element(plan.Records.begin(), plan.Records.end(), by(&ghostgen::TRecord::Y));
        const std::int64_t dx = side > 0 ? std::int64_t(INT32_MAX) - x_max->X
                                         : std::int64_t(INT32_MIN) - x_min->X,
                           dy = side > 0 ? std::int64_t(INT32_MAX) - y_max->Y
                                         : std::int64_t(INT32_MIN) - y_min->Y;
        for (ghostgen::TRecord& r : plan.Records) {
            r.X = static_cast<std::int32_t>(r.X + dx);
            r.Y = static_cast<std::int32_t>(r.Y + dy);
            r.Z = INT32_MAX - std::abs(r.Z);
        }
        return plan;
    };
    // Stretched over the whole range.
    const auto spread = [](TGhost_Plan plan) {
        std::int64_t lo = INT32_MAX, hi = INT32_MIN;
        for (const auto& r : plan.Records)
            lo = std::min({lo, std::int64_t(r.X), std::int64_t(r.Y)}),
            hi = std::max({hi, std::int64_t(r.X), std::int64_t(r.Y)});
        const double scale = 4294967000.0 / double(hi - lo);
        for (auto& r : plan.Records) {
            r.X = std::int32_t(std::llround(double(r.X - lo) * scale) + INT32_MIN);
            r.Y = std::int32_t(std::llround(double(r.Y - lo) * scale) + INT32_MIN);
        }
        return plan;
    };
    const TGhost_Plan demo = ghostgen::Demo_Ghost(),
                      eight = ghostgen::Closed_Run_Ghost(
                          ghostgen::Delta_Fixture("figure_eight_crossing").Reference);
    TGhost_Plan anywhere = demo; // each record anywhere a record can be
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (ghostgen::TRecord& r : anywhere.Records)
        r.X = any(random), r.Y = any(random), r.Z = any(random);
    const std::pair<const char*, TGhost_Plan> plans[] = {
        {"the demo at +x +y", moved(demo, 1)},
        {"the demo at -x -y", moved(demo, -1)},
        {"a figure-eight over the whole range", spread(eight)},
        {"records anywhere", anywhere},
    };
    for (const auto& [what, plan] : plans) {
        const TGhost ghost = test::Track_Ghost(plan);
        for (const int lap : {0, 2}) {
            const TTime_Delta d = Delta_Of(ghost, ghost, {.Lap = lap});
            EXPECT_TRUE(d.Uncertain.empty()) << what << ", lap " << lap;
            EXPECT_GT(d.Sample_Count(), 100u) << what << ", lap " << lap;
            for (const TDelta_Anchor& a : d.Anchors) {
                ASSERT_TRUE(a.Match_Offset) << what;
                EXPECT_EQ(*a.Match_Offset, 0) << what << ", lap " << a.Lap << " sector " << a.Sector;
            }
            for (const TDelta_Sample& x : d.Samples())
                ASSERT_EQ(x.Delta, 0) << what << ", lap " << lap << " at " << x.Distance;
        }
    }
}

// A ghost against a copy of itself is 0 on every row, over the race and each lap: also where the
// clock starts while the car stands on the grid (the start is a moment of that stay, not its
// leaving), and where it stops on the way.
TEST(Delta, a_ghost_against_a_copy_of_itself_is_zero_on_every_row) {
    // On the grid, at the place it reaches lag seconds after the start, until then.
    const auto standing_start = [](TGhost_Plan plan, double lag) {
        const std::uint32_t leaving = plan.Before_Race + ghostgen::Seconds(lag);
        const auto there = std::find_if(plan.Records.begin(), plan.Records.end(),
                                        [&](const ghostgen::TRecord& r) { return r.Time >= leaving; });
        for (auto r = plan.Records.begin(); r != there; ++r)
            r->X = there->X, r->Y = there->Y, r->Z = there->Z;
        return plan;
    };
    const TGhost_Plan demo = ghostgen::Demo_Ghost();
    const std::pair<const char*, TGhost_Plan> plans[] = {
        {"the demo", demo},
        {"the demo standing on the grid until the clock starts", standing_start(demo, 0)},
        {"the demo leaving half a second after the clock starts", standing_start(demo, 0.5)},
        {"a stop of two seconds on the way",
         ghostgen::Closed_Run_Ghost(ghostgen::Delta_Fixture("stop_of_two_seconds").Other)},
    };
    for (const auto& [what, plan] : plans) {
        const TGhost ghost = test::Track_Ghost(plan), copy = test::Track_Ghost(plan);
        for (const int lap : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << what << ", lap " << lap);
            const TTime_Delta d = Delta_Of(ghost, copy, {.Lap = lap});
            for (const TDelta_Sample& x : d.Samples()) {
                ASSERT_EQ(x.Delta, 0) << "at " << x.Distance << ", t " << x.Reference_Time;
                ASSERT_EQ(x.Other_Time, x.Reference_Time) << "at " << x.Distance;
            }
            EXPECT_EQ(d.At(0).Delta, 0);
        }
    }
}

TEST_P(Delta_Closed_Form, swapping_the_ghosts_turns_the_sign) {
    const TTime_Delta ab = Delta_Of(reference_, other_), ba = Delta_Of(other_, reference_);
    std::size_t checked = 0;
    for (const TDelta_Sample& x : ab.Samples()) {
        if (x.Uncertain || !True_Delta(GetParam(), x))
            continue;
        const TDelta_Sample y = ba.At(ba.Distance_At(x.Other_Time));
        if (y.Uncertain)
            continue;
        ++checked;
        ASSERT_NEAR(y.Delta, -x.Delta, Millisecond) << "at " << x.Distance;
    }
    EXPECT_GT(checked, ab.Samples().size() / 2);
}

TEST_P(Delta_Closed_Form, uncertain_stretches_run_straight_between_their_ends) {
    const TTime_Delta d = Delta_Of(reference_, other_);
    for (const TDistance_Range& u : d.Uncertain) {
        const double from = d.At(u.From).Delta, to = d.At(u.To).Delta;
        for (const TDelta_Sample& x : d.Samples())
            if (x.Distance > u.From && x.Distance < u.To) {
                EXPECT_TRUE(x.Uncertain);
                EXPECT_NEAR(x.Delta, from + (to - from) * (x.Distance - u.From) / (u.To - u.From), 1e-9);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Delta_Closed_Form, testing::ValuesIn(ghostgen::Delta_Fixtures()),
                         [](const testing::TestParamInfo<TDelta_Fixture>& info) { return info.param.Name; });

// The delta between one lap of each, counted from each lap's start.
TEST(Delta, lap_against_lap_counts_from_each_laps_start) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower"); // the other is slow in lap 1 only
    const auto [reference, other] = Fixture_Ghosts(f);
    const double lap = f.Reference.Laps[0].back();
    struct {
        int lap, other_lap;
        double final_delta;
    } cases[] = {{1, 0, 0.3}, {2, 0, 0}, {3, 1, 0.3}, {1, 2, 0}};
    for (const auto& c : cases) {
        const TTime_Delta d = Delta_Of(reference, other, {.Lap = c.lap, .Other_Lap = c.other_lap});
        const int other_lap = c.other_lap != 0 ? c.other_lap : c.lap;
        EXPECT_EQ(d.Reference_Lap, c.lap);
        EXPECT_EQ(d.Other_Lap, other_lap);
        EXPECT_NEAR(d.Length, lap, 0.5);
        for (const TDelta_Sample& x : d.Samples()) {
            EXPECT_EQ(x.Lap, c.lap);
            if (!x.Uncertain) {
                ASSERT_NEAR(x.Delta, *True_Delta(f, x, (c.lap - 1) * lap, (other_lap - 1) * lap), Millisecond)
                    << "lap " << c.lap << " against " << other_lap << " at " << x.Distance;
            }
        }
        EXPECT_NEAR(d.Samples().back().Delta, c.final_delta, Millisecond);
        // A lap's start after the first is a line both cross at speed: Delta starts at 0 there.
        if (c.lap > 1 && other_lap > 1) {
            EXPECT_NEAR(d.Samples().front().Delta, 0, 1e-9);
        }
        EXPECT_EQ(d.Mini_Sectors.size(), 25u);
    }
}

// One ghost has a fourth sector in its laps, the other not: the lines both have are anchors.
TEST(Delta, lines_only_one_ghost_has_are_no_anchors) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("two_constant_speeds");
    ghostgen::TClosed_Run four = f.Other;
    four.Laps = {{300, 600, 800, 900}};
    const TGhost three_sectors = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)),
                 four_sectors = test::Track_Ghost(ghostgen::Closed_Run_Ghost(four));
    for (const bool four_is_reference : {false, true}) {
        const TTime_Delta d =
            four_is_reference ? Delta_Of(four_sectors, three_sectors) : Delta_Of(three_sectors, four_sectors);
        std::vector<std::pair<int, double>> anchors;
        for (const TDelta_Anchor& a : d.Anchors)
            anchors.emplace_back(a.Sector, std::round(a.Distance));
        const std::vector<std::pair<int, double>> expected =
            four_is_reference ? std::vector<std::pair<int, double>>{{1, 300}, {2, 600}, {4, 900}}
                              : std::vector<std::pair<int, double>>{{1, 300}, {2, 600}, {3, 900}};
        EXPECT_EQ(anchors, expected) << "the reference has four sectors: " << four_is_reference;
        for (const TDelta_Sample& x : d.Samples()) {
            const double speed_ratio = four_is_reference ? 25.0 / 30 : 30.0 / 25;
            EXPECT_NEAR(x.Delta, x.Reference_Time * (speed_ratio - 1), Millisecond) << x.Distance;
        }
    }
}

TEST(Delta, mini_sectors_and_ideal_laps) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower");
    const auto [reference, other] = Fixture_Ghosts(f);
    const TTime_Delta d = Delta_Of(reference, other, {.Mini_Sectors = 10});
    const double lap = f.Reference.Laps[0].back(), lap_time = lap / 30;

    ASSERT_EQ(d.Mini_Sectors.size(), 30u);
    std::array<double, 4> lap_loss{};
    for (const TMini_Sector& m : d.Mini_Sectors) {
        lap_loss[static_cast<std::size_t>(m.Lap)] += m.Loss;
        EXPECT_NEAR(m.Reference_Time, (m.To - m.From) / 30, Millisecond);
        // The slow corner (400 to 711 of lap 1) is in the third to fifth tenths of lap 1.
        const bool corner = m.Lap == 1 && m.Index >= 3 && m.Index <= 5;
        if (!corner) {
            EXPECT_NEAR(m.Loss, 0, Millisecond) << "lap " << m.Lap << " piece " << m.Index;
        }
    }
    EXPECT_NEAR(lap_loss[1], 0.3, Millisecond);
    EXPECT_NEAR(lap_loss[2], 0, Millisecond);

    // The other's best corner comes from laps 2 and 3, so every ideal lap is the clean one.
    ASSERT_EQ(d.Ideal_Laps.size(), 3u);
    EXPECT_EQ(d.Ideal_Line_Lap, 1) << "of equal laps, the first";
    for (const TIdeal_Lap& ideal : d.Ideal_Laps) {
        ASSERT_TRUE(ideal.Time) << ideal.Whose;
        EXPECT_NEAR(*ideal.Time, lap_time, Millisecond) << ideal.Whose;
        ASSERT_EQ(ideal.Pieces.size(), 10u);
        for (const std::optional<TIdeal_Lap::TPiece>& piece : ideal.Pieces) {
            ASSERT_TRUE(piece);
            if (ideal.Whose != TIdeal_Lap::Both) {
                EXPECT_EQ(piece->Ghost == TDelta_Role::Reference, ideal.Whose == TIdeal_Lap::Reference);
            }
            if (piece->Ghost == TDelta_Role::Other) {
                EXPECT_TRUE(piece->Lap != 1 || piece->Time < lap_time / 10 + Millisecond);
            }
        }
    }
}

// A mini-sector is uncertain when any part of it is: the cut across the infield, longer than a
// mini-sector, overlaps some at their ends and covers others whole.
TEST(Delta, mini_sectors_overlapping_an_uncertain_stretch_are_uncertain) {
    for (const int count : {7, 25, 100}) {
        const TTime_Delta d =
            Fixture_Delta(ghostgen::Delta_Fixture("shortcut_across_the_infield"), {.Mini_Sectors = count});
        ASSERT_EQ(d.Uncertain.size(), 1u);
        std::size_t uncertain = 0;
        for (const TMini_Sector& m : d.Mini_Sectors) {
            const bool overlaps =
                std::any_of(d.Uncertain.begin(), d.Uncertain.end(),
                            [&](const TDistance_Range& u) { return u.From < m.To && u.To > m.From; });
            EXPECT_EQ(m.Uncertain, overlaps) << count << " a lap: lap " << m.Lap << ", " << m.Index;
            uncertain += m.Uncertain;
        }
        EXPECT_GE(uncertain, count == 7 ? 1u : 2u) << count;
    }
}

// The shortcut fixture's other driving its lap 2, the one across the infield, three times over.
ghostgen::TClosed_Run Cut_Every_Lap(const TDelta_Fixture& f) {
    const double lap = f.Reference.Laps[0].back();
    ghostgen::TClosed_Run every_lap = f.Other;
    every_lap.Place = [place = f.Other.Place, lap](double p) { return place(lap + std::fmod(p, lap)); };
    every_lap.Time = [time = f.Other.Time, lap](double p) {
        const double laps = std::floor(p / lap), cut_lap = time(2 * lap) - time(lap);
        return laps * cut_lap + time(lap + p - laps * lap) - time(lap);
    };
    return every_lap;
}

// The shortcut lap's pieces across the infield are no pieces: its ideal lap is a clean lap. A
// ghost that cuts across in every lap has no ideal lap of its own (the pieces it drove would add
// up to less than the line), while both together take the reference's pieces there.
TEST(Delta, ideal_laps_take_no_piece_of_a_cut) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("shortcut_across_the_infield");
    const double lap = f.Reference.Laps[0].back(), clean_lap = lap / 30;
    for (const TIdeal_Lap& ideal : Fixture_Delta(f).Ideal_Laps) {
        ASSERT_TRUE(ideal.Time) << ideal.Whose;
        EXPECT_NEAR(*ideal.Time, clean_lap, Millisecond) << ideal.Whose;
    }

    const TTime_Delta d = Delta_Of(test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)),
                                   test::Track_Ghost(ghostgen::Closed_Run_Ghost(Cut_Every_Lap(f))));
    ASSERT_EQ(d.Ideal_Laps.size(), 3u);
    for (const TIdeal_Lap& ideal : d.Ideal_Laps) {
        if (ideal.Whose == TIdeal_Lap::Other) {
            EXPECT_FALSE(ideal.Time) << *ideal.Time << " s, shorter than any lap of the line";
            EXPECT_TRUE(
                std::any_of(ideal.Pieces.begin(), ideal.Pieces.end(), [](const auto& p) { return !p; }));
        } else {
            ASSERT_TRUE(ideal.Time) << ideal.Whose;
            EXPECT_NEAR(*ideal.Time, clean_lap, Millisecond) << ideal.Whose;
        }
    }
    const std::string report = Delta_Report(d, "ref.SEQ", "other.SEQ");
    EXPECT_NE(
        report.find("  other      no time: some mini-sector has no lap driven through it on the line\n"),
        std::string::npos)
        << report;
}

// In its lap 2 the other vanishes at 100 units, waits 0.3 s far behind the start and reappears
// at 160 on the line (a reset, a glitch of the game), and loses 3 s later in the lap. The pieces
// it skipped are no pieces: its ideal lap is its clean laps', never shorter than a lap driven.
TEST(Delta, ideal_laps_take_no_piece_of_a_jump) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower");
    const double lap = f.Reference.Laps[0].back(), clean_lap = lap / 30;
    const double a = lap + 100, b = lap + 160, gone = 0.3, slow_from = lap + 800;
    ghostgen::TClosed_Run jumping = f.Reference;
    jumping.Place = [place = f.Reference.Place, a, b](double p) {
        return p > a && p < b ? std::array<double, 3>{-1000, -80, 2} : place(p);
    };
    jumping.Time = [=](double p) {
        if (p <= a)
            return p / 30;
        if (p < b)
            return a / 30 + gone * (p - a) / (b - a);
        return p / 30 - ((b - a) / 30 - gone) + 3 * std::clamp((p - slow_from) / 100, 0.0, 1.0);
    };
    const TGhost_Plan jumping_plan = ghostgen::Closed_Run_Ghost(jumping);
    ASSERT_GT(jumping_plan.Laps[1] * Tick, clean_lap + 1) << "lap 2 driven is the slowest";
    const TTime_Delta d =
        Delta_Of(test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)), test::Track_Ghost(jumping_plan));
    ASSERT_EQ(d.Ideal_Laps.size(), 3u);
    for (const TIdeal_Lap& ideal : d.Ideal_Laps) {
        ASSERT_TRUE(ideal.Time) << ideal.Whose;
        EXPECT_NEAR(*ideal.Time, clean_lap, Millisecond) << ideal.Whose;
    }
}

// A clock that does not tick at every record: one record in three repeats the time of the one
// before. Those steps have no speed, but they are no jump: every mini-sector has its time and the
// ideal laps stand, alone and in the field, and the field's report keeps its words apart.
TEST(Delta, records_that_repeat_a_time_are_no_jump) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower");
    TGhost_Plan repeating = ghostgen::Closed_Run_Ghost(f.Other);
    for (std::size_t i = 3; i < repeating.Records.size(); i += 3)
        repeating.Records[i].Time = repeating.Records[i - 1].Time;
    const TGhost reference = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference));
    const TTime_Delta d = Delta_Of(reference, test::Track_Ghost(repeating));
    const double slowest_lap = *std::max_element(repeating.Laps.begin(), repeating.Laps.end()) * Tick;
    for (const TIdeal_Lap& ideal : d.Ideal_Laps) {
        ASSERT_TRUE(ideal.Time) << ideal.Whose;
        EXPECT_LT(*ideal.Time, slowest_lap) << ideal.Whose;
    }

    // A ghost cutting across in every lap has no ideal lap: its words stand apart from the next
    // column's in the field's report.
    const TDelta_Fixture& cut = ghostgen::Delta_Fixture("shortcut_across_the_infield");
    const TGhost cut_reference = test::Track_Ghost(ghostgen::Closed_Run_Ghost(cut.Reference));
    const std::vector<TTime_Delta> deltas = {
        Delta_Of(cut_reference, test::Track_Ghost(ghostgen::Closed_Run_Ghost(Cut_Every_Lap(cut)))),
        Delta_Of(cut_reference, test::Track_Ghost(ghostgen::Closed_Run_Ghost(cut.Other)))};
    const std::string report = Delta_Report(std::span(deltas), "ref.SEQ", {"a.SEQ", "b.SEQ"});
    EXPECT_NE(report.find("  other 1    no time: some mini-sector has no lap driven through it on the line "
                          "with the reference "),
              std::string::npos)
        << report;
}

// One record of the reference thrown across the map by the recorder is that ghost's fault, and
// one record: the delta steps over it, as the clean ghost's, either way round.
TEST(Delta, a_glitched_record_is_stepped_over_in_either_ghost) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower");
    TGhost_Plan glitched = ghostgen::Closed_Run_Ghost(f.Reference);
    glitched.Records[700].X = INT32_MIN, glitched.Records[700].Y = INT32_MAX,
    glitched.Records[700].Z = INT32_MIN;
    const TGhost clean = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)),
                 broken = test::Track_Ghost(glitched),
                 other = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Other));
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "the glitch in the other" : "the glitch in the reference");
        const TTime_Delta want = swapped ? Delta_Of(other, clean) : Delta_Of(clean, other);
        const TTime_Delta got = swapped ? Delta_Of(other, broken) : Delta_Of(broken, other);
        EXPECT_TRUE(got.Uncertain.empty());
        EXPECT_NEAR(got.Length, want.Length, 0.01);
        ASSERT_EQ(got.Anchors.size(), want.Anchors.size());
        for (std::size_t i = 0; i < got.Anchors.size(); ++i)
            EXPECT_NEAR(got.Anchors[i].Delta, want.Anchors[i].Delta, Millisecond) << i;
    }
}

TEST(Delta, the_largest_losses_come_first_with_their_places) {
    struct {
        const char* fixture;
        std::size_t count;
        int lap, sector;
        double from, to, loss;
    } cases[] = {
        {"one_corner_slower", 1, 1, 1, 400, 711, 0.3},
        {"stop_of_two_seconds", 1, 1, 2, 897, 903, 2},
        {"two_constant_speeds", 1, 1, 1, 0, 900, 6},
        {"shortcut_across_the_infield", 0, 0, 0, 0, 0, 0}, // it only gains
    };
    for (const auto& c : cases) {
        const TDelta_Fixture& f = ghostgen::Delta_Fixture(c.fixture);
        const TTime_Delta d = Fixture_Delta(f);
        ASSERT_EQ(d.Losses.size(), c.count) << c.fixture;
        if (c.count == 0)
            continue;
        const TDelta_Loss& loss = d.Losses.front();
        EXPECT_EQ(loss.Lap, c.lap) << c.fixture;
        EXPECT_EQ(loss.Sector, c.sector) << c.fixture;
        EXPECT_GE(loss.From, c.from - 3.01) << c.fixture;
        EXPECT_LE(loss.To, c.to + 3.01) << c.fixture;
        EXPECT_LT(loss.From, loss.To) << c.fixture;
        EXPECT_NEAR(loss.Loss, c.loss, 2 * Millisecond) << c.fixture;
    }
    const TDelta_Fixture& braking = ghostgen::Delta_Fixture("braking_and_accelerating");
    const TTime_Delta d = Fixture_Delta(braking);
    ASSERT_EQ(d.Losses.size(), 5u);
    for (std::size_t i = 1; i < d.Losses.size(); ++i)
        EXPECT_GE(d.Losses[i - 1].Loss, d.Losses[i].Loss);
}

TEST(Delta, slip_rate_is_the_slope_of_delta) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("two_constant_speeds");
    const TTime_Delta d = Fixture_Delta(f);
    const double slope = 100 * (1.0 / 25 - 1.0 / 30);
    for (const TDelta_Sample& x : d.Samples()) {
        EXPECT_NEAR(x.Slip_Rate, slope, 1e-6) << x.Distance;
        EXPECT_NEAR(x.Smoothed_Slip, slope, 1e-6) << x.Distance;
    }
    EXPECT_NEAR(d.At(123.4).Slip_Rate, slope, 1e-6);

    // A stop: the smoothed rate shows it around its place, over about the window's width.
    const TDelta_Fixture& s = ghostgen::Delta_Fixture("stop_of_two_seconds");
    const TTime_Delta stop = Fixture_Delta(s, {.Slip_Smoothing = 40});
    EXPECT_NEAR(stop.At(900).Smoothed_Slip, 100 * 2.0 / 40, 0.01);
    EXPECT_NEAR(stop.At(850).Smoothed_Slip, 0, 0.01);
    EXPECT_NEAR(stop.At(950).Smoothed_Slip, 0, 0.01);
}

// A hairpin with no easement, driven on the parallel line a few units outside it: at any place
// through the bend, not only at the records, Delta is the true one within a millisecond, and its
// slope does not jump where a straight meets the arc.
TEST(Delta, a_line_outside_a_hairpin_maps_place_for_place_through_it) {
    for (const char* name : {"hairpin_outside_level", "hairpin_outside_slower"}) {
        const TDelta_Fixture& f = ghostgen::Delta_Fixture(name);
        const TTime_Delta d = Fixture_Delta(f);
        for (double s = 150; s <= 290; s += 0.25) {
            const TDelta_Sample x = d.At(s);
            ASSERT_FALSE(x.Uncertain) << name << " at " << s;
            ASSERT_NEAR(x.Delta, *True_Delta(f, x), Millisecond) << name << " at " << s;
        }
        const double slope = f.Other.Time(100) - f.Reference.Time(100); // a second per 100 units
        for (const TDelta_Sample& x : d.Samples())
            if (x.Distance > 150 && x.Distance < 290) {
                ASSERT_NEAR(x.Slip_Rate, slope, 0.01) << name << " at " << x.Distance;
            }
    }
}

// The legend's ends read as the scale is, however small: a flat delta has the least scale.
TEST(Delta, the_slip_legend_shows_its_scale_in_the_digits_it_has) {
    const struct {
        double scale;
        const char *gains, *loses;
    } cases[] = {
        {0.001, "-0.001 gains", "loses +0.001"}, {0.005, "-0.005 gains", "loses +0.005"},
        {0.02, "-0.02 gains", "loses +0.02"},    {0.5, "-0.50 gains", "loses +0.50"},
        {10, "-10.00 gains", "loses +10.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Slip_Gains_Text(c.scale), c.gains);
        EXPECT_EQ(Slip_Loses_Text(c.scale), c.loses);
    }
    const auto [reference, other] = Fixture_Ghosts(ghostgen::Delta_Fixture("two_constant_speeds"));
    const double flat = Slip_Scale(Delta_Of(reference, reference));
    EXPECT_NE(std::stod(Slip_Loses_Text(flat).substr(6)), 0) << Slip_Loses_Text(flat);
}

TEST(Delta, at_any_distance_gives_what_the_samples_give_and_both_places) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("braking_and_accelerating");
    const TTime_Delta d = Fixture_Delta(f);
    for (const TDelta_Sample& x : d.Samples()) {
        const TDelta_Sample y = d.At(x.Distance);
        EXPECT_NEAR(y.Reference_Time, x.Reference_Time, 1e-9);
        EXPECT_NEAR(y.Delta, x.Delta, 1e-9);
        EXPECT_EQ(std::tie(y.Lap, y.Sector, y.Mini_Sector), std::tie(x.Lap, x.Sector, x.Mini_Sector));
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(y.Reference_Place[k], x.Reference_Place[k], 1e-6);
            EXPECT_NEAR(y.Other_Place[k], x.Other_Place[k], 1e-6);
        }
        EXPECT_NEAR(d.Distance_At(x.Reference_Time), x.Distance, 1e-6);
    }
    // Both cars at one place: the other runs a line one unit to the left of the reference's (each
    // place on a chord between records, a few hundredths inside the bend).
    for (const double s : {10.0, 777.7, 2000.0, 4200.0}) {
        const TDelta_Sample y = d.At(s);
        const double gap =
            std::hypot(y.Other_Place[0] - y.Reference_Place[0], y.Other_Place[1] - y.Reference_Place[1]);
        EXPECT_NEAR(gap, 1, 0.05) << s;
    }
    EXPECT_EQ(d.At(-5).Distance, 0);
    EXPECT_EQ(d.At(1e9).Distance, d.Length);
    EXPECT_EQ(d.Samples().front().Distance, 0);
    EXPECT_EQ(d.Samples().back().Distance, d.Length);
}

// Records rewritten where the car stood: first reversing 25 units and back, then moving 6 units
// sideways and back. Either way the stretch is uncertain and Delta elsewhere is the stop's.
TEST(Delta, progress_running_back_or_stalling_is_uncertain) {
    ghostgen::TDelta_Fixture f = ghostgen::Delta_Fixture("stop_of_two_seconds");
    const TGhost reference = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference));
    const double arrival = f.Other.Time(899.999999) + f.Other.Grid;
    struct {
        const char* what;
        double back, aside;
    } cases[] = {{"reversing", 25, 0}, {"sideways", 0, 6}};
    for (const auto& c : cases) {
        TGhost_Plan plan = ghostgen::Closed_Run_Ghost(f.Other);
        for (ghostgen::TRecord& r : plan.Records) {
            const double t = r.Time * Tick - arrival;
            if (t <= 0 || t >= 2)
                continue;
            const double out = std::min(t, 2 - t); // 0 to 1 and back
            // The upper straight runs -x at y = the stadium's top from 711 to 1111.
            r.X -= ghostgen::Units(-c.back * out);
            r.Y -= ghostgen::Units(c.aside * out);
        }
        const TTime_Delta d = Delta_Of(reference, test::Track_Ghost(plan));
        ASSERT_FALSE(d.Uncertain.empty()) << c.what;
        // Where it stood, and the places it went back over.
        ASSERT_EQ(d.Uncertain.size(), 1u) << c.what;
        EXPECT_LE(d.Uncertain.front().From, 900 - c.back + 0.5) << c.what;
        EXPECT_GE(d.Uncertain.front().To, 899.9) << c.what;
        EXPECT_LT(d.Uncertain.front().To, 906) << c.what;
        for (const TDelta_Sample& x : d.Samples())
            if (const auto truth = True_Delta(f, x); truth && !x.Uncertain) {
                ASSERT_NEAR(x.Delta, *truth, Millisecond) << c.what << " at " << x.Distance;
            }
    }
}

// The other's records begin at its start, five units ahead of the reference, and its first step
// goes off the line and back to the same place: before its first trusted record Delta is what
// that record gives, never infinite.
TEST(Delta, a_ghost_that_starts_ahead_and_off_the_line_has_a_finite_delta) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("two_constant_speeds");
    TGhost_Plan other = ghostgen::Closed_Run_Ghost(f.Other);
    std::erase_if(other.Records, [](const ghostgen::TRecord& r) { return r.Time < ghostgen::Seconds(2); });
    other.Records[0] = {ghostgen::Seconds(2), ghostgen::Units(5), 0, ghostgen::Units(5)};
    other.Records[1] = {ghostgen::Seconds(2.1), ghostgen::Units(5), ghostgen::Units(50), ghostgen::Units(5)};
    other.Records[2] = {ghostgen::Seconds(2.2), ghostgen::Units(5), 0, ghostgen::Units(5)};
    other.Records[3] = {ghostgen::Seconds(2.3), ghostgen::Units(5), 0, ghostgen::Units(5)};
    const TTime_Delta d =
        Delta_Of(test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)), test::Track_Ghost(other));
    for (const TDelta_Sample& x : d.Samples())
        ASSERT_TRUE(std::isfinite(x.Delta)) << x.Distance;
    EXPECT_TRUE(std::isfinite(d.At(0).Delta));
}

// The demo and its rival: at every line Delta is the comparison's, and each sector's rise is the
// comparison's sector delta.
TEST(Delta, demo_and_rival_agree_with_the_comparison) {
    const TGhost_Plan demo = ghostgen::Demo_Ghost(), rival = ghostgen::Demo_Rival();
    const TTime_Delta d = Delta_Of(test::Track_Ghost(demo), test::Track_Ghost(rival));
    const TGhost_Race demo_race = test::Track_Ghost(demo).Race, rival_race = test::Track_Ghost(rival).Race;
    const TGhost_Comparison comparison = Compare_Ghosts(demo_race.Header.Times, rival_race.Header.Times);
    EXPECT_TRUE(d.Uncertain.empty());
    EXPECT_NEAR(d.Samples().front().Delta, 0, Millisecond) << "both start on the line";
    ASSERT_EQ(d.Anchors.size(), 9u);
    double before = d.Samples().front().Delta;
    for (const TDelta_Anchor& a : d.Anchors) {
        const auto row =
            std::find_if(comparison.Rows.begin(), comparison.Rows.end(),
                         [&](const TCompare_Row& r) { return r.Lap == a.Lap && r.Sector == a.Sector; });
        ASSERT_NE(row, comparison.Rows.end());
        const double sector_delta = *Delta(*row) * Tick;
        const double at = d.At(a.Distance).Delta;
        EXPECT_NEAR(at - before, sector_delta, before == d.Samples().front().Delta ? Millisecond : 1e-9)
            << "lap " << a.Lap << " sector " << a.Sector;
        before = at;
    }
    EXPECT_NEAR(d.Samples().back().Delta, *Delta(comparison.Rows.front()) * Tick, 1e-9) << "the total race";
    for (const TDelta_Sample& x : d.Samples())
        EXPECT_LT(std::abs(x.Slip_Rate), 2) << "no spike at " << x.Distance;
    // Each loss names the sectors its ends lie in by the lines' places; the rival's losses in
    // sector 1 run on past its line.
    const auto sector_of = [&](double s, bool end) {
        for (const TDelta_Anchor& a : d.Anchors)
            if (a.Sector != 0 && (end ? s <= a.Distance : s < a.Distance))
                return std::pair(a.Lap, a.Sector);
        return std::pair(0, 0);
    };
    ASSERT_EQ(d.Losses.size(), 3u);
    for (const TDelta_Loss& loss : d.Losses) {
        EXPECT_EQ(sector_of(loss.From, false), std::pair(loss.Lap, loss.Sector)) << loss.From;
        EXPECT_EQ(sector_of(loss.To, true), std::pair(loss.To_Lap, loss.To_Sector)) << loss.To;
        EXPECT_EQ(std::pair(loss.Sector, loss.To_Sector), std::pair(1, 2)) << Loss_Text(loss);
    }

    // From the ghosts as the command line reads them: the same.
    const TFlexible_Byte_Array demo_image = test::Image_Of(demo), rival_image = test::Image_Of(rival);
    const TTime_Delta from_sources = Compute_Delta(TImage_Source(demo_image, TGhost_Kind::Seq),
                                                   TImage_Source(rival_image, TGhost_Kind::Seq));
    ASSERT_EQ(from_sources.Sample_Count(), d.Sample_Count());
    EXPECT_EQ(from_sources.Sample(d.Sample_Count() / 2).Delta, d.Sample(d.Sample_Count() / 2).Delta);
}

// A range's plot from the kept curve holds exactly the samples within the range, its ends
// included, in runs split where certainty changes; columns enough to keep every point.
TEST(Delta, plot_of_a_range_holds_the_samples_within_it) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("shortcut_across_the_infield");
    const TTime_Delta delta = Fixture_Delta(f);
    const std::vector<TDelta_Sample> samples = delta.Samples();
    const TDelta_Curve curve = Delta_Curve(delta);
    ASSERT_FALSE(delta.Uncertain.empty());
    const TDistance_Range band = delta.Uncertain.front();
    // From a sample's very distance to past the band's end, and the whole.
    for (const auto& [from, to] :
         {std::pair(samples[samples.size() / 10].Distance, band.To + 50), std::pair(0.0, delta.Length)}) {
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        std::vector<TPlot_Point> expected;
        for (const TDelta_Sample& s : samples)
            if (s.Distance >= from && s.Distance <= to)
                expected.push_back({s.Distance, s.Delta});
        const TPlot plot = Delta_Plot(delta, curve, from, to, 4 * samples.size());
        std::vector<TPlot_Point> drawn;
        for (const TPlot_Run& run : plot.Runs)
            for (std::size_t k = drawn.empty() ? 0 : 1; k < run.Points.size(); ++k)
                drawn.push_back(run.Points[k]);
        EXPECT_EQ(drawn, expected);
        EXPECT_GE(plot.Runs.size(), 3u); // certain, through the band, certain again
        const TPlot whole = Delta_Plot(delta, from, to, 4 * samples.size());
        EXPECT_EQ(whole.Runs.size(), plot.Runs.size());
    }
}

// A ghost of another track or route has a number at every place all the same (the headers'
// splits at the lines): it is refused, naming the other ghost. Pairs of one track, however far
// one strays, are compared.
TEST(Delta, ghosts_of_other_tracks_are_not_compared) {
    const TDelta_Fixture &eight = ghostgen::Delta_Fixture("figure_eight_bridge"),
                         &stadium = ghostgen::Delta_Fixture("one_corner_slower"),
                         &straight = ghostgen::Delta_Fixture("two_constant_speeds"),
                         &shortcut = ghostgen::Delta_Fixture("shortcut_across_the_infield");
    const TGhost_Plan demo = ghostgen::Demo_Ghost();
    TGhost_Plan demo_aside = demo; // the demo's very laps, 500 units beside its road
    for (ghostgen::TRecord& r : demo_aside.Records)
        r.X += ghostgen::Units(500);
    ghostgen::TClosed_Run other_way = stadium.Reference; // round the stadium the other way
    other_way.Place = [place = stadium.Reference.Place,
                       lap = stadium.Reference.Laps.back().back()](double p) { return place(lap - p); };
    ghostgen::TClosed_Run moved_lines = straight.Other; // one road, its sector lines elsewhere
    moved_lines.Laps = {{150, 450, 900}};
    // Five minutes far off the road in lap 1, most of its race: it kept off little of the line.
    ghostgen::TClosed_Run waiting = stadium.Reference;
    waiting.Place = [place = stadium.Reference.Place](double p) {
        return p > 450 && p < 451 ? std::array<double, 3>{-1000, -80, 2} : place(p);
    };
    waiting.Time = [time = stadium.Reference.Time](double p) {
        return time(p) + 300 * std::clamp(p - 450, 0.0, 1.0);
    };
    const auto run = [](const ghostgen::TClosed_Run& r) { return ghostgen::Closed_Run_Ghost(r); };
    struct {
        const char* what;
        TGhost_Plan reference, other;
        TCase_Options options;
        std::string message; // empty: comparable
    } cases[] = {
        {"the demo against a figure-eight",
         demo,
         run(eight.Reference),
         {},
         "off the reference's line over 100% of the race"},
        {"a figure-eight against the demo",
         run(eight.Reference),
         demo,
         {},
         "off the reference's line over 100% of the race"},
        {"a lap of each", demo, run(eight.Other), {.Lap = 2, .Other_Lap = 1}, "over 100% of lap 2"},
        {"the same laps on a road beside", demo, demo_aside, {}, "off the reference's line over"},
        {"the same road the other way round",
         run(stadium.Reference),
         run(other_way),
         {},
         "off the reference's line over"},
        {"lines elsewhere on the same road",
         run(straight.Reference),
         run(moved_lines),
         {},
         "by its header the other ghost crosses the end of lap 1's sector 1 150 units before the reference's "
         "place "
         "of it: their lines do not match"},
        {"the demo and its rival", demo, ghostgen::Demo_Rival(), {}, ""},
        {"a car waiting far off the line for most of its race", run(stadium.Reference), run(waiting), {}, ""},
        {"a lap cut across the infield", run(shortcut.Reference), run(shortcut.Other), {.Lap = 2}, ""},
        {"the race with that cut", run(shortcut.Reference), run(shortcut.Other), {}, ""},
        {"a wider line through a corner",
         run(ghostgen::Delta_Fixture("wider_line_through_a_corner").Reference),
         run(ghostgen::Delta_Fixture("wider_line_through_a_corner").Other),
         {},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const TTime_Delta d =
                Delta_Of(test::Track_Ghost(c.reference), test::Track_Ghost(c.other), c.options.Options());
            EXPECT_EQ(c.message, "") << "compared";
        } catch (const TDelta_Error& e) {
            EXPECT_NE(c.message, "") << e.what();
            EXPECT_EQ(e.Role(), TDelta_Role::Other);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("cannot be compared"), std::string::npos) << e.what();
        }
    }
}

TEST(Delta, what_cannot_be_compared_says_why_and_names_the_ghost) {
    const TGhost_Plan good =
        ghostgen::Closed_Run_Ghost(ghostgen::Delta_Fixture("two_constant_speeds").Reference);
    TGhost_Plan empty = good;
    empty.Records.clear();
    TGhost_Plan short_ghost = good; // its records stop 2 s before the finish
    while (short_ghost.Records.back().Time > ghostgen::Seconds(30))
        short_ghost.Records.pop_back();
    TGhost_Plan a_tick_short = good; // its last record a tick before the finish
    while (a_tick_short.Records.back().Time >= ghostgen::Seconds(32))
        a_tick_short.Records.pop_back();
    a_tick_short.Records.push_back({ghostgen::Seconds(32) - 1, ghostgen::Units(900), 0, ghostgen::Units(5)});
    TGhost_Plan late = good; // its records begin after the start
    late.Records.erase(late.Records.begin(), late.Records.begin() + 30);
    TGhost_Plan backwards = good;
    std::swap(backwards.Records[40].Time, backwards.Records[41].Time);
    TGhost_Plan three_laps = good;
    three_laps.Sectors[1] = three_laps.Sectors[2] = three_laps.Sectors[0];
    TGhost_Plan standing = good; // never moves
    for (ghostgen::TRecord& r : standing.Records)
        r.X = r.Y = r.Z = 0;
    const std::optional<TDelta_Role> reference = TDelta_Role::Reference, other = TDelta_Role::Other, none;
    struct {
        const char* what;
        TGhost_Plan reference, other;
        TCase_Options options;
        std::optional<TDelta_Role> role;
        std::string message;
    } cases[] = {
        {"no records", empty, good, {}, reference, "the reference ghost has no records"},
        {"no records in the other", good, empty, {}, other, "the other ghost has no records"},
        {"a lap without time",
         good,
         good,
         {.Lap = 2},
         reference,
         "the reference ghost's header has no time for lap 2"},
        {"the other's lap without time",
         good,
         good,
         {.Lap = 1, .Other_Lap = 3},
         other,
         "the other ghost's header has no time for lap 3"},
        {"a lap out of range",
         good,
         good,
         {.Lap = 4},
         reference,
         "lap 4 of the reference ghost is out of range: 1 to 3, or 0 for the whole race"},
        {"the other's lap out of range",
         good,
         good,
         {.Lap = 1, .Other_Lap = -1},
         other,
         "lap -1 of the other ghost is out of range"},
        {"a lap against the race", good, good, {.Other_Lap = 1}, other, "not with the whole race"},
        {"races of other lengths",
         good,
         three_laps,
         {},
         other,
         "the reference ghost's race has 1 lap with times, the other's 3: compare them lap by lap"},
        {"records that end early",
         good,
         short_ghost,
         {},
         other,
         "the other ghost's records end at 30.000 s, before the end of the race at 32.000 s"},
        {"records that end a tick early",
         good,
         a_tick_short,
         {},
         other,
         "the other ghost's records end at 31.99998 s, before the end of the race at 32.00000 s"},
        {"records that begin late",
         late,
         good,
         {},
         reference,
         "the reference ghost's records begin at 3.000 s, after the start of the race at 2.000 s"},
        {"time running back",
         good,
         backwards,
         {},
         other,
         "the other ghost's record times run back at record 41"},
        {"a reference that never moves",
         standing,
         good,
         {},
         reference,
         "the reference ghost does not move in the race"},
        {"no mini-sectors", good, good, {.Mini_Sectors = 0}, none, "mini-sectors: 1 to 1000"},
        {"a threshold of 0", good, good, {.Off_Line = 0}, none, "thresholds must be above 0"},
    };
    for (const auto& c : cases) {
        try {
            Delta_Of(test::Track_Ghost(c.reference), test::Track_Ghost(c.other), c.options.Options());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TDelta_Error& e) {
            EXPECT_EQ(e.Role(), c.role) << c.what;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

} // namespace
} // namespace trailscope
