/*
 * Chooses axis ticks and thins curves for plotting. Axis_Ticks widens a round step until the ticks
 * fit; Reduce_To_Columns maps points to columns and leaves the choice within each to
 * Reduce_Columns.
 */
#include "Plot.h"

#include "Drawing.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

std::vector<double> Axis_Ticks(double min, double max, int most) {
    std::vector<double> ticks;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max) || most < 2)
        return ticks;
    // For 0 to 100 with most 5, 25 rounds down to 20, which gives six ticks, so the loop moves on
    // to 50 and three.
    double step = Round_Length((max - min) / (most - 1));
    while (std::floor(max / step) - std::ceil(min / step) + 1 > most && std::isfinite(step))
        step = Next_Round_Length(step);
    if (!std::isfinite(step) || !(step > 0))
        return ticks;
    // Multiplying k avoids summed rounding errors; the small tolerance keeps a tick at max.
    for (double k = std::ceil(min / step); k * step <= max + step * 1e-9; ++k)
        ticks.push_back(k == 0 ? 0.0 : k * step); // never -0
    return ticks;
}

std::vector<TPlot_Point> Reduce_To_Columns(std::span<const TPlot_Point> points, double from, double to,
                                           std::size_t columns) {
    std::vector<TPlot_Point> kept;
    if (!(to > from) || columns == 0)
        return kept;
    const double width = (to - from) / static_cast<double>(columns);
    Reduce_Columns(
        0, points.size(),
        [&](std::size_t i) -> std::optional<std::size_t> {
            if (!(points[i].X >= from && points[i].X <= to))
                return std::nullopt;
            // A point exactly at to would land one past the last column.
            return std::min(columns - 1, static_cast<std::size_t>((points[i].X - from) / width));
        },
        [&](std::size_t i) { return points[i].Y; }, [&](std::size_t i) { kept.push_back(points[i]); });
    return kept;
}

} // namespace trailscope
