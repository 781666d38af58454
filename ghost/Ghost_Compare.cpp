/*
 * Pairs two ghosts' times into rows and prints them as a table. Compare_Ghosts collects the rows
 * and the ideal laps, and Comparison_Table turns them into text, taking each delta from
 * Shown_Delta by way of Shown_Delta_Text. Delta and Delta_Text work on the unrounded 1/65536 s
 * units instead. A time of 0 counts as absent throughout.
 */
#include "Ghost_Compare.h"

#include "Memory_Tools.h"

#include <algorithm>
#include <array>

namespace trailscope {

std::uint64_t Ideal_Lap(const TGhost_Times& times) {
    std::uint64_t ideal = 0;
    for (std::size_t sector = 0; sector < 4; ++sector) {
        // Here 0 means that no time has been found yet, so times of 30, 28 and 0 give 28. A sector
        // without a time in any lap adds nothing to the sum.
        std::uint32_t best = 0;
        for (const auto& lap : times.Sectors)
            if (lap[sector] != 0 && (best == 0 || lap[sector] < best))
                best = lap[sector];
        ideal += best;
    }
    return ideal;
}

TGhost_Comparison Compare_Ghosts(const TGhost_Times& reference, const TGhost_Times& other) {
    TGhost_Comparison c;
    if (reference.Total_Race != 0 || other.Total_Race != 0)
        c.Rows.push_back({"Total race", reference.Total_Race, other.Total_Race});
    for (int lap = 1; lap <= 3; ++lap) {
        const auto& a = reference.Sectors[lap - 1];
        const auto& b = other.Sectors[lap - 1];
        // Sectors are gathered first because the lap's row, which goes before them, also depends
        // on whether there are any.
        std::vector<TCompare_Row> sectors;
        for (int sector = 1; sector <= 4; ++sector)
            if (a[sector - 1] != 0 || b[sector - 1] != 0)
                sectors.push_back(
                    {"  Sector " + std::to_string(sector), a[sector - 1], b[sector - 1], lap, sector});
        if (reference.Laps[lap - 1] != 0 || other.Laps[lap - 1] != 0 || !sectors.empty())
            c.Rows.push_back(
                {"Lap " + std::to_string(lap), reference.Laps[lap - 1], other.Laps[lap - 1], lap});
        c.Rows.insert(c.Rows.end(), sectors.begin(), sectors.end());
    }
    c.Ideal_Lap = {Sector_Ideal_Lap_Label, Ideal_Lap(reference), Ideal_Lap(other)};
    return c;
}

std::optional<std::int64_t> Delta(const TCompare_Row& row) {
    if (row.Reference == 0 || row.Other == 0)
        return std::nullopt;
    // Converted to signed before subtracting, since an unsigned difference would wrap when the
    // other ghost is faster.
    return static_cast<std::int64_t>(row.Other) - static_cast<std::int64_t>(row.Reference);
}

// Times shown as 0.99 and 1.01 give 2 hundredths, even where their exact difference rounds to 1.
std::optional<std::int64_t> Shown_Delta(const TCompare_Row& row) {
    if (row.Reference == 0 || row.Other == 0)
        return std::nullopt;
    return static_cast<std::int64_t>(Shown_Hundredths(row.Other)) -
           static_cast<std::int64_t>(Shown_Hundredths(row.Reference));
}

namespace {

// Negates in unsigned arithmetic, because the smallest int64 has no positive counterpart and -n
// would overflow.
std::uint64_t Magnitude(std::int64_t n) {
    return n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}

} // namespace

std::string Hundredths_Text(std::int64_t hundredths) {
    const std::uint64_t magnitude = Magnitude(hundredths);
    // The remainder is padded to two digits: 7 gives "+0.07", not "+0.7".
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2)
        fraction.insert(0, "0");
    // A zero has no side: "+0.00" would claim a loss the times do not show.
    const char* sign = hundredths < 0 ? "-" : hundredths > 0 ? "+" : "";
    return sign + std::to_string(magnitude / 100) + "." + fraction;
}

std::string Delta_Text(std::int64_t units) {
    // Adding 32768, half of 65536, before the shift rounds to the nearest hundredth: 328 units
    // give 1 and 327 give 0. The sign is put back afterwards, so -328 mirrors 328.
    const auto hundredths = static_cast<std::int64_t>((Magnitude(units) * 100 + 32768) >> 16);
    return Hundredths_Text(units < 0 ? -hundredths : hundredths);
}

std::string Shown_Delta_Text(const TCompare_Row& row) {
    const auto delta = Shown_Delta(row);
    return delta ? Hundredths_Text(*delta) : std::string();
}

std::string Comparison_Table(const TGhost_Comparison& comparison, bool full_time) {
    std::vector<std::array<std::string, 4>> cells = {{"", "Reference", "Other", "Delta"}};
    std::vector<TCompare_Row> rows = comparison.Rows;
    // The ideal lap must be the last row, because the dashed rule is drawn above whichever row
    // comes last.
    rows.push_back(comparison.Ideal_Lap);
    for (const TCompare_Row& row : rows)
        cells.push_back({row.Label, Long_Time_To_String(row.Reference, full_time),
                         Long_Time_To_String(row.Other, full_time), Shown_Delta_Text(row)});
    std::array<std::size_t, 4> width{};
    for (const auto& line : cells)
        for (std::size_t i = 0; i < 4; ++i)
            width[i] = std::max(width[i], line[i].size());
    std::string table;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        // The 6 covers the two-space gaps after the first three columns.
        if (r + 1 == cells.size())
            table += std::string(width[0] + width[1] + width[2] + width[3] + 6, '-') + "\n";
        std::string line;
        for (std::size_t i = 0; i < 3; ++i)
            line += cells[r][i] + std::string(width[i] - cells[r][i].size() + 2, ' ');
        line += std::string(width[3] - cells[r][3].size(), ' ') + cells[r][3]; // deltas right-aligned
        // A row without a delta would otherwise end in padding.
        line.erase(line.find_last_not_of(' ') + 1);
        table += line + "\n";
    }
    return table;
}

} // namespace trailscope
