#include "Channels.h"
#include "Delta.h"
#include "Ghost_Track.h"
#include "Replay.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace trailscope {
namespace {

using ghostgen::TDelta_Fixture;

using test::Millisecond;
// The places are stored in 1/65536 of a unit; a record's time in 1/65536 s.
constexpr double Place_Tolerance = 0.001;

struct TPair {
    test::TTrack_Ghost Reference, Other;
    std::shared_ptr<const TTime_Delta> Delta;
};

TPair Pair_Of(const TDelta_Fixture& f, int lap = 0, int other_lap = 0) {
    TPair pair{test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)),
               test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Other)), nullptr};
    pair.Delta = std::make_shared<const TTime_Delta>(Compute_Delta(pair.Reference.Track, pair.Reference.Race,
                                                                   pair.Other.Track, pair.Other.Race,
                                                                   {.Lap = lap, .Other_Lap = other_lap}));
    return pair;
}

TReplay Replay_Of(const TPair& pair, bool with_delta = true) {
    TReplay_Other other;
    other.Track = pair.Other.Track;
    other.Race = pair.Other.Race;
    if (with_delta)
        other.Delta = pair.Delta;
    return TReplay({pair.Reference.Track, pair.Reference.Race}, {other});
}

// Two cars on a straight from x = 0 along +x, at 30 and 25 units a second from 2 s before the start
// (each record at its place at its own stored time): at race time t the reference is at 30 t, the
// other at 25 t; the reference reaches the other's place 25 t at 25 t / 30, so by time the other is
// 5 t units and t / 6 s behind, and by place it reaches 30 t at 1.2 t: 0.2 t s behind.
class Replay_Two_Speeds : public testing::Test {
  protected:
    const TPair pair = Pair_Of(ghostgen::Delta_Fixture("two_constant_speeds"));
    const TReplay replay = Replay_Of(pair);
};

TEST_F(Replay_Two_Speeds, by_time_each_car_is_where_it_was_at_that_moment_with_its_gap) {
    // The grid, the race, the other alone after the reference's finish (at 30 s, 2 s of records).
    for (const double t : {-2.0, -1.23, 0.0, 0.05, 3.333, 12.71, 29.9, 31.0, 35.5}) {
        SCOPED_TRACE(t);
        const TReplay_Frame frame = replay.At(t, TReplay_Mode::By_Time);
        ASSERT_EQ(frame.Cars.size(), 2u);
        EXPECT_TRUE(frame.Cars[0].Shown && frame.Cars[1].Shown);
        // After its last record (31.9 s: records every 0.1 s up to 2 s after its finish) the
        // reference stands at it.
        EXPECT_NEAR(frame.Cars[0].Place.X, 30 * std::min(t, 31.9), Place_Tolerance);
        EXPECT_NEAR(frame.Cars[1].Place.X, 25 * t, Place_Tolerance);
        EXPECT_NEAR(frame.Cars[1].Place.Y, 0, Place_Tolerance);
        EXPECT_DOUBLE_EQ(frame.Cars[1].Race_Time, t);
        if (t < 0 || t > 30) {
            // Outside the reference's race there is no place along it to measure from.
            EXPECT_FALSE(frame.Distance);
            EXPECT_FALSE(frame.Cars[1].Gap_Units);
            continue;
        }
        ASSERT_TRUE(frame.Distance);
        EXPECT_NEAR(*frame.Distance, 30 * t, Place_Tolerance);
        ASSERT_TRUE(frame.Cars[1].Gap_Units && frame.Cars[1].Gap_Seconds);
        EXPECT_NEAR(*frame.Cars[1].Gap_Units, 5 * t, Place_Tolerance);
        EXPECT_NEAR(*frame.Cars[1].Gap_Seconds, t / 6, Millisecond);
    }
}

TEST_F(Replay_Two_Speeds, by_place_the_other_is_where_it_passed_the_references_place) {
    for (const double t : {0.05, 3.333, 12.71, 29.9}) {
        SCOPED_TRACE(t);
        const TReplay_Frame frame = replay.At(t, TReplay_Mode::By_Place);
        ASSERT_TRUE(frame.Distance);
        EXPECT_NEAR(frame.Cars[1].Place.X, 30 * t, Place_Tolerance);
        EXPECT_NEAR(frame.Cars[1].Race_Time, 1.2 * t, Millisecond);
        ASSERT_TRUE(frame.Cars[1].Gap_Seconds);
        EXPECT_NEAR(*frame.Cars[1].Gap_Seconds, 0.2 * t, Millisecond);
        EXPECT_FALSE(frame.Cars[1].Gap_Units);
    }
    // On the grid the reference has no place along its race: the other by time.
    EXPECT_NEAR(replay.At(-1, TReplay_Mode::By_Place).Cars[1].Place.X, -25, Place_Tolerance);
}

