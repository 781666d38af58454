#pragma once

// A plot of a value along a distance as data: its axes with round ticks, its curve in runs
// (certain and uncertain, one curve or several), vertical marks with labels, shaded bands
// plain or named. The SVG writer and the
// window draw the same description, each in its own units.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trailscope {

struct TPlot_Point {
    double X = 0, Y = 0;
    friend bool operator==(const TPlot_Point&, const TPlot_Point&) = default;
};

// A run of the curve drawn in one way: solid where it is known, dashed and grey where not.
struct TPlot_Run {
    std::vector<TPlot_Point> Points;
    bool Uncertain = false;
    std::size_t Series = 0; // which of several curves: the ghost's place among those drawn
};

struct TPlot_Mark {
    double X = 0;
    std::string Label; // UTF-8, may be empty
    bool Major = true; // a sector line; a mini-sector tick when false
};

struct TPlot_Band {
    double From = 0, To = 0;
};

// A stretch with a name over the whole height, as a corner of the line: T3 from its entry to its
// exit.
struct TPlot_Named_Band {
    double From = 0, To = 0;
    std::string Label;
};

struct TPlot_Axis {
    double Min = 0, Max = 1;
    std::vector<double> Ticks;
    std::string Label; // "distance (units)"
};

struct TPlot {
    TPlot_Axis X, Y;
    std::vector<TPlot_Run> Runs;
    std::vector<TPlot_Mark> Marks;
    std::vector<TPlot_Band> Bands;
    std::vector<TPlot_Named_Band> Named_Bands;
};

// Ticks at a round step (1, 2 or 5 times a power of ten) over [min, max], at most `most` of
// them and at least two where the range allows; 0 is among them when it lies in the range.
std::vector<double> Axis_Ticks(double min, double max, int most);

// The indices of [begin, end) that a plot can show of a curve: of each run of indices that
// column_of(i) puts in one column (an optional column; none leaves the index out and ends the
// run), the first, the lowest y_of(i), the highest and the last, in order, each given once to
// keep(i).
template <class Column_Of, class Y_Of, class Keep>
void Reduce_Columns(std::size_t begin, std::size_t end, const Column_Of& column_of, const Y_Of& y_of,
                    const Keep& keep) {
    std::size_t i = begin;
    while (i < end) {
        const std::optional<std::size_t> column = column_of(i);
        if (!column) {
            ++i;
            continue;
        }
        std::size_t stop = i, low = i, high = i;
        while (stop < end && column_of(stop) == column) {
            if (y_of(stop) < y_of(low))
                low = stop;
            if (y_of(stop) > y_of(high))
                high = stop;
            ++stop;
        }
        std::size_t picks[] = {i, low, high, stop - 1};
        std::sort(std::begin(picks), std::end(picks));
        for (std::size_t k = 0; k < 4; ++k)
            if (k == 0 || picks[k] != picks[k - 1])
                keep(picks[k]);
        i = stop;
    }
}

// The points of a curve that a plot of that many columns over [from, to] can show: in each
// column the first, the lowest, the highest and the last, in their order, so that no peak is
// lost however many points there are. Points outside the range are dropped.
std::vector<TPlot_Point> Reduce_To_Columns(std::span<const TPlot_Point> points, double from, double to,
                                           std::size_t columns);

} // namespace trailscope
