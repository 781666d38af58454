#pragma once

// The speed and the other channels of several ghosts along the reference's line, as plots that
// share the delta plot's distance axis. Each ghost's trace is made once: the reference's at its
// own records, another's at the delta's places, with what that ghost did at the moment it passed
// each. A plot of any range then visits only the points within it, a few a pixel column, as the
// delta's plot does. No Qt.

#include "Channels.h"
#include "Corners.h"
#include "Delta.h"
#include "Plot.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace trailscope {

enum class TTrace_Channel { Speed, Long_Accel, Lat_Accel, Elevation };
inline constexpr std::size_t Trace_Channel_Count = 4;

// "speed (units/s)", for the plot's caption.
std::string Trace_Label(TTrace_Channel channel);

// One ghost's channels at places along the reference's line, in order of distance; NaN where a
// channel is absent, which breaks the curve there.
struct TTrace {
    std::vector<double> Distance;
    std::array<std::vector<float>, Trace_Channel_Count> Values;
    // Of each channel's values once they are all there (Summarize), for plots of many points.
    std::array<TCurve_Summary<float>, Trace_Channel_Count> Summaries;
    std::size_t Size() const { return Distance.size(); }
    double Value(TTrace_Channel channel, std::size_t i) const {
        return static_cast<double>(Values[static_cast<std::size_t>(channel)][i]);
    }
};

// Makes the trace's summaries, after its last point.
void Summarize(TTrace& trace);

// The reference's own: a point a record of its lap or race.
TTrace Reference_Trace(const TChannels& reference);
// Another's on the reference's line: at each of the delta's places s, what it did at the time it
// passed s (delta.At(s).Other_Time on the clock of its channels, which are over the delta's lap
// of it).
TTrace Other_Trace(const TChannels& other, const TTime_Delta& delta);

// A channel of a trace at a distance: linear between the points around it, NaN where either is
// absent or the distance lies beyond the trace.
double Trace_Value_At(const TTrace& trace, TTrace_Channel channel, double distance);

// The plot of one channel of these traces over [from, to] for a picture that many columns wide:
// each trace's curve in runs between its absent places, each run's Series the trace's place in
// the list; the value's axis round, holding 0 for an acceleration (braking below it, speeding up
// above), and spanning the values in sight but for a lone spike far beyond the spread of the rest.
TPlot Trace_Plot(std::span<const TTrace> traces, TTrace_Channel channel, double from, double to,
                 std::size_t columns);

// The corners that reach into the plot's distance range as its named bands, "T3".
void Add_Corner_Bands(TPlot& plot, std::span<const TCorner> corners);

} // namespace trailscope
