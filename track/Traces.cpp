#include "Traces.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace trailscope {

std::string Trace_Label(TTrace_Channel channel) {
    switch (channel) {
    case TTrace_Channel::Speed:
        return "speed (units/s)";
    case TTrace_Channel::Long_Accel:
        return "longitudinal acceleration (units/s²)";
    case TTrace_Channel::Lat_Accel:
        return "lateral acceleration (units/s²)";
    case TTrace_Channel::Elevation:
        return "elevation z (units)";
    }
    return {};
}

namespace {

void Add(TTrace& trace, double distance, const TChannel_Sample& sample) {
    trace.Distance.push_back(distance);
    const double values[Trace_Channel_Count] = {sample.Speed, sample.Long_Accel, sample.Lat_Accel, sample.Z};
    for (std::size_t c = 0; c < Trace_Channel_Count; ++c)
        trace.Values[c].push_back(static_cast<float>(values[c]));
}

void Reserve(TTrace& trace, std::size_t count) {
    trace.Distance.reserve(count);
    for (auto& values : trace.Values)
        values.reserve(count);
}

} // namespace

void Summarize(TTrace& trace) {
    for (std::size_t c = 0; c < Trace_Channel_Count; ++c)
        trace.Summaries[c] = TCurve_Summary<float>(
            trace.Size(), [&values = trace.Values[c]](std::size_t i) { return values[i]; });
}

TTrace Reference_Trace(const TChannels& reference) {
    TTrace trace;
    Reserve(trace, reference.Size());
    for (std::size_t i = 0; i < reference.Size(); ++i) {
        const TChannel_Sample sample = reference.Sample(i);
        Add(trace, sample.Distance, sample);
    }
    Summarize(trace);
    return trace;
}

TTrace Other_Trace(const TChannels& other, const TTime_Delta& delta) {
    TTrace trace;
    Reserve(trace, delta.Sample_Count());
    for (std::size_t i = 0; i < delta.Sample_Count(); ++i) {
        const TDelta_Sample at = delta.Sample(i);
        if (std::isfinite(at.Other_Time))
            Add(trace, at.Distance, other.At_Time(at.Other_Time));
    }
    Summarize(trace);
    return trace;
}

double Trace_Value_At(const TTrace& trace, TTrace_Channel channel, double distance) {
    const auto after = std::lower_bound(trace.Distance.begin(), trace.Distance.end(), distance);
    if (after == trace.Distance.end())
        return NAN;
    const auto i = static_cast<std::size_t>(after - trace.Distance.begin());
    if (*after == distance)
        return trace.Value(channel, i);
    if (i == 0)
        return NAN;
    const double a = trace.Distance[i - 1], b = trace.Distance[i];
    const double u = b > a ? (distance - a) / (b - a) : 0;
    return trace.Value(channel, i - 1) + (trace.Value(channel, i) - trace.Value(channel, i - 1)) * u;
}

namespace {

// The points of [begin, end) that the columns can show, as Reduce_To_Columns keeps them, in runs
// broken where the value is absent.
void Reduce_Trace(const TTrace& trace, TTrace_Channel channel, std::size_t begin, std::size_t end,
                  double from, double to, std::size_t columns, std::size_t series, TPlot& plot) {
    const double width = (to - from) / static_cast<double>(columns);
    // A point beside the range goes in the column at its edge.
    const auto column = [&](std::size_t i) {
        return std::min(columns - 1,
                        static_cast<std::size_t>(std::max(0.0, (trace.Distance[i] - from) / width)));
    };
    const auto value = [&](std::size_t i) { return trace.Value(channel, i); };
    TPlot_Run run{{}, false, series};
    Reduce_Sorted_Columns(
        trace.Summaries[static_cast<std::size_t>(channel)], trace.Size(), begin, end, column, value,
        [&](std::size_t k) {
            run.Points.push_back({trace.Distance[k], value(k)});
        },
        [&] {
            plot.Runs.push_back(std::exchange(run, TPlot_Run{{}, false, series}));
        });
}

} // namespace

TPlot Trace_Plot(std::span<const TTrace> traces, TTrace_Channel channel, double from, double to,
                 std::size_t columns) {
    TPlot plot;
    plot.X = {from, to, Axis_Ticks(from, to, 8), "distance (units)"};
    if (!(to > from) || columns == 0)
        return plot;
    for (std::size_t series = 0; series < traces.size(); ++series) {
        const TTrace& trace = traces[series];
        // One point either side of the range too, so that the curve runs to the plot's edges: the
        // columns at the ends take it in as their first or last.
        auto begin = static_cast<std::size_t>(
            std::lower_bound(trace.Distance.begin(), trace.Distance.end(), from) - trace.Distance.begin());
        auto end = static_cast<std::size_t>(
            std::upper_bound(trace.Distance.begin(), trace.Distance.end(), to) - trace.Distance.begin());
        begin = begin > 0 ? begin - 1 : 0;
        end = std::min(end + 1, trace.Size());
        Reduce_Trace(trace, channel, begin, end, from, to, columns, series, plot);
    }
    // The axis spans the values in sight, but a lone spike (a record's rounding twice
    // differentiated) beyond the others' spread by more than that spread is left to run off the
    // frame rather than flatten the rest.
    std::vector<double> values;
    for (const TPlot_Run& run : plot.Runs)
        for (const TPlot_Point& p : run.Points)
            if (p.X >= from && p.X <= to)
                values.push_back(p.Y);
    double low = 0, high = 0;
    if (!values.empty()) {
        // A value's place in the sorted values, without sorting them all: a redraw of nine traces
        // has tens of thousands.
        const auto at = [&](double fraction) {
            const auto nth = values.begin() +
                             static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
            std::nth_element(values.begin(), nth, values.end());
            return *nth;
        };
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        const double lowest = *least, highest = *most;
        const double usual_low = at(0.02), usual_high = at(0.98);
        const double spread = usual_high - usual_low;
        low = std::max(lowest, usual_low - spread);
        high = std::min(highest, usual_high + spread);
    }
    const bool acceleration = channel == TTrace_Channel::Long_Accel || channel == TTrace_Channel::Lat_Accel;
    if (acceleration) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    // A little room above and below, and never a flat axis.
    const double room = std::max((high - low) * 0.08, 0.5);
    plot.Y = {low - room, high + room, Axis_Ticks(low - room, high + room, 5), Trace_Label(channel)};
    return plot;
}

void Add_Corner_Bands(TPlot& plot, std::span<const TCorner> corners) {
    for (const TCorner& corner : corners)
        if (corner.Exit >= plot.X.Min && corner.Entry <= plot.X.Max)
            plot.Named_Bands.push_back({corner.Entry, corner.Exit, "T" + std::to_string(corner.Number)});
}

} // namespace trailscope
