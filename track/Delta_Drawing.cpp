#include "Delta_Drawing.h"

#include "Ghost_Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trailscope {

double Slip_Scale(const TTime_Delta& delta) {
    std::vector<double> sizes;
    sizes.reserve(delta.Sample_Count());
    for (std::size_t i = 0; i < delta.Sample_Count(); ++i)
        if (const TDelta_Sample sample = delta.Sample(i);
            !sample.Uncertain && std::isfinite(sample.Smoothed_Slip))
            sizes.push_back(std::abs(sample.Smoothed_Slip));
    if (sizes.empty())
        return 0.01;
    const auto at = sizes.begin() + static_cast<std::ptrdiff_t>((sizes.size() - 1) * 95 / 100);
    std::nth_element(sizes.begin(), at, sizes.end());
    // The next round length at or above it: 1, 2, 5, 10 ... times a power of ten.
    const double most = std::max(*at, 0.001);
    double scale = Round_Length(most);
    while (scale < most)
        scale = Next_Round_Length(scale);
    return scale;
}

namespace {

std::string Slip_Scale_Text(double value) {
    const double size = std::abs(value);
    const int decimals =
        size > 0 ? std::clamp(static_cast<int>(std::ceil(-std::log10(size) - 1e-9)), 2, 12) : 2;
    char text[48];
    std::snprintf(text, sizeof text, "%+.*f", decimals, value);
    return text;
}

} // namespace

std::string Slip_Gains_Text(double scale) {
    return Slip_Scale_Text(-scale) + " gains";
}

std::string Slip_Loses_Text(double scale) {
    return "loses " + Slip_Scale_Text(scale);
}

TRgb Slip_Step_Colour(double slip, double scale) {
    if (!std::isfinite(slip) || !(scale > 0))
        return Slip_Rgb(0, 1);
    const double step = std::round(std::clamp(slip / scale, -1.0, 1.0) * Slip_Steps) / Slip_Steps;
    return Slip_Rgb(step, 1);
}

TDelta_Curve Delta_Curve(const TTime_Delta& delta) {
    TDelta_Curve curve;
    curve.Points.reserve(delta.Sample_Count());
    curve.Uncertain.reserve(delta.Sample_Count());
    for (std::size_t i = 0; i < delta.Sample_Count(); ++i) {
        const TDelta_Sample sample = delta.Sample(i);
        if (!std::isfinite(sample.Delta))
            continue;
        curve.Points.push_back({sample.Distance, sample.Delta});
        curve.Uncertain.push_back(sample.Uncertain ? 1 : 0);
    }
    return curve;
}

TPlot Delta_Plot(const TTime_Delta& delta, double from, double to, std::size_t columns) {
    return Delta_Plot(delta, Delta_Curve(delta), from, to, columns);
}

TPlot Delta_Plot(const TTime_Delta& delta, const TDelta_Curve& curve, double from, double to,
                 std::size_t columns) {
    TPlot plot;
    plot.X = {from, to, Axis_Ticks(from, to, 8), "distance (units)"};
    // The points in order of distance: only those within the range are visited, each run of one
    // kind reduced where it lies, without a copy.
    const auto x_below = [](const TPlot_Point& p, double x) { return p.X < x; };
    const auto begin = static_cast<std::size_t>(
        std::lower_bound(curve.Points.begin(), curve.Points.end(), from, x_below) - curve.Points.begin());
    const auto end =
        static_cast<std::size_t>(std::upper_bound(curve.Points.begin(), curve.Points.end(), to,
                                                  [](double x, const TPlot_Point& p) { return x < p.X; }) -
                                 curve.Points.begin());
    double low = 0, high = 0;
    for (std::size_t own = begin; own < end;) {
        const std::uint8_t uncertain = curve.Uncertain[own];
        std::size_t stop = own;
        while (stop < end && curve.Uncertain[stop] == uncertain)
            ++stop;
        // Runs share their meeting point, so that the curve stays whole.
        const std::size_t first = own == begin ? own : own - 1;
        std::vector<TPlot_Point> kept =
            Reduce_To_Columns(std::span(curve.Points).subspan(first, stop - first), from, to, columns);
        for (const TPlot_Point& p : kept) {
            low = std::min(low, p.Y);
            high = std::max(high, p.Y);
        }
        if (!kept.empty())
            plot.Runs.push_back({std::move(kept), uncertain != 0});
        own = stop;
    }
    // A little room above and below, and never a flat axis.
    const double room = std::max((high - low) * 0.08, 0.01);
    plot.Y = {low - room, high + room, Axis_Ticks(low - room, high + room, 6), "delta (s)"};
    for (const TDelta_Anchor& anchor : delta.Anchors)
        if (anchor.Distance >= from && anchor.Distance <= to)
            plot.Marks.push_back({anchor.Distance, Seconds_Delta_Text(anchor.Delta), true});
    for (const TMini_Sector& mini : delta.Mini_Sectors)
        if (mini.Index > 1 && mini.From >= from && mini.From <= to)
            plot.Marks.push_back({mini.From, {}, false});
    for (const TDistance_Range& range : delta.Uncertain)
        if (range.To >= from && range.From <= to)
            plot.Bands.push_back({std::max(range.From, from), std::min(range.To, to)});
    return plot;
}

} // namespace trailscope
