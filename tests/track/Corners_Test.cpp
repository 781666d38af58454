#include "Channels.h"
#include "Corner_Circuit.h"
#include "Corners.h"
#include "Delta_Text.h"
#include "Ghost_Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ghostgen {
void PrintTo(const TCorner_Fixture& fixture, std::ostream* out) {
    *out << fixture.Name;
}
} // namespace ghostgen

namespace trailscope {
namespace {

using ghostgen::TCorner_Fixture;

using TGhost = test::TTrack_Ghost;

// The longest step between records: what "a record's travel" is measured in.
double Longest_Step(const ghostgen::TClosed_Run& run) {
    return run.Jitter_Seed != 0 ? 1.0 / 7 : run.Step;
}

// Within reach of a place where the profile has a kink, at any lap: the derivatives there blur
// over the records around it.
bool Near(const std::vector<double>& places, double lap, double p, double reach) {
    const double x = p - std::floor(p / lap) * lap;
    return std::any_of(places.begin(), places.end(), [&](double k) {
        return std::abs(x - k) < reach || std::abs(x - k - lap) < reach || std::abs(x - k + lap) < reach;
    });
}

class Corner_Closed_Form : public testing::TestWithParam<TCorner_Fixture> {
  protected:
    void SetUp() override {
        const TCorner_Fixture& f = GetParam();
        reference_ = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference.Run));
        rival_ = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Rival.Run));
        travel_ = 50 * Longest_Step(f.Reference.Run);
    }
    TGhost reference_, rival_;
    double travel_ = 0; // at the top speed
};

TEST_P(Corner_Closed_Form, channels_follow_the_profile_away_from_its_kinks) {
    const TCorner_Fixture& f = GetParam();
    const TChannels channels = Compute_Channels(reference_.Track, reference_.Race);
    std::vector<double> arc_ends;
    for (const ghostgen::TTrue_Corner& c : f.Corners) {
        arc_ends.push_back(c.Entry);
        arc_ends.push_back(c.Exit);
    }
    std::size_t checked = 0;
    for (std::size_t i = 0; i < channels.Size(); ++i) {
        const TChannel_Sample x = channels.Sample(i);
        const double p = ghostgen::Run_Place_At(f.Reference.Run, x.Time);
        SCOPED_TRACE("record " + std::to_string(x.Record) + " at " + std::to_string(p));
        // Chords are a little shorter than the arcs they cut.
        ASSERT_NEAR(x.Distance, p, 0.01 + 1e-4 * p);
        ASSERT_FALSE(Is_Absent(x.Speed) || Is_Absent(x.Long_Accel) || Is_Absent(x.Curvature));
        const double v = f.Reference.Speed(p);
        if (Near(f.Reference.Kinks, f.Lap, p, travel_ * 1.5))
            continue;
        EXPECT_NEAR(x.Speed, v, 0.005 * v);
        const double a = f.Reference.Accel(p);
        const double x_in_lap = p - std::floor(p / f.Lap) * f.Lap;
        // Where the line enters or leaves an arc, a step's chord is shorter than the arc it cuts
        // by theta^2 / 24 of it (theta the turn over a step): the speed seen dips by as much.
        double chord_dip = 0;
        const double step = Longest_Step(f.Reference.Run);
        for (const ghostgen::TTrue_Corner& c : f.Corners)
            if (Near({c.Entry, c.Exit}, f.Lap, p, travel_ + 2)) {
                const double theta = v * step / c.Radius;
                chord_dip = 2 * v * theta * theta / 24 / step;
            }
        EXPECT_NEAR(x.Long_Accel, a, 0.05 * std::max(std::abs(a), 1.0) + chord_dip);
        if (Near(arc_ends, f.Lap, p, travel_ + 2))
            continue;
        double kappa = 0;
        for (const ghostgen::TTrue_Corner& c : f.Corners)
            if (x_in_lap > c.Entry && x_in_lap < c.Exit)
                kappa = (c.Left ? 1 : -1) / c.Radius;
        EXPECT_NEAR(x.Curvature, kappa, 0.05 * std::max(std::abs(kappa), 1.0 / 200));
        EXPECT_NEAR(x.Lat_Accel, v * v * kappa, 0.05 * std::max(std::abs(v * v * kappa), 1.0));
        ++checked;
    }
    EXPECT_GT(checked, channels.Size() / 3);
}

