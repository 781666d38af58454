#include "Ghost_Compare.h"

#include <gtest/gtest.h>

#include <tuple>

namespace trailscope {
namespace {

TEST(Compare, delta_text_has_a_sign_and_hundredths) {
    struct {
        std::int64_t units;
        const char* text;
    } cases[] = {
        {0, "+0.00"},           {24248, "+0.37"}, {-68813, "-1.05"},
        {327, "+0.00"},         {328, "+0.01"},   {-328, "-0.01"},
        {65536 * 61, "+61.00"}, {32768, "+0.50"}, {-4294967295LL, "-65536.00"},
        {8192, "+0.13"},        {-8192, "-0.13"}, {24576, "+0.38"}, // exact halves: away from zero
        {-24576, "-0.38"},      {40960, "+0.63"}, {-57344, "-0.88"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Delta_Text(c.units), c.text) << c.units;
}

TEST(Compare, ideal_lap_takes_the_best_of_each_sector_and_skips_zeros) {
    TGhost_Times t;
    t.Sectors = {{{300, 0, 500, 0}, {200, 900, 0, 0}, {0, 800, 700, 40}}};
    EXPECT_EQ(Ideal_Lap(t), 200u + 800u + 500u + 40u);
    EXPECT_EQ(Ideal_Lap(TGhost_Times{}), 0u);
    TGhost_Times big;
    for (auto& lap : big.Sectors)
        lap = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(Ideal_Lap(big), 4 * 0xFFFFFFFFull) << "no wrap";
}

TEST(Compare, rows_for_what_either_ghost_has) {
    TGhost_Times a, b;
    a.Total_Race = 100;
    a.Laps = {10, 0, 0};
    a.Sectors[0] = {5, 5, 0, 0};
    b.Laps = {0, 20, 0};
    b.Sectors[0] = {0, 6, 0, 0};
    b.Sectors[1] = {0, 0, 0, 7};
    const TGhost_Comparison c = Compare_Ghosts(a, b);
    std::vector<std::string> labels;
    for (const auto& row : c.Rows)
        labels.push_back(row.Label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Total race", "Lap 1", "  Sector 1", "  Sector 2", "Lap 2",
                                                "  Sector 4"}));
    EXPECT_FALSE(Delta(c.Rows[0])) << "a time of 0 is absent";
    EXPECT_EQ(Delta(c.Rows[3]), 1);
}

// Lap 1 and lap 3 have sector times but no lap time: their sectors still sit under them.
TEST(Compare, every_sector_row_stands_under_its_own_lap) {
    TGhost_Times a, b;
    a.Laps = {0, 20, 0};
    a.Sectors = {{{5, 6, 7, 0}, {8, 0, 0, 0}, {0, 0, 9, 0}}};
    b.Sectors[2] = {0, 0, 10, 0};
    std::vector<std::tuple<std::string, int, int>> rows;
    for (const auto& row : Compare_Ghosts(a, b).Rows)
        rows.emplace_back(row.Label, row.Lap, row.Sector);
    EXPECT_EQ(rows, (std::vector<std::tuple<std::string, int, int>>{{"Lap 1", 1, 0},
                                                                    {"  Sector 1", 1, 1},
                                                                    {"  Sector 2", 1, 2},
                                                                    {"  Sector 3", 1, 3},
                                                                    {"Lap 2", 2, 0},
                                                                    {"  Sector 1", 2, 1},
                                                                    {"Lap 3", 3, 0},
                                                                    {"  Sector 3", 3, 3}}));
}

} // namespace
} // namespace trailscope
