/*
 * Tests how two ghosts' times are compared and shown. Times are whole numbers in units of 1/65536
 * s, and a time of 0 means that there is none. The first two tests cover the text of a delta, from
 * a raw difference and from two times as they are shown. The others cover the ideal lap and the
 * rows Compare_Ghosts makes: which ones appear, in what order and under which lap.
 */
#include "Ghost_Compare.h"

#include <gtest/gtest.h>

#include <tuple>

namespace trailscope {
namespace {

// What rounds to zero has no sign: "-0.00" or "+0.00" would claim a side the delta does not have.
TEST(Compare, delta_text_has_a_sign_and_hundredths) {
    // The limit for a sign is half a hundredth, 327.68 units: 327 still gives "0.00" and 328 gives
    // "+0.01". 8192 units are exactly 0.125 s, which rounds to 0.13.
    struct {
        std::int64_t units;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {24248, "+0.37"},
        {-68813, "-1.05"},
        {327, "0.00"},
        {328, "+0.01"},
        {-328, "-0.01"},
        {65536 * 61, "+61.00"},
        {32768, "+0.50"},
        {-4294967295LL, "-65536.00"},
        {8192, "+0.13"},
        {-8192, "-0.13"},
        {24576, "+0.38"}, // exact halves: away from zero
        {-24576, "-0.38"},
        {40960, "+0.63"},
        {-57344, "-0.88"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Delta_Text(c.units), c.text) << c.units;
    for (const std::int64_t zero : {-327, -1, 1})
        EXPECT_EQ(Delta_Text(zero), "0.00") << zero;
}

// What a reader gets by subtracting the two times shown: 22.11 against 22.39 is +0.28, though
// the raw values differ by 0.2898 s.
TEST(Compare, the_delta_shown_is_the_difference_of_the_times_shown) {
    // One second in raw units, so 22 * s + 6889 is 22 + 6889 / 65536 = 22.1051 s.
    constexpr std::uint64_t s = 65536;
    struct {
        std::uint64_t reference, other;
        const char* delta;
    } cases[] = {
        {22 * s + 6889, 22 * s + 25853, "+0.28"}, // 22.1051 | 22.3949: raw +0.29
        {56 * s + 4922, 56 * s + 7530, "+0.03"},  // 56.0751 | 56.1149: raw +0.04
        {22 * s + 25853, 22 * s + 6889, "-0.28"}, // the other way round
        {10 * s + 3310, 10 * s + 3250, "0.00"},   // both shown 10.05: no sign, though raw -0.0009
        {59 * s + 65535, 60 * s + 300, "0.00"},   // 60.00 | 60.00 across the carry into the seconds
        {2 * s, 1 * s + 32768, "-0.50"},
    };
    for (const auto& c : cases) {
        const TCompare_Row row{"Lap 1", c.reference, c.other, 1};
        EXPECT_EQ(Shown_Delta_Text(row), c.delta) << c.reference << " " << c.other;
        TGhost_Comparison comparison;
        comparison.Rows = {row};
        const std::string table = Comparison_Table(comparison, false);
        // The two spaces before and the line break after pin the delta to the end of its row, so
        // "0.00" cannot be found inside a signed "+0.00". The table must agree with
        // Shown_Delta_Text.
        EXPECT_NE(table.find("  " + std::string(c.delta) + "\n"), std::string::npos) << table;
    }
    EXPECT_EQ(Shown_Delta_Text({"Lap 1", 0, 5 * s, 1}), "") << "a time of 0 is absent";
}

TEST(Compare, ideal_lap_takes_the_best_of_each_sector_and_skips_zeros) {
    TGhost_Times t;
    // One inner list per lap. The first sector has 300, 200 and 0: the best is 200, as the 0 is a
    // missing time and not a fast one.
    t.Sectors = {{{300, 0, 500, 0}, {200, 900, 0, 0}, {0, 800, 700, 40}}};
    EXPECT_EQ(Ideal_Lap(t), 200u + 800u + 500u + 40u);
    EXPECT_EQ(Ideal_Lap(TGhost_Times{}), 0u);
    TGhost_Times big;
    // Four sectors of the largest 32-bit value: their sum needs 64 bits.
    for (auto& lap : big.Sectors)
        lap = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(Ideal_Lap(big), 4 * 0xFFFFFFFFull) << "no wrap";
}

TEST(Compare, rows_for_what_either_ghost_has) {
    TGhost_Times a, b;
    // Only a has a total and a lap 1, only b has a lap 2, and neither has anything for lap 3,
    // which therefore gets no row.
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
    // Row 3 is sector 2 of lap 1, the second ghost's 6 minus the first one's 5.
    EXPECT_EQ(Delta(c.Rows[3]), 1);
}

// Lap 1 and lap 3 have sector times but no lap time: their sectors still sit under them.
TEST(Compare, every_sector_row_stands_under_its_own_lap) {
    TGhost_Times a, b;
    a.Laps = {0, 20, 0};
    // Lap 3 has a single sector, the third, in both ghosts; that is enough to bring in a "Lap 3"
    // row above it.
    a.Sectors = {{{5, 6, 7, 0}, {8, 0, 0, 0}, {0, 0, 9, 0}}};
    b.Sectors[2] = {0, 0, 10, 0};
    std::vector<std::tuple<std::string, int, int>> rows;
    for (const auto& row : Compare_Ghosts(a, b).Rows)
        rows.emplace_back(row.Label, row.Lap, row.Sector);
    // Laps and sectors count from 1 here, and sector 0 marks the row of the lap itself.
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
