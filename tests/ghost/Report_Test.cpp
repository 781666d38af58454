/*
 * Checks the text that Build_Timing_Report makes from a summary, down to its indentation and CRLF
 * line ends. The summaries are filled by hand from All_Times, so neither ghost images nor time
 * formatting take part. One case has every time set; the other blanks some of them to show which
 * lines may disappear.
 */
#include "Timing_Report.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

TGhost_Summary All_Times() {
    TGhost_Summary s;
    s.Pilot_Name = "Ann";
    s.Used_Car = "Velox";
    s.Car_Parameters = "Accelerate : 7 , Brakes : 6 , Grip : 8 , Handling : 5 , Speed : 9";
    // This text and the next must not turn up in the report, which prints only the total race time
    // of the three totals.
    s.Total_Ghost_Time = "ignored";
    s.Time_Before_Race = "ignored";
    s.Total_Race_Time = "03' 06\" 56";
    for (std::size_t lap = 0; lap < 3; ++lap) {
        s.Lap_Times[lap] = "01' 0" + std::to_string(lap) + "\" 00";
        // Sector and lap are both written into the time, so a swapped index shows: T2S3 has to
        // read 00' 12" 01.
        for (std::size_t sector = 0; sector < 4; ++sector)
            s.Sector_Times[lap][sector] = "00' 1" + std::to_string(sector) + "\" 0" + std::to_string(lap);
    }
    return s;
}

// Three heading lines and five for each of the three laps make the eighteen.
TEST(Timing_Report, all_sectors_give_eighteen_lines) {
    EXPECT_EQ(Build_Timing_Report(All_Times()),
              "Ann , Velox\r\n"
              "Accelerate : 7 , Brakes : 6 , Grip : 8 , Handling : 5 , Speed : 9\r\n"
              "Total : 03' 06\" 56\r\n"
              "  Tour1 : 01' 00\" 00\r\n"
              "    T1S1 : 00' 10\" 00\r\n"
              "    T1S2 : 00' 11\" 00\r\n"
              "    T1S3 : 00' 12\" 00\r\n"
              "    T1S4 : 00' 13\" 00\r\n"
              "  Tour2 : 01' 01\" 00\r\n"
              "    T2S1 : 00' 10\" 01\r\n"
              "    T2S2 : 00' 11\" 01\r\n"
              "    T2S3 : 00' 12\" 01\r\n"
              "    T2S4 : 00' 13\" 01\r\n"
              "  Tour3 : 01' 02\" 00\r\n"
              "    T3S1 : 00' 10\" 02\r\n"
              "    T3S2 : 00' 11\" 02\r\n"
              "    T3S3 : 00' 12\" 02\r\n"
              "    T3S4 : 00' 13\" 02\r\n");
}

TEST(Timing_Report, empty_sectors_2_to_4_are_left_out_and_laps_always_stay) {
    TGhost_Summary s = All_Times();
    s.Pilot_Name = "";
    s.Lap_Times[0] = "";
    s.Sector_Times[0][0] = "";
    // Sector 4 has to keep its own number, T1S4, when the line before it is dropped. The empty lap
    // time and first sector above still print their labels with nothing behind them.
    s.Sector_Times[0][2] = ""; // lap 1 keeps sectors 2 and 4
    for (std::size_t lap = 1; lap < 3; ++lap)
        for (std::size_t sector = 1; sector < 4; ++sector)
            s.Sector_Times[lap][sector] = "";
    EXPECT_EQ(Build_Timing_Report(s), " , Velox\r\n"
                                      "Accelerate : 7 , Brakes : 6 , Grip : 8 , Handling : 5 , Speed : 9\r\n"
                                      "Total : 03' 06\" 56\r\n"
                                      "  Tour1 : \r\n"
                                      "    T1S1 : \r\n"
                                      "    T1S2 : 00' 11\" 00\r\n"
                                      "    T1S4 : 00' 13\" 00\r\n"
                                      "  Tour2 : 01' 01\" 00\r\n"
                                      "    T2S1 : 00' 10\" 01\r\n"
                                      "  Tour3 : 01' 02\" 00\r\n"
                                      "    T3S1 : 00' 10\" 02\r\n");
}

} // namespace
} // namespace trailscope
