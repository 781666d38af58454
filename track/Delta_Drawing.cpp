/*
 * Turns a time delta into a colour scale for its slip rates, the legend texts of that scale, and a
 * plot of the delta over a distance range. Slip_Scale derives one number from the samples, and the
 * legend texts and Slip_Step_Colour take it as an argument, so they agree only when given the same
 * one. For the plot, Delta_Curve gathers the finite samples with their run starts and summary, and
 * Delta_Plot reduces the stretch in range to the picture's columns.
 */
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
    // Integer division rounds the index down, so it stays inside the list: 100 sizes give 99 * 95
    // / 100 = 94, a single size gives 0.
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
    // A size of 0.005 has -log10 of about 2.3, so 3 decimals. The 1e-9 keeps rounding error at an
    // exact power of ten from adding a decimal.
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
    // Written as !(scale > 0) so that a NaN scale also takes the middle colour.
    if (!std::isfinite(slip) || !(scale > 0))
        return Slip_Rgb(0, 1);
    // With a scale of 0.005, a slip of 0.003 is 0.6 * 8 = 4.8, rounded to 5, so 0.625.
    const double step = std::round(std::clamp(slip / scale, -1.0, 1.0) * Slip_Steps) / Slip_Steps;
    return Slip_Rgb(step, 1);
}

TDelta_Curve Delta_Curve(const TTime_Delta& delta) {
    TDelta_Curve curve;
    curve.Points.reserve(delta.Sample_Count());
    curve.Uncertain.reserve(delta.Sample_Count());
    for (std::size_t i = 0; i < delta.Sample_Count(); ++i) {
        const TDelta_Sample sample = delta.Sample(i);
        // From here on a point's index may differ from its sample's, as skipped samples leave no
        // gap.
        if (!std::isfinite(sample.Delta))
            continue;
        curve.Points.push_back({sample.Distance, sample.Delta});
        curve.Uncertain.push_back(sample.Uncertain ? 1 : 0);
        // Flags 0 0 1 1 0 give run starts 0, 2, 4. The size test comes first, since size() - 2
        // would wrap for a single point.
        if (curve.Uncertain.size() == 1 ||
            curve.Uncertain.back() != curve.Uncertain[curve.Uncertain.size() - 2])
            curve.Run_Starts.push_back(curve.Uncertain.size() - 1);
    }
    curve.Summary =
        TCurve_Summary<double>(curve.Points.size(), [&](std::size_t i) { return curve.Points[i].Y; });
    return curve;
}

TPlot Delta_Plot(const TTime_Delta& delta, double from, double to, std::size_t columns) {
    return Delta_Plot(delta, Delta_Curve(delta), from, to, columns);
}

// The curve must come from the same delta: the runs are drawn from the curve, the marks and bands
// from the delta.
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
    const double width = (to - from) / static_cast<double>(std::max<std::size_t>(columns, 1));
    const auto column = [&](std::size_t i) {
        // A point exactly at the range's end would fall one past the last column, so it is held to
        // that one.
        return std::min(columns - 1, static_cast<std::size_t>((curve.Points[i].X - from) / width));
    };
    const auto delta_at = [&](std::size_t i) { return curve.Points[i].Y; };
    // The runs of one kind that reach into [begin, end).
    auto run = std::upper_bound(curve.Run_Starts.begin(), curve.Run_Starts.end(), begin);
    // With run starts 0, 4, 9 and points [2, 7), the passes own [2, 4) and [4, 7), the second
    // drawn from point 3.
    for (std::size_t own = begin; own < end && columns > 0 && to > from; ++run) {
        const std::size_t stop = run == curve.Run_Starts.end() ? end : std::min(end, *run);
        // Runs share their meeting point, so that the curve stays whole.
        const std::size_t first = own == begin ? own : own - 1;
        // The kind is read at own, because first may be the previous run's last point.
        TPlot_Run kept{{}, curve.Uncertain[own] != 0};
        Reduce_Sorted_Columns(
            curve.Summary, curve.Points.size(), first, stop, column, delta_at,
            [&](std::size_t k) {
                kept.Points.push_back(curve.Points[k]);
                low = std::min(low, curve.Points[k].Y);
                high = std::max(high, curve.Points[k].Y);
            },
            [] {});
        if (!kept.Points.empty())
            plot.Runs.push_back(std::move(kept));
        own = stop;
    }
    // A little room above and below, and never a flat axis.
    const double room = std::max((high - low) * 0.08, 0.01);
    // A delta of 0 throughout gets an axis from -0.01 to 0.01.
    plot.Y = {low - room, high + room, Axis_Ticks(low - room, high + room, 6), "delta (s)"};
    for (const TDelta_Anchor& anchor : delta.Anchors)
        if (anchor.Distance >= from && anchor.Distance <= to)
            plot.Marks.push_back({anchor.Distance, Seconds_Delta_Text(Line_Delta(anchor)), true});
    for (const TMini_Sector& mini : delta.Mini_Sectors)
        if (mini.Index > 1 && mini.From >= from && mini.From <= to)
            plot.Marks.push_back({mini.From, {}, false});
    // Bands are clipped to the plot: 80 to 120 in a plot from 100 to 200 becomes 100 to 120.
    for (const TDistance_Range& range : delta.Uncertain)
        if (range.To >= from && range.From <= to)
            plot.Bands.push_back({std::max(range.From, from), std::min(range.To, to)});
    return plot;
}

} // namespace trailscope