TEST_P(Corner_Closed_Form, every_arc_is_one_corner_at_its_place_every_lap) {
    const TCorner_Fixture& f = GetParam();
    for (const int lap : {0, 2}) {
        SCOPED_TRACE(lap == 0 ? "the race" : "lap 2");
        const TChannels channels = Compute_Channels(reference_.Track, reference_.Race, lap);
        const std::vector<TCorner> corners = Find_Corners(channels);
        ASSERT_EQ(corners.size(), (lap == 0 ? 3 : 1) * f.Corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const TCorner& c = corners[i];
            const ghostgen::TTrue_Corner& truth = f.Corners[i % f.Corners.size()];
            const int lap_index = lap == 0 ? static_cast<int>(i / f.Corners.size()) : 0;
            const double shift = lap_index * f.Lap;
            SCOPED_TRACE(testing::Message() << 'T' << c.Number << " lap " << c.Lap);
            EXPECT_EQ(c.Number, static_cast<int>(i % f.Corners.size()) + 1);
            EXPECT_EQ(c.Lap, lap == 0 ? lap_index + 1 : lap);
            EXPECT_NEAR(c.Entry, truth.Entry + shift,
                        f.Reference.Speed(truth.Entry) * Longest_Step(f.Reference.Run));
            EXPECT_NEAR(c.Exit, truth.Exit + shift,
                        f.Reference.Speed(truth.Exit) * Longest_Step(f.Reference.Run));
            EXPECT_NEAR(c.Apex, truth.Apex + shift,
                        f.Reference.Speed(truth.Apex) * Longest_Step(f.Reference.Run));
            EXPECT_NEAR(c.Radius, truth.Radius, 0.02 * truth.Radius);
            EXPECT_EQ(c.Left, truth.Left);
        }
    }
}

TEST_P(Corner_Closed_Form, each_ghost_brakes_enters_turns_and_leaves_as_its_profile_says) {
    const TCorner_Fixture& f = GetParam();
    const TChannels reference = Compute_Channels(reference_.Track, reference_.Race);
    const TChannels rival = Compute_Channels(rival_.Track, rival_.Race);
    const TTime_Delta delta = Compute_Delta(reference_.Track, reference_.Race, rival_.Track, rival_.Race);
    const std::vector<TCorner> corners = Find_Corners(reference);
    const std::vector<TCorner_Run> ours = Reference_Runs(reference, corners),
                                   theirs = Other_Runs(rival, delta, corners);
    ASSERT_EQ(ours.size(), corners.size());
    ASSERT_EQ(theirs.size(), corners.size());
    const double step = Longest_Step(f.Reference.Run);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const TCorner& c = corners[i];
        const std::size_t n = static_cast<std::size_t>(c.Number - 1);
        const double shift = (c.Lap - 1) * f.Lap;
        // The true places of the corner's ends: where the reference was at its times there.
        const double entry = ghostgen::Run_Place_At(f.Reference.Run, reference.At(c.Entry).Time),
                     exit = ghostgen::Run_Place_At(f.Reference.Run, reference.At(c.Exit).Time),
                     apex = ghostgen::Run_Place_At(f.Reference.Run, reference.At(c.Apex).Time);
        for (const bool is_rival : {false, true}) {
            const ghostgen::TCorner_Drive& drive = is_rival ? f.Rival : f.Reference;
            const TCorner_Run& run = is_rival ? theirs[i] : ours[i];
            SCOPED_TRACE(std::string(is_rival ? "rival" : "reference") + " T" + std::to_string(c.Number) +
                         " lap " + std::to_string(c.Lap));
            // Within a record's travel of where the braking, and any coast before it, begin.
            ASSERT_TRUE(run.Braking_Point.has_value());
            EXPECT_NEAR(*run.Braking_Point, drive.Braking_Points[n] + shift, 50 * step);
            if (std::isnan(drive.Lift_Points[n])) {
                EXPECT_FALSE(run.Lift_Point.has_value()) << *run.Lift_Point;
            } else {
                ASSERT_TRUE(run.Lift_Point.has_value());
                EXPECT_NEAR(*run.Lift_Point, drive.Lift_Points[n] + shift, 50 * step);
            }
            EXPECT_NEAR(run.Min_Speed, drive.Apex_Speeds[n], 0.005 * drive.Apex_Speeds[n]);
            EXPECT_NEAR(run.Min_Speed_At, c.Apex, drive.Apex_Speeds[n] * step);
            EXPECT_NEAR(run.Entry_Speed, drive.Speed(entry), 0.005 * drive.Speed(entry));
            EXPECT_NEAR(run.Exit_Speed, drive.Speed(exit), 0.005 * drive.Speed(exit));
            EXPECT_NEAR(run.Time, drive.Run.Time(exit) - drive.Run.Time(entry), 0.001);
            const auto true_delta = [&](double p) { return drive.Run.Time(p) - f.Reference.Run.Time(p); };
            EXPECT_NEAR(run.Delta, true_delta(exit) - true_delta(entry), 0.001);
            EXPECT_NEAR(run.Delta_Before_Apex, true_delta(apex) - true_delta(entry), 0.001);
            EXPECT_NEAR(run.Delta_After_Apex, true_delta(exit) - true_delta(apex), 0.001);
            EXPECT_FALSE(run.Uncertain);
        }
    }
    // In words: where the rival braked later and harder, and where it carried more speed.
    const std::string t1 = Corner_Text(corners[0], ours[0], theirs[0], true);
    EXPECT_EQ(t1.rfind("T1 (lap 1): brakes ", 0), 0u) << t1;
    EXPECT_NE(t1.find(" units later, as fast at the apex, gains 0."), std::string::npos) << t1;
    EXPECT_NE(Corner_Text(corners[2], ours[2], theirs[2], false).find("units/s faster at the apex, gains"),
              std::string::npos);
}

