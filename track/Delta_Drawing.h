#pragma once

// The time delta as pictures: the reference's line coloured by the slip rate, and the plot of
// the delta along the distance. One description for the SVG and the window.

#include "Delta.h"
#include "Delta_Text.h"
#include "Drawing.h"
#include "Plot.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trailscope {

// The half-width of the slip colour scale, in seconds per 100 units: a round number that most
// of the certain smoothed slip rates lie within (the 95th percentile of their sizes), so that a
// few spikes do not wash the rest out. Never 0.
double Slip_Scale(const TTime_Delta& delta);

// The legend's ends of that scale, "-0.005 gains" and "loses +0.005": as many decimals as the
// round scale has (at least two), so that the least scale, of a delta flat everywhere, does not
// read as a signed zero.
std::string Slip_Gains_Text(double scale);
std::string Slip_Loses_Text(double scale);

// The colour of a slip rate on that scale, in Slip_Steps steps a side so that a drawing needs few
// pens; uncertain places are Uncertain_Colour.
inline constexpr int Slip_Steps = 8;
TRgb Slip_Step_Colour(double slip, double scale);

// The plot of the delta over [from, to] of the distance for a picture that many columns wide:
// the curve in certain and uncertain runs, a mark at each line both ghosts have with the
// headers' split delta, a minor mark at each mini-sector's start, the uncertain bands, axes
// with round ticks (the delta's axis always holds 0).
TPlot Delta_Plot(const TTime_Delta& delta, double from, double to, std::size_t columns);

// The delta's curve read from its samples once: their distance and delta (a finite one), in order
// of distance, and which are uncertain. Making each sample costs more than drawing it, so a
// window that draws the plot again for each range it is zoomed or dragged to keeps the curve;
// the plot of a range then visits only the points within it.
struct TDelta_Curve {
    std::vector<TPlot_Point> Points;
    std::vector<std::uint8_t> Uncertain; // one a point, 1 where uncertain
    // The points where Uncertain changes, the first among them, and the summary of Points' deltas:
    // a plot of a few of a million points visits only the runs and blocks in its columns.
    std::vector<std::size_t> Run_Starts;
    TCurve_Summary<double> Summary;
};
TDelta_Curve Delta_Curve(const TTime_Delta& delta);
TPlot Delta_Plot(const TTime_Delta& delta, const TDelta_Curve& curve, double from, double to,
                 std::size_t columns);

} // namespace trailscope