TEST_F(Replay_Two_Speeds, spans_every_record_and_steps_record_by_record) {
    // Records every 0.1 s from 2 s before each start; the other's last 2 s after its finish at 36 s
    // (or a tenth before, as the steps of 0.1 s add up).
    EXPECT_DOUBLE_EQ(replay.Start(), -2);
    EXPECT_NEAR(replay.End(), 37.95, 0.051);
    struct TCase {
        double From;
        int Direction;
        double To;
    };
    // A record's own time, to a tick.
    const double on = replay.Step(1.234, 1);
    for (const TCase c : {TCase{1.234, 1, 1.3}, TCase{1.234, -1, 1.2}, TCase{on, 1, 1.4}, TCase{on, -1, 1.2},
                          TCase{-2, -1, -2}, TCase{-2.5, 1, -2}}) {
        SCOPED_TRACE(testing::Message() << c.From << " " << c.Direction);
        // A record's time is stored to a tick.
        EXPECT_NEAR(replay.Step(c.From, c.Direction), c.To, Ghost_Tick);
    }
    EXPECT_NEAR(*replay.Time_At(300), 10, Millisecond);
}

// A last record stamped 0xFFFFFFFF (after the finish, a clock gone wild) would make a replay of
// hours out of a race of seconds: it ends where the records that belong to the race end.
TEST(Replay, a_wild_last_time_does_not_stretch_it) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("two_constant_speeds");
    ghostgen::TGhost_Plan wild = ghostgen::Closed_Run_Ghost(f.Other);
    wild.Records.back().Time = 0xFFFFFFFF;
    const test::TTrack_Ghost reference = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)),
                             other = test::Track_Ghost(wild);
    const TReplay replay({reference.Track, reference.Race}, {{{other.Track, other.Race}, nullptr}});
    // The other's record before the wild one: 2 s after its finish at 36 s, less a step.
    EXPECT_NEAR(replay.End(), 37.85, 0.051);
}

TEST_F(Replay_Two_Speeds, a_trail_runs_over_the_last_moments_up_to_the_car) {
    const std::vector<TPlane_Point> trail = replay.Trail(1, 10, TReplay_Mode::By_Time, 1.5, 16);
    ASSERT_EQ(trail.size(), 16u);
    for (std::size_t i = 0; i < trail.size(); ++i)
        EXPECT_NEAR(trail[i].X, 25 * (10 - 1.5 + 1.5 * double(i) / 15), Place_Tolerance);
    // By place the other's trail is where it passed the reference's last places.
    const std::vector<TPlane_Point> by_place = replay.Trail(1, 10, TReplay_Mode::By_Place, 1.5, 16);
    EXPECT_NEAR(by_place.front().X, 30 * 8.5, Place_Tolerance);
    EXPECT_NEAR(by_place.back().X, 300, Place_Tolerance);
    // Not before the first moment of the replay.
    EXPECT_NEAR(replay.Trail(0, -1.5, TReplay_Mode::By_Time, 1.5, 4).front().X, -60, Place_Tolerance);
}

TEST(Replay, without_a_delta_the_cars_go_by_time_without_gaps) {
    const TPair pair = Pair_Of(ghostgen::Delta_Fixture("two_constant_speeds"));
    const TReplay replay = Replay_Of(pair, false);
    for (const TReplay_Mode mode : {TReplay_Mode::By_Time, TReplay_Mode::By_Place}) {
        const TReplay_Frame frame = replay.At(10, mode);
        EXPECT_FALSE(frame.Distance);
        EXPECT_NEAR(frame.Cars[1].Place.X, 250, Place_Tolerance);
        EXPECT_FALSE(frame.Cars[1].Gap_Seconds);
    }
    // A ghost alone: its channels place it along its line.
    auto channels =
        std::make_shared<const TChannels>(Compute_Channels(pair.Reference.Track, pair.Reference.Race));
    const TReplay alone({pair.Reference.Track, pair.Reference.Race}, {}, channels);
    const TReplay_Frame frame = alone.At(10, TReplay_Mode::By_Time);
    ASSERT_EQ(frame.Cars.size(), 1u);
    EXPECT_NEAR(frame.Cars[0].Place.X, 300, Place_Tolerance);
    ASSERT_TRUE(frame.Distance);
    EXPECT_NEAR(*frame.Distance, 300, Place_Tolerance);
    EXPECT_NEAR(*alone.Time_At(150), 5, Millisecond);
}