// One record in three, or in ten, repeats the time of the one before: the line is whole, so are
// its corners, and the speed stays the profile's.
TEST_P(Corner_Closed_Form, records_that_repeat_a_time_keep_the_corners_and_the_speed) {
    const TCorner_Fixture& f = GetParam();
    const std::vector<TCorner> clean = Find_Corners(Compute_Channels(reference_.Track, reference_.Race));
    const ghostgen::TGhost_Plan clean_plan = ghostgen::Closed_Run_Ghost(f.Reference.Run);
    for (const std::size_t every : {3, 10}) {
        SCOPED_TRACE("one record in " + std::to_string(every));
        ghostgen::TGhost_Plan plan = clean_plan;
        for (std::size_t i = every; i < plan.Records.size(); i += every)
            plan.Records[i].Time = plan.Records[i - 1].Time;
        const TGhost ghost = test::Track_Ghost(plan);
        const TChannels channels = Compute_Channels(ghost.Track, ghost.Race);
        const std::vector<TCorner> corners = Find_Corners(channels);
        ASSERT_EQ(corners.size(), clean.size());
        // A speed from records three steps apart moves the ends by a step at most.
        const double step = 3 * Longest_Step(f.Reference.Run);
        for (std::size_t i = 0; i < corners.size(); ++i) {
            SCOPED_TRACE(testing::Message() << 'T' << clean[i].Number << " lap " << clean[i].Lap);
            EXPECT_NEAR(corners[i].Entry, clean[i].Entry, f.Reference.Speed(clean[i].Entry) * step);
            EXPECT_NEAR(corners[i].Exit, clean[i].Exit, f.Reference.Speed(clean[i].Exit) * step);
            EXPECT_NEAR(corners[i].Radius, clean[i].Radius, 0.02 * clean[i].Radius);
        }
        std::size_t checked = 0;
        for (std::size_t i = 0; i < channels.Size(); ++i) {
            const TChannel_Sample x = channels.Sample(i);
            ASSERT_FALSE(Is_Absent(x.Speed) || Is_Absent(x.Curvature)) << "record " << x.Record;
            // Where the car truly was: at the record's own time before it was repeated.
            const double repeated_by =
                (double(clean_plan.Records[x.Record].Time) - plan.Records[x.Record].Time) / 65536;
            const double p = ghostgen::Run_Place_At(f.Reference.Run, x.Time + repeated_by);
            if (Near(f.Reference.Kinks, f.Lap, p, travel_ * 3))
                continue;
            const double v = f.Reference.Speed(p);
            EXPECT_NEAR(x.Speed, v, 0.01 * v) << "record " << x.Record;
            ++checked;
        }
        EXPECT_GT(checked, channels.Size() / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Circuits, Corner_Closed_Form, testing::ValuesIn(ghostgen::Corner_Fixtures()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace trailscope

namespace trailscope {
namespace {

TEST(Channels, a_standing_car_has_speed_0_and_no_sideways_acceleration) {
    const TGhost stop =
        test::Track_Ghost(ghostgen::Closed_Run_Ghost(ghostgen::Delta_Fixture("stop_of_two_seconds").Other));
    const TChannels channels = Compute_Channels(stop.Track, stop.Race);
    std::size_t standing = 0;
    for (std::size_t i = 0; i < channels.Size(); ++i) {
        const TChannel_Sample x = channels.Sample(i);
        ASSERT_FALSE(Is_Absent(x.Speed));
        if (i > 0 && i + 1 < channels.Size() && channels.Sample(i - 1).Distance == x.Distance &&
            channels.Sample(i + 1).Distance == x.Distance) {
            ++standing;
            EXPECT_NEAR(x.Speed, 0, 1e-3);
            EXPECT_NEAR(x.Lat_Accel, 0, 1e-3);
        }
    }
    EXPECT_GT(standing, 10u);
}

// A gap of seconds, or a jump (the car put elsewhere), gives no value across it, never a spike;
// the rest stays. Records at one time but apart (a clock that did not tick) are no gap: their
// places stand and their speed is their neighbours'.
TEST(Channels, a_gap_leaves_its_values_absent_not_spiked_and_a_repeated_time_does_not) {
    ghostgen::TGhost_Plan plan =
        ghostgen::Closed_Run_Ghost(ghostgen::Delta_Fixture("two_constant_speeds").Reference);
    plan.Records[80].Time = plan.Records[79].Time;
    plan.Records.erase(plan.Records.begin() + 150, plan.Records.begin() + 175);
    // A jump of 60 units on along the straight in a step of 0.1 s: the car put elsewhere.
    const ghostgen::TRecord& before = plan.Records[219];
    const std::int32_t dx = plan.Records[220].X - before.X, dy = plan.Records[220].Y - before.Y;
    const double step = std::hypot(double(dx), double(dy));
    for (std::size_t i = 220; i < plan.Records.size(); ++i) {
        plan.Records[i].X += static_cast<std::int32_t>(std::lround(60.0 * 65536 * dx / step));
        plan.Records[i].Y += static_cast<std::int32_t>(std::lround(60.0 * 65536 * dy / step));
    }
    const TGhost ghost = test::Track_Ghost(plan);
    const TChannels channels = Compute_Channels(ghost.Track, ghost.Race);
    for (std::size_t i = 0; i < channels.Size(); ++i) {
        const TChannel_Sample x = channels.Sample(i);
        SCOPED_TRACE("record " + std::to_string(x.Record));
        const bool broken = (x.Record >= 149 && x.Record <= 150) || (x.Record >= 219 && x.Record <= 220);
        EXPECT_EQ(Is_Absent(x.Speed), broken);
        EXPECT_EQ(Is_Absent(x.Long_Accel), broken);
        if (!broken) {
            EXPECT_NEAR(x.Speed, 30, 0.01);
            EXPECT_NEAR(x.Long_Accel, 0, 0.05);
        }
    }
}

TEST(Corners, none_on_a_straight_and_no_braking_at_a_constant_speed) {
    const TGhost straight = test::Track_Ghost(
        ghostgen::Closed_Run_Ghost(ghostgen::Delta_Fixture("two_constant_speeds").Reference));
    EXPECT_TRUE(Find_Corners(Compute_Channels(straight.Track, straight.Race)).empty());

    // The stadium at 30 units/s: its two half turns each lap, nowhere slower than another.
    const TGhost stadium =
        test::Track_Ghost(ghostgen::Closed_Run_Ghost(ghostgen::Delta_Fixture("one_corner_slower").Reference));
    const TChannels channels = Compute_Channels(stadium.Track, stadium.Race);
    const std::vector<TCorner> corners = Find_Corners(channels);
    ASSERT_EQ(corners.size(), 6u);
    for (const TCorner_Run& run : Reference_Runs(channels, corners)) {
        EXPECT_FALSE(run.Braking_Point.has_value());
        EXPECT_NEAR(run.Min_Speed, 30, 0.01);
    }
    for (const TCorner& c : corners)
        EXPECT_NEAR(c.Radius, 80, 0.02 * 80);
}

} // namespace
} // namespace trailscope

namespace trailscope {
namespace {

// A loss one way round is a gain the other; both name the corner where it happened.
TEST(Corners, losses_and_gains_name_the_corner_they_lie_in) {
    const auto& f = ghostgen::Delta_Fixture("one_corner_slower");
    const TGhost steady = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)),
                 slower = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Other));
    for (const bool slower_is_other : {true, false}) {
        SCOPED_TRACE(slower_is_other ? "the slower is the other" : "the slower is the reference");
        const TGhost& reference = slower_is_other ? steady : slower;
        const TGhost& other = slower_is_other ? slower : steady;
        const TTime_Delta delta = Compute_Delta(reference.Track, reference.Race, other.Track, other.Race);
        const std::vector<TDelta_Loss>& found = slower_is_other ? delta.Losses : delta.Gains;
        const std::vector<TDelta_Loss>& none = slower_is_other ? delta.Gains : delta.Losses;
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(none.empty());
        EXPECT_NEAR(found[0].Loss, slower_is_other ? 0.3 : -0.3, 0.001);
        EXPECT_EQ(found[0].First_Corner, 1);
        EXPECT_EQ(found[0].Last_Corner, 1);
        EXPECT_NE(Loss_Text(found[0]).find(slower_is_other ? "+0.30 s (T1)" : "-0.30 s (T1)"),
                  std::string::npos)
            << Loss_Text(found[0]);
    }
}

} // namespace
} // namespace trailscope

