#include "Corner_Circuit.h"
#include "Ghost_Track.h"
#include "Prepared_Traces.h"
#include "Traces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace trailscope {
namespace {

using TGhost = test::TTrack_Ghost;

bool Near_Kink(const std::vector<double>& kinks, double lap, double p, double reach) {
    const double x = p - std::floor(p / lap) * lap;
    for (const double k : kinks)
        if (std::abs(x - k) < reach || std::abs(x - k - lap) < reach || std::abs(x - k + lap) < reach)
            return true;
    return false;
}

// Both cars drive one line: a place on the reference's line is the same place of the rival's. So
// the rival's trace at the reference's distance p is the rival's profile at p, not at the time
// the reference was there (which would put its later braking into T1 where the reference brakes).
TEST(Traces, each_ghost_is_traced_at_its_own_speed_at_each_place_of_the_reference_line) {
    for (const ghostgen::TCorner_Fixture& f : ghostgen::Corner_Fixtures()) {
        SCOPED_TRACE(f.Name);
        const TGhost reference = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference.Run));
        const TGhost rival = test::Track_Ghost(ghostgen::Closed_Run_Ghost(f.Rival.Run));
        const TTime_Delta delta = Compute_Delta(reference.Track, reference.Race, rival.Track, rival.Race);
        const TTraced_Ghost traced{rival.Track, &rival.Race, &delta};
        const auto made = Prepare_Traces(reference.Track, reference.Race, 0, std::span(&traced, 1));
        ASSERT_EQ(made->Traces.size(), 2u);
        ASSERT_EQ(made->Corners.Runs.size(), 2u);
        const ghostgen::TCorner_Drive* drives[] = {&f.Reference, &f.Rival};
        const double reach = 1.5 * 50 * (f.Reference.Run.Jitter_Seed != 0 ? 1.0 / 7 : f.Reference.Run.Step);
        for (std::size_t g = 0; g < 2; ++g) {
            const TTrace& trace = made->Traces[g];
            ASSERT_GT(trace.Size(), 100u);
            std::size_t checked = 0, faster_than_the_reference = 0;
            for (std::size_t i = 0; i < trace.Size(); ++i) {
                const double p = trace.Distance[i];
                if (Near_Kink(drives[g]->Kinks, f.Lap, p, reach) ||
                    Near_Kink(f.Reference.Kinks, f.Lap, p, reach))
                    continue;
                const double v = drives[g]->Speed(p);
                ASSERT_NEAR(trace.Value(TTrace_Channel::Speed, i), v, 0.005 * v) << "at " << p;
                faster_than_the_reference += v > f.Reference.Speed(p) * 1.01;
                ++checked;
            }
            EXPECT_GT(checked, trace.Size() / 3);
            // The rival's later braking and faster T3 show as places where it is the faster.
            EXPECT_EQ(faster_than_the_reference > 0, g == 1);
        }
    }
}

// A straight road climbing one unit in ten as it runs up and to the right, three laps of 300
// (along the ground), the other slower on it: the elevation of either at the reference's distance
// s is the height of the road there, 5 + 0.1 p with p = s / sqrt(1.01) on from the lap's start,
// whatever lap is compared.
TEST(Traces, the_elevation_is_each_ghosts_height_at_the_place) {
    const auto climb = [](double speed, const char* pilot) {
        ghostgen::TClosed_Run run{.Place =
                                      [](double p) {
                                          return std::array<double, 3>{0.6 * p, 0.8 * p, 5 + 0.1 * p};
                                      },
                                  .Time = [speed](double p) { return p / speed; },
                                  .Laps = {{100, 200, 300}, {400, 500, 600}, {700, 800, 900}}};
        run.Pilot = pilot;
        return test::Track_Ghost(ghostgen::Closed_Run_Ghost(run));
    };
    const TGhost reference = climb(30, "Ann"), other = climb(25, "Bob");
    for (const int lap : {0, 2}) {
        SCOPED_TRACE(lap == 0 ? "the race" : "lap 2");
        const TTime_Delta delta =
            Compute_Delta(reference.Track, reference.Race, other.Track, other.Race, {.Lap = lap});
        const TTraced_Ghost traced{other.Track, &other.Race, &delta};
        const auto made = Prepare_Traces(reference.Track, reference.Race, lap, std::span(&traced, 1));
        ASSERT_EQ(made->Traces.size(), 2u);
        const double start = lap == 0 ? 0 : 300;
        for (const TTrace& trace : made->Traces) {
            ASSERT_GT(trace.Size(), 50u);
            for (std::size_t i = 0; i < trace.Size(); ++i) {
                const double p = start + trace.Distance[i] / std::sqrt(1.01);
                ASSERT_NEAR(trace.Value(TTrace_Channel::Elevation, i), 5 + 0.1 * p, 1e-3)
                    << "at " << trace.Distance[i];
            }
        }
    }
}

TTrace Trace_Of(std::vector<double> distance, std::vector<float> speed) {
    TTrace trace;
    trace.Distance = std::move(distance);
    trace.Values[0] = speed;
    for (std::size_t c = 1; c < Trace_Channel_Count; ++c)
        trace.Values[c] = std::vector<float>(speed.size(), -1.0f);
    return trace;
}

