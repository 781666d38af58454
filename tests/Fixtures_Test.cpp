#include "Ghost_Builder.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

// The committed ghosts are what the generator makes; a change to either shows here.
TEST(Fixtures, committed_ghosts_come_from_the_generator) {
    struct {
        std::filesystem::path file;
        ghostgen::TGhost_Plan plan;
    } cases[] = {
        {test::Data_Dir() / "LAP7.SEQ", ghostgen::Lap7_Ghost()},
        {test::Data_Dir() / "LAP7.GHT", ghostgen::Lap7_Ghost()},
        {test::Data_Dir() / "RIVAL.SEQ", ghostgen::Lap7_Rival()},
        {test::Data_Dir() / "ODD.SEQ", ghostgen::Odd_Ghost()},
        {test::Data_Dir() / "CUT.SEQ", ghostgen::Cut_Ghost()},
        {std::filesystem::path(TRAILSCOPE_SAMPLES) / "Demo_Loop.SEQ", ghostgen::Demo_Ghost()},
        {std::filesystem::path(TRAILSCOPE_SAMPLES) / "Demo_Rival.SEQ", ghostgen::Demo_Rival()},
    };
    for (auto& c : cases) {
        c.plan.Ght = c.file.extension() == ".GHT";
        const auto bytes = ghostgen::Build_Ghost(c.plan);
        EXPECT_EQ(test::Read_Whole(c.file), std::string(bytes.begin(), bytes.end())) << c.file;
    }
}

// Beyond 1.31 million records at 20 a second the 16.16 clock would pass 65536 s and wrap: the
// times rise to the end, and the header holds them, for the ghost and its slower rival alike.
TEST(Fixtures, large_ghosts_keep_their_times_within_the_clock) {
    for (const std::size_t records : {std::size_t(1000), std::size_t(2'000'000)}) {
        for (const ghostgen::TGhost_Plan& plan :
             {ghostgen::Large_Ghost(records), ghostgen::Large_Rival(records)}) {
            ASSERT_EQ(plan.Records.size(), records);
            std::size_t falls = 0;
            for (std::size_t i = 1; i < records; ++i)
                falls += plan.Records[i].Time <= plan.Records[i - 1].Time;
            EXPECT_EQ(falls, 0u) << records << " " << plan.Pilot;
            EXPECT_GE(plan.Total_Ghost, plan.Records.back().Time) << records << " " << plan.Pilot;
            EXPECT_GT(plan.Before_Race + plan.Total_Race, plan.Before_Race) << records << " " << plan.Pilot;
            EXPECT_LT(plan.Before_Race + plan.Total_Race, plan.Records.back().Time)
                << records << " " << plan.Pilot;
        }
    }
    // Records closer than a tick would share their times: refused before any is made.
    EXPECT_THROW(ghostgen::Large_Ghost(4'000'000'000), std::length_error);
}

} // namespace
} // namespace trailscope
