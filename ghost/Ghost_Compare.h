#pragma once

// Two ghosts' times side by side with their deltas and ideal laps, for the command line's compare
// and the window.

#include "Ghost_Layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trailscope {

// One line of a comparison; a time of 0 is absent.
struct TCompare_Row {
    std::string Label; // "Total race", "Lap 2", "  Sector 3"
    std::uint64_t Reference = 0;
    std::uint64_t Other = 0;
    int Lap = 0;    // 1 to 3 on a lap's row and its sectors' rows, else 0
    int Sector = 0; // 1 to 4 on a sector's row, else 0
};

// The total race time, each lap and each sector that either ghost has, then the ideal laps.
// A lap with a sector to show has its row, even without times of its own, so that every
// sector row stands under its own lap.
struct TGhost_Comparison {
    std::vector<TCompare_Row> Rows;
    TCompare_Row Ideal_Lap;
};

// The ideal lap's name where it is shown: the delta makes another, of mini-sectors.
inline constexpr const char* Sector_Ideal_Lap_Label = "Ideal lap (best sectors)";

// The sum of the best time of each sector number over the three laps; a 0 is no time.
std::uint64_t Ideal_Lap(const TGhost_Times& times);

TGhost_Comparison Compare_Ghosts(const TGhost_Times& reference, const TGhost_Times& other);

// other - reference in 1/65536 s, or nothing when either time is absent.
std::optional<std::int64_t> Delta(const TCompare_Row& row);

// other - reference as the two times are shown (each rounded to hundredths first), in
// hundredths, so that a reader who subtracts the shown times gets the shown delta.
std::optional<std::int64_t> Shown_Delta(const TCompare_Row& row);

// Hundredths of a second with their sign: +0.37, -1.05, and 0.00 without one.
std::string Hundredths_Text(std::int64_t hundredths);

// A delta in seconds as Hundredths_Text shows it, rounded half away from zero.
std::string Delta_Text(std::int64_t units);

// The row's delta as shown beside its times (Shown_Delta); empty when either is absent.
std::string Shown_Delta_Text(const TCompare_Row& row);

// The comparison as a table for people, a line per row, "\n" after each.
std::string Comparison_Table(const TGhost_Comparison& comparison, bool full_time);

} // namespace trailscope