namespace trailscope {
namespace {

// The regular circuit driven twice alike, but the other 15 units to the left of the line (more
// than the delta's 10 off it) over one stretch of lap 1. T2 is the arc of radius 80 from the
// circuit's own entry to exit; sector lines lie outside every stretch.
struct TOff_Stretch {
    const char* Name;
    double From, To; // places of the other's lap 1 off the line, as offsets from T2's entry or exit
    bool From_Entry; // the offsets are from T2's entry, else its exit
    bool T2_Uncertain;
};

void PrintTo(const TOff_Stretch& stretch, std::ostream* out) {
    *out << stretch.Name;
}

class Corner_Uncertain : public testing::TestWithParam<TOff_Stretch> {};

TEST_P(Corner_Uncertain, a_corner_is_uncertain_where_a_stretch_overlaps_any_part_of_it) {
    const TOff_Stretch& c = GetParam();
    static const std::vector<ghostgen::TCorner_Fixture> fixtures = ghostgen::Corner_Fixtures();
    const ghostgen::TCorner_Fixture& f = fixtures.front();
    const ghostgen::TTrue_Corner& t2 = f.Corners[1];
    const double base = c.From_Entry ? t2.Entry : t2.Exit, from = base + c.From, to = base + c.To;
    ghostgen::TClosed_Run off = f.Reference.Run;
    off.Pilot = "Bob";
    off.Place = [line = f.Reference.Run.Place, from, to](double p) {
        std::array<double, 3> at = line(p);
        if (p < from || p > to)
            return at;
        const std::array<double, 3> a = line(p - 0.01), b = line(p + 0.01);
        const double dx = b[0] - a[0], dy = b[1] - a[1], n = std::hypot(dx, dy);
        return std::array<double, 3>{at[0] - 15 * dy / n, at[1] + 15 * dx / n, at[2]};
    };
    const TGhost reference = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference.Run)),
                 other = test::Track_Ghost(ghostgen::Closed_Run_Ghost(off));
    const TTime_Delta delta = Compute_Delta(reference.Track, reference.Race, other.Track, other.Race);
    // One stretch, where the other was off, to within a record's travel.
    ASSERT_EQ(delta.Uncertain.size(), 1u);
    EXPECT_NEAR(delta.Uncertain[0].From, from, 6);
    EXPECT_NEAR(delta.Uncertain[0].To, to, 6);
    const std::vector<TCorner> corners = Find_Corners(Compute_Channels(reference.Track, reference.Race));
    const std::vector<TCorner_Run> runs =
        Other_Runs(Compute_Channels(other.Track, other.Race), delta, corners);
    ASSERT_EQ(runs.size(), 3 * f.Corners.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << 'T' << corners[i].Number << " lap " << corners[i].Lap);
        EXPECT_EQ(runs[i].Uncertain, c.T2_Uncertain && i == 1);
    }
}

// T2 runs from 687.1 to 812.8; lap 1's sector lines are at 626.6 and 1253.2.
INSTANTIATE_TEST_SUITE_P(Stretches, Corner_Uncertain,
                         testing::Values(TOff_Stretch{"over_its_entry", -30, 25, true, true},
                                         TOff_Stretch{"over_its_exit", -25, 30, false, true},
                                         TOff_Stretch{"inside_it", 45, 80, true, true},
                                         TOff_Stretch{"on_the_straight_after_it", 40, 200, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace trailscope
