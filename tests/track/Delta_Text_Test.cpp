/*
 * Checks the wording of time differences: a loss with its place, what is being compared, and the
 * label of a plot's tick. Each test walks a table of inputs and exact expected strings, so a
 * change of wording, sign or rounding shows up as a failing row. The tests share no state.
 */
#include "Delta_Text.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

TEST(Delta_Text, a_loss_names_its_lap_sectors_and_places_and_rounds_as_every_delta_shown) {
    const struct {
        // One row for each shape of the range: within a sector, across sectors of a lap, across
        // laps. Places round to whole units, 310.4 to 310 and 419.6 to 420.
        TDelta_Loss loss;
        const char* text;
    } texts[] = {
        {{.Lap = 2,
          .Sector = 1,
          .To_Lap = 2,
          .To_Sector = 1,
          .Lap_From = 310.4,
          .Lap_To = 419.6,
          .Loss = 0.2149},
         "Lap 2, S1, 310\u2013420: +0.21 s"},
        {{.Lap = 1, .Sector = 1, .To_Lap = 1, .To_Sector = 2, .Lap_From = 29, .Lap_To = 1154, .Loss = 0.3},
         "Lap 1, S1\u2013S2, 29\u20131154: +0.30 s"},
        {{.Lap = 1,
          .Sector = 3,
          .To_Lap = 2,
          .To_Sector = 1,
          .Lap_From = 3100,
          .Lap_To = 3400,
          .Loss = 0.125},
         "Lap 1, S3 to lap 2 S1, 3100\u20133400: +0.13 s"}, // a tie away from 0
    };
    for (const auto& t : texts)
        EXPECT_EQ(Loss_Text(t.loss), t.text);
}

TEST(Delta_Text, what_is_compared_in_each_wording) {
    // Left at its defaults, with no lap set, a delta reads as the whole race.
    TTime_Delta race, laps;
    laps.Reference_Lap = 2;
    laps.Other_Lap = 3;
    const struct {
        const TTime_Delta& delta;
        TCompared_Wording wording;
        const char* text;
    } rows[] = {
        {race, TCompared_Wording::Brief, "the whole race"},
        {race, TCompared_Wording::Full, "the whole race, start line to finish"},
        {race, TCompared_Wording::Title, "Whole race"},
        {laps, TCompared_Wording::Brief, "lap 2 against lap 3"},
        {laps, TCompared_Wording::Full, "lap 2 of the reference against lap 3 of the other"},
        {laps, TCompared_Wording::Title, "Lap 2 against lap 3"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Compared_Text(row.delta, row.wording), row.text);
}

// A plot's ticks read apart however close: as many decimals as the step needs, at least the
// comparison's two, and 0 unsigned.
TEST(Delta_Text, a_ticks_digits_follow_its_step) {
    // A step of 0.005 needs three decimals, so -0.01 reads "-0.010"; a step of 1 still gets two.
    // 1e-17 rounds to zero at three decimals and so loses its sign.
    const struct {
        double Tick, Step;
        const char* Text;
    } cases[] = {
        {0.2, 0.1, "+0.20"},         {-0.3, 0.1, "-0.30"},         {0, 0.1, "0.00"},
        {0.005, 0.005, "+0.005"},    {-0.01, 0.005, "-0.010"},     {1e-17, 0.005, "0.000"},
        {0.0002, 0.0002, "+0.0002"}, {-0.0004, 0.0002, "-0.0004"}, {2, 1, "+2.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Delta_Tick_Text(c.Tick, c.Step), c.Text) << c.Tick << " every " << c.Step;
}

} // namespace
} // namespace trailscope