TEST(Traces, a_plot_draws_each_trace_in_runs_broken_where_its_channel_is_absent) {
    const float gap = NAN;
    const TTrace traces[] = {Trace_Of({0, 10, 20, 30, 40}, {5, 6, gap, 8, 9}),
                             Trace_Of({0, 15, 30, 45}, {20, 21, 22, 23})};
    struct TCase {
        const char* name;
        double from, to;
        std::size_t columns;
        std::vector<std::pair<std::size_t, std::size_t>> runs; // series and number of points
        double low, high;                                      // of the values within the range
    } cases[] = {
        {"whole", 0, 45, 100, {{0, 2}, {0, 2}, {1, 4}}, 5, 23},
        // A point beyond each edge, so that the curve reaches the frame; its value does not stretch
        // the axis.
        {"inside", 12, 28, 100, {{0, 1}, {0, 1}, {1, 3}}, 21, 21},
        // One column: the first, lowest, highest and last of each run.
        {"one column", 0, 45, 1, {{0, 2}, {0, 2}, {1, 2}}, 5, 23},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TPlot plot = Trace_Plot(traces, TTrace_Channel::Speed, c.from, c.to, c.columns);
        ASSERT_EQ(plot.Runs.size(), c.runs.size());
        for (std::size_t r = 0; r < plot.Runs.size(); ++r) {
            EXPECT_EQ(plot.Runs[r].Series, c.runs[r].first);
            EXPECT_EQ(plot.Runs[r].Points.size(), c.runs[r].second);
        }
        EXPECT_LT(plot.Y.Min, c.low);
        EXPECT_GT(plot.Y.Max, c.high);
        EXPECT_GT(plot.Y.Min, c.low - 0.2 * (c.high - c.low) - 1);
        EXPECT_LT(plot.Y.Max, c.high + 0.2 * (c.high - c.low) + 1);
        EXPECT_EQ(plot.Y.Label, "speed (units/s)");
    }
}

TEST(Traces, an_acceleration_axis_holds_zero_and_elevation_does_not) {
    TTrace trace = Trace_Of({0, 10, 20}, {5, 6, 7});
    trace.Values[static_cast<std::size_t>(TTrace_Channel::Long_Accel)] = {-3, -2, -1};
    trace.Values[static_cast<std::size_t>(TTrace_Channel::Lat_Accel)] = {4, 5, 6};
    trace.Values[static_cast<std::size_t>(TTrace_Channel::Elevation)] = {100, 101, 102};
    const std::span traces(&trace, 1);
    const TPlot braking = Trace_Plot(traces, TTrace_Channel::Long_Accel, 0, 20, 50);
    EXPECT_GT(braking.Y.Max, 0);
    const TPlot turning = Trace_Plot(traces, TTrace_Channel::Lat_Accel, 0, 20, 50);
    EXPECT_LT(turning.Y.Min, 0);
    const TPlot elevation = Trace_Plot(traces, TTrace_Channel::Elevation, 0, 20, 50);
    EXPECT_GT(elevation.Y.Min, 90);
    EXPECT_EQ(elevation.Runs.at(0).Points.front().Y, 100);
}

// A record's rounding twice differentiated gives a spike of hundreds where the car brakes at a
// dozen: the axis keeps to the rest, but a braking that is part of the drive stays in the frame.
TEST(Traces, a_lone_spike_runs_off_the_axis_and_a_braking_does_not) {
    std::vector<double> distance;
    std::vector<float> quiet, spiked, braking;
    for (int i = 0; i < 400; ++i) {
        distance.push_back(i);
        quiet.push_back(static_cast<float>(3 + 3 * std::sin(i / 10.0)));
    }
    spiked = braking = quiet;
    spiked[200] = 600;
    for (int i = 100; i < 130; ++i)
        braking[static_cast<std::size_t>(i)] = -12;
    struct TCase {
        const char* name;
        std::vector<float> values;
        double lowest, highest; // that the axis must hold
        double most;            // that it must not reach
    } cases[] = {{"spike", spiked, 0, 6, 50}, {"braking", braking, -12, 6, 50}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTrace trace = Trace_Of(distance, c.values);
        trace.Values[static_cast<std::size_t>(TTrace_Channel::Long_Accel)] = c.values;
        const TPlot plot = Trace_Plot(std::span(&trace, 1), TTrace_Channel::Long_Accel, 0, 399, 400);
        EXPECT_LE(plot.Y.Min, c.lowest);
        EXPECT_GE(plot.Y.Max, c.highest);
        EXPECT_LT(plot.Y.Max, c.most);
        EXPECT_GT(plot.Y.Min, -c.most);
    }
}

TEST(Traces, the_corners_reaching_into_a_plot_are_its_named_bands) {
    const std::vector<TCorner> corners = {{.Number = 1, .Lap = 1, .Entry = 10, .Apex = 15, .Exit = 20},
                                          {.Number = 2, .Lap = 1, .Entry = 50, .Apex = 55, .Exit = 60},
                                          {.Number = 3, .Lap = 1, .Entry = 90, .Apex = 95, .Exit = 99}};
    TPlot plot;
    plot.X = {18, 55, {}, {}};
    Add_Corner_Bands(plot, corners);
    ASSERT_EQ(plot.Named_Bands.size(), 2u);
    EXPECT_EQ(plot.Named_Bands[0].Label, "T1");
    EXPECT_EQ(plot.Named_Bands[0].From, 10);
    EXPECT_EQ(plot.Named_Bands[1].Label, "T2");
    EXPECT_EQ(plot.Named_Bands[1].To, 60);
}

} // namespace
} // namespace trailscope
