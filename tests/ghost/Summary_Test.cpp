/*
 * Checks the step from a race to the texts shown for it: times, names, car parameters and the
 * default base name for layers. Plans become images, Read_Race reads them and Build_Ghost_Summary
 * formats the result, with a flag that adds the raw tick count to a time. Times count 65536 ticks
 * to the second.
 */
#include "Ghost_Summary.h"
#include "Test_Support.h"
#include "Timing_Report.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

using ghostgen::TGhost_Plan;
using test::Image_Of;

TEST(Summary, fills_every_text_in_the_chosen_form) {
    TGhost_Plan plan = ghostgen::Lap7_Ghost();
    // Gives lap 2 a fourth sector of one second, while lap 1's stays zero and has to show as an
    // empty text. The total race time still reads 18 seconds, as it is not summed again from the
    // sectors.
    plan.Sectors[1][3] = 65536;
    const auto image = Image_Of(plan);
    const TGhost_Summary s =
        Build_Ghost_Summary(Read_Race(image, TGhost_Kind::Seq), false, "/races/LAP7.SEQ");
    EXPECT_EQ(s.Pilot_Name, "Ann");
    EXPECT_EQ(s.Used_Car, "Velox");
    EXPECT_EQ(s.Car_Parameters, "Accelerate : 7 , Brakes : 6 , Grip : 8 , Handling : 5 , Speed : 9");
    EXPECT_EQ(s.Total_Race_Time, "00' 18\" 00");
    EXPECT_EQ(s.Time_Before_Race, "00' 01\" 50");
    EXPECT_EQ(s.Total_Ghost_Time, "00' 20\" 50");
    EXPECT_EQ(s.Lap_Times[2], "00' 06\" 00");
    EXPECT_EQ(s.Sector_Times[0][0], "00' 02\" 00");
    EXPECT_EQ(s.Sector_Times[0][3], "");
    EXPECT_EQ(s.Sector_Times[1][3], "00' 01\" 00");
    EXPECT_EQ(s.Base_Layer_Name, "LAP7_Ann");

    const TGhost_Summary full =
        Build_Ghost_Summary(Read_Race(image, TGhost_Kind::Seq), true, "/races/LAP7.SEQ");
    // 98304 / 65536 = 1.5 seconds, followed by the ticks themselves. A zero fourth sector stays
    // empty in this form too, without a "(0)".
    EXPECT_EQ(full.Time_Before_Race, "00' 01\" 50   (98304)");
    EXPECT_EQ(full.Sector_Times[0][3], "");
    EXPECT_EQ(full.Pilot_Name, s.Pilot_Name);
}

TEST(Summary, ght_ghost_gives_the_same_summary_as_its_seq_bytes) {
    TGhost_Plan plan = ghostgen::Demo_Ghost();
    const auto seq = Image_Of(plan);
    plan.Ght = true;
    const auto ght = Image_Of(plan);
    for (const bool full : {false, true}) {
        // Both paths have the stem "r", so the base names can be equal although the extensions
        // differ.
        const TGhost_Summary a = Build_Ghost_Summary(Read_Race(seq, TGhost_Kind::Seq), full, "r.seq");
        const TGhost_Summary b = Build_Ghost_Summary(Read_Race(ght, TGhost_Kind::Ght), full, "r.ght");
        EXPECT_EQ(Build_Timing_Report(a), Build_Timing_Report(b));
        // The timing report leaves out these three texts, so they are compared on their own.
        EXPECT_EQ(a.Total_Ghost_Time, b.Total_Ghost_Time);
        EXPECT_EQ(a.Time_Before_Race, b.Time_Before_Race);
        EXPECT_EQ(a.Base_Layer_Name, b.Base_Layer_Name);
    }
}

TEST(Summary, names_are_read_as_windows_1252) {
    TGhost_Plan plan;
    // Byte E9 is U+00E9 in Windows-1252, and byte 80 is the euro sign, U+20AC, which a plain
    // Latin-1 reading would miss. The base name has to use the converted pilot name, not the
    // stored bytes.
    plan.Pilot = "Ren\xE9";
    plan.Car = "\x80uro";
    const TGhost_Summary s = Build_Ghost_Summary(Read_Race(Image_Of(plan), TGhost_Kind::Seq), false, "a.SEQ");
    EXPECT_EQ(s.Pilot_Name, "Ren\u00E9");
    EXPECT_EQ(s.Used_Car, "\u20ACuro");
    EXPECT_EQ(s.Base_Layer_Name, "a_Ren\u00E9");
}

TEST(Summary, default_layer_base_name) {
    // The name is the file's stem, an underscore and the pilot. Only the last extension goes, so
    // "race.final.ght" keeps "race.final". In the pilot's part slashes, backslashes and the tab
    // each become an underscore while dots stay: "../x/y" gives ".._x_y".
    struct {
        const char *path, *pilot, *name;
    } cases[] = {
        {"/r/race.final.ght", "Ann", "race.final_Ann"},
        {"/r/LAP7.SEQ", "Ann", "LAP7_Ann"},
        {"LAP7.SEQ", "", "LAP7_"},
        {"/r/a_file_name_of_forty_characters_long.SEQ", "Ann", "a_file_name_of_forty_characters_long_Ann"},
        {"/r/my race.SEQ", "Ann", "my race_Ann"},
        // a pilot name cannot move the export into another folder
        {"/r/LAP7.SEQ", "../x/y", "LAP7_.._x_y"},
        {"/r/LAP7.SEQ", "a\\b\tc", "LAP7_a_b_c"},
#ifdef _WIN32
        {"C:\\Users\\Ann\\Ghosts\\LAP7.SEQ", "Ann", "LAP7_Ann"},
        {"D:LAP7.SEQ", "Ann", "LAP7_Ann"},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(Default_Layer_Base_Name(c.path, c.pilot), c.name) << c.path << " " << c.pilot;
}

} // namespace
} // namespace trailscope
