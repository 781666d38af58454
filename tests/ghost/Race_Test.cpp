/*
 * Checks the table of section times that a race derives from its header: 0, the time before the
 * race, the running sum after each counted sector, and 0x7FFFFFFF as the closing entry. Images are
 * built from plans and read through Read_Race.
 */
#include "Ghost_Race.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

using ghostgen::TGhost_Plan;
using test::Image_Of;

TEST(Section_Table, three_sector_laps) {
    // From 98304 each of the nine sectors adds 131072, which ends at 1277952.
    EXPECT_EQ(Read_Race(Image_Of(ghostgen::Lap7_Ghost()), TGhost_Kind::Seq).Section_Times(),
              (TTime_Dword_Array{0, 98304, 229376, 360448, 491520, 622592, 753664, 884736, 1015808, 1146880,
                                 1277952, 2147483647}));
}

TEST(Section_Table, fourth_sectors_count_only_when_not_zero) {
    TGhost_Plan plan;
    plan.Before_Race = 10;
    plan.Sectors = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}};
    EXPECT_EQ(Read_Race(Image_Of(plan), TGhost_Kind::Seq).Section_Times(),
              (TTime_Dword_Array{0, 10, 11, 13, 16, 20, 25, 31, 38, 46, 55, 65, 76, 88, 0x7FFFFFFF}));
    // Lap 1's zero fourth sector gets no entry, so lap 2 starts at index 4 and lap 3 at index 8
    // instead of 9. Lap 3's zero second sector does keep its entry, which is why 51 stands twice.
    plan.Sectors = {{{1, 2, 3, 0}, {5, 6, 7, 8}, {9, 0, 11, 0}}};
    const TTime_Dword_Array only_lap_2 = Read_Race(Image_Of(plan), TGhost_Kind::Seq).Section_Times();
    EXPECT_EQ(only_lap_2, (TTime_Dword_Array{0, 10, 11, 13, 16, 21, 27, 34, 42, 51, 51, 62, 0x7FFFFFFF}));
    EXPECT_EQ(only_lap_2[4], 16u) << "the start of lap 2";
    EXPECT_EQ(only_lap_2[8], 42u) << "the start of lap 3";
}

TEST(Section_Table, sums_wrap_and_laps_and_totals_play_no_part) {
    TGhost_Plan plan;
    plan.Before_Race = 0xFFFFFFF0u;
    plan.Sectors = {{{0x20, 0, 0, 0}, {}, {}}};
    plan.Laps = {1, 2, 3};
    plan.Total_Race = 99;
    plan.Total_Ghost = 98;
    const TTime_Dword_Array table = Read_Race(Image_Of(plan), TGhost_Kind::Seq).Section_Times();
    // The size is asserted first because the lines below index up to 10. The sum wraps at 32 bits:
    // 0xFFFFFFF0 + 0x20 = 0x10.
    ASSERT_EQ(table.size(), 12u);
    EXPECT_EQ(table[1], 0xFFFFFFF0u);
    EXPECT_EQ(table[2], 0x10u);
    EXPECT_EQ(table[10], 0x10u);
}

TEST(Section_Table, ght_reads_28_bytes_further_and_empty_images_give_zeros) {
    TGhost_Plan plan = ghostgen::Demo_Ghost();
    const TTime_Dword_Array seq = Read_Race(Image_Of(plan), TGhost_Kind::Seq).Section_Times();
    plan.Ght = true;
    EXPECT_EQ(Read_Race(Image_Of(plan), TGhost_Kind::Ght).Section_Times(), seq);
    EXPECT_EQ(Read_Race({}, TGhost_Kind::Seq).Section_Times(),
              (TTime_Dword_Array{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7FFFFFFF}));
}

} // namespace
} // namespace trailscope
