#include "Plot.h"

#include "Drawing.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

std::vector<double> Axis_Ticks(double min, double max, int most) {
    std::vector<double> ticks;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max) || most < 2)
        return ticks;
    double step = Round_Length((max - min) / (most - 1));
    while (std::floor(max / step) - std::ceil(min / step) + 1 > most && std::isfinite(step))
        step = Next_Round_Length(step);
    if (!std::isfinite(step) || !(step > 0))
        return ticks;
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
    std::size_t i = 0;
    while (i < points.size()) {
        if (!(points[i].X >= from && points[i].X <= to)) {
            ++i;
            continue;
        }
        const auto column = [&](double x) {
            return std::min(columns - 1, static_cast<std::size_t>((x - from) / width));
        };
        const std::size_t c = column(points[i].X);
        std::size_t end = i, low = i, high = i;
        while (end < points.size() && points[end].X >= from && points[end].X <= to &&
               column(points[end].X) == c) {
            if (points[end].Y < points[low].Y)
                low = end;
            if (points[end].Y > points[high].Y)
                high = end;
            ++end;
        }
        std::size_t picks[] = {i, low, high, end - 1};
        std::sort(std::begin(picks), std::end(picks));
        for (std::size_t k = 0; k < 4; ++k)
            if (k == 0 || picks[k] != picks[k - 1])
                kept.push_back(points[picks[k]]);
        i = end;
    }
    return kept;
}

} // namespace trailscope