// A lap compared: the stadium of 3 laps at 30 units/s, the other 0.3 s slower through a corner of
// each lap, on its own clock t(p). By place in lap 2 the other passes the reference's place p at
// t(p) on the race clock, which the delta's own At gives, the gap being its delta.
TEST(Replay, by_place_in_a_lap_is_the_deltas_view) {
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower");
    const TPair pair = Pair_Of(f, 2);
    const TReplay replay = Replay_Of(pair);
    const double lap = f.Reference.Laps[0].back(); // where lap 2 begins
    for (const double into_lap : {0.5, 7.0, 14.9, 21.0, 30.5}) {
        const double t = lap / 30 + into_lap, p = 30 * t; // the reference's true place
        SCOPED_TRACE(t);
        const TReplay_Frame frame = replay.At(t, TReplay_Mode::By_Place);
        ASSERT_TRUE(frame.Distance);
        EXPECT_NEAR(*frame.Distance, 30 * into_lap, 0.1);
        EXPECT_NEAR(frame.Cars[1].Race_Time, f.Other.Time(p), Millisecond);
        const TDelta_Sample at = pair.Delta->At(*frame.Distance);
        EXPECT_NEAR(frame.Cars[1].Place.X, at.Other_Place[0], 0.01);
        EXPECT_NEAR(frame.Cars[1].Place.Y, at.Other_Place[1], 0.01);
        ASSERT_TRUE(frame.Cars[1].Gap_Seconds);
        EXPECT_DOUBLE_EQ(*frame.Cars[1].Gap_Seconds, at.Delta);
        EXPECT_NEAR(*frame.Cars[1].Gap_Seconds, f.Other.Time(p) - f.Other.Time(lap) - into_lap, Millisecond);
        // By time the gap is measured at the other's own place p_o, which the reference passed
        // (p_o - lap) / 30 s into its lap.
        const TReplay_Frame by_time = replay.At(t, TReplay_Mode::By_Time);
        const double own = ghostgen::Run_Place_At(f.Other, t);
        ASSERT_TRUE(by_time.Cars[1].Gap_Units && by_time.Cars[1].Gap_Seconds);
        EXPECT_NEAR(*by_time.Cars[1].Gap_Units, p - own, 0.1);
        EXPECT_NEAR(*by_time.Cars[1].Gap_Seconds, t - f.Other.Time(lap) - (own - lap) / 30, Millisecond);
    }
    // Lap 1 is outside the compared lap.
    EXPECT_FALSE(replay.At(5, TReplay_Mode::By_Place).Distance);
}

// The reference's lap against another lap of the other, on the stadium of 3 laps at 30 units/s
// (the other 0.3 s slower through lap 1's first corner, then as fast): a place of the plot is
// that place of the reference's lap on the race clock; by place the other is where it passed it
// in its own lap; by time, while the reference is in its lap the other is in another of its own,
// outside what is compared, so that there is no gap to give.
struct TLap_Pair {
    const char* Name;
    int Lap, Other_Lap;
};

void PrintTo(const TLap_Pair& c, std::ostream* out) {
    *out << c.Name;
}

class Replay_Lap_Against_Lap : public testing::TestWithParam<TLap_Pair> {};

TEST_P(Replay_Lap_Against_Lap, each_car_is_in_its_own_lap) {
    const TLap_Pair& c = GetParam();
    const TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower");
    const TPair pair = Pair_Of(f, c.Lap, c.Other_Lap);
    const TReplay replay = Replay_Of(pair);
    const double lap = f.Reference.Laps[0].back();
    const double start = (c.Lap - 1) * lap, other_start = (c.Other_Lap - 1) * lap;
    for (const double d : {50.0, 500.0, 1300.0}) {
        SCOPED_TRACE(d);
        const std::optional<double> t = replay.Time_At(d);
        ASSERT_TRUE(t);
        EXPECT_NEAR(*t, f.Reference.Time(start + d), 0.01);
        const TReplay_Frame by_place = replay.At(*t, TReplay_Mode::By_Place);
        ASSERT_TRUE(by_place.Distance);
        EXPECT_NEAR(*by_place.Distance, d, 0.1);
        EXPECT_NEAR(by_place.Cars[1].Race_Time, f.Other.Time(other_start + d), 0.01);
        const std::array<double, 3> there = f.Other.Place(other_start + d);
        EXPECT_NEAR(by_place.Cars[1].Place.X, there[0], 0.1);
        EXPECT_NEAR(by_place.Cars[1].Place.Y, there[1], 0.1);
        const TReplay_Frame by_time = replay.At(*t, TReplay_Mode::By_Time);
        ASSERT_TRUE(by_time.Distance);
        EXPECT_FALSE(by_time.Cars[1].Gap_Units);
        EXPECT_FALSE(by_time.Cars[1].Gap_Seconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Laps, Replay_Lap_Against_Lap,
                         testing::Values(TLap_Pair{"lap_2_against_lap_3", 2, 3},
                                         TLap_Pair{"lap_3_against_lap_2", 3, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Replay, the_clock_reads_as_the_games) {
    struct TCase {
        double Seconds;
        const char* Text;
    };
    for (const TCase c :
         {TCase{0, "00' 00\" 00"}, TCase{0.004, "00' 00\" 00"}, TCase{-0.004, "00' 00\" 00"},
          TCase{62.35, "01' 02\" 35"}, TCase{-1.5, "-00' 01\" 50"}, TCase{599.999, "10' 00\" 00"}})
        EXPECT_EQ(Race_Clock_Text(c.Seconds), c.Text) << c.Seconds;
}

} // namespace
} // namespace trailscope
