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

} // namespace
} // namespace trailscope
