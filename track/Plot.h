#pragma once

// A plot of a value along a distance as data: its axes with round ticks, its curve in runs
// (certain and uncertain, one curve or several), vertical marks with labels, shaded bands
// plain or named. The SVG writer and the
// window draw the same description, each in its own units.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

namespace plot_detail {

// The points of one column kept: its first, lowest, highest and last, each once and in order.
template <class Keep>
void Keep_Column(std::size_t first, std::size_t low, std::size_t high, std::size_t last, const Keep& keep) {
    std::size_t picks[] = {first, low, high, last};
    std::sort(std::begin(picks), std::end(picks));
    for (std::size_t k = 0; k < 4; ++k)
        if (k == 0 || picks[k] != picks[k - 1])
            keep(picks[k]);
}

} // namespace plot_detail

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
        plot_detail::Keep_Column(i, low, high, stop - 1, keep);
        i = stop;
    }
}

// A curve's lowest and highest points over blocks of 16 points in a row, of 256, of 4,096 and so
// on, each block's the first of them, with their values. A plot of a million points on a
// thousand columns then visits a few blocks a column, not every point, and reads each block's
// extremes from the block rather than from afar in the curve. A block with an absent value (NaN)
// in it has no extremes: a plot walks into it. Value: the curve's own type, so that comparing the
// values kept compares the curve's.
template <class Value> class TCurve_Summary {
  public:
    static constexpr std::size_t Fan = 16;
    static constexpr std::uint32_t Absent = UINT32_MAX;
    struct TBlock {
        std::uint32_t Low = Absent, High = Absent;
        Value Low_Value{}, High_Value{};
    };

    TCurve_Summary() = default;
    template <class Y_Of> TCurve_Summary(std::size_t size, const Y_Of& y_of) : size_(size) {
        if (size >= Absent)
            return;
        // Of each whole block only: the points after the last are visited one by one.
        std::vector<TBlock> level(size / Fan);
        for (std::size_t b = 0; b < level.size(); ++b) {
            std::size_t low = b * Fan, high = low;
            bool absent = false;
            for (std::size_t i = b * Fan; i < (b + 1) * Fan; ++i) {
                const Value y = y_of(i);
                absent = absent || std::isnan(y);
                if (y < y_of(low))
                    low = i;
                if (y > y_of(high))
                    high = i;
            }
            if (!absent)
                level[b] = {static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high), y_of(low),
                            y_of(high)};
        }
        while (!level.empty()) {
            std::vector<TBlock> above(level.size() / Fan);
            for (std::size_t b = 0; b < above.size(); ++b) {
                TBlock block = level[b * Fan];
                for (std::size_t k = b * Fan + 1; block.Low != Absent && k < (b + 1) * Fan; ++k) {
                    const TBlock& part = level[k];
                    if (part.Low == Absent) {
                        block = {};
                        break;
                    }
                    if (part.Low_Value < block.Low_Value)
                        block.Low = part.Low, block.Low_Value = part.Low_Value;
                    if (part.High_Value > block.High_Value)
                        block.High = part.High, block.High_Value = part.High_Value;
                }
                above[b] = block;
            }
            levels_.push_back(std::move(level));
            level = std::move(above);
        }
    }

    // Whether it summarizes a curve of that many points.
    bool Summarizes(std::size_t size) const { return size == size_ && size < Absent; }
    std::size_t Levels() const { return levels_.size(); }
    // A block of Fan^(level + 1) points, from index * Fan^(level + 1).
    const TBlock& Block(std::size_t level, std::size_t index) const { return levels_[level][index]; }
    std::size_t Blocks(std::size_t level) const { return levels_[level].size(); }

  private:
    std::size_t size_ = 0;
    std::vector<std::vector<TBlock>> levels_;
};

// As Reduce_Columns, the same indices kept, for a curve whose column_of(i) never falls as i
// grows, with its summary (one that does not summarize it is not used): a stretch of points in
// one column is taken a block at a time. An absent y_of(i) (NaN) is left out and ends a run:
// end_run() follows the run's last point kept.
template <class Value, class Column_Of, class Y_Of, class Keep, class End_Run>
void Reduce_Sorted_Columns(const TCurve_Summary<Value>& summary, std::size_t size, std::size_t begin,
                           std::size_t end, const Column_Of& column_of, const Y_Of& y_of, const Keep& keep,
                           const End_Run& end_run) {
    using TSummary = TCurve_Summary<Value>;
    const std::size_t levels = summary.Summarizes(size) ? summary.Levels() : 0;
    bool open = false; // a column is being gathered
    std::size_t first = 0, low = 0, high = 0, last = 0;
    double low_value = 0, high_value = 0;
    const auto close = [&] {
        if (open)
            plot_detail::Keep_Column(first, low, high, last, keep);
        open = false;
    };
    // Where the column of the point at i ends: looked for first where the last column's length
    // puts it, then by leaps from there and halving, so that a column of thousands of points
    // costs a few reads of its x, near one another.
    std::size_t column_end = begin, guess = 0;
    const auto find_column_end = [&](std::size_t i) {
        const std::size_t column = column_of(i);
        const auto in_column = [&](std::size_t j) { return column_of(j) == column; };
        std::size_t inside = i, outside = end; // inside is in the column, outside is not or is end
        const std::size_t probe = guess > 0 && i + guess < end ? i + guess : i;
        if (probe == i || in_column(probe)) {
            inside = probe;
            for (std::size_t step = 1; inside + step < end; step *= 2) {
                if (!in_column(inside + step)) {
                    outside = inside + step;
                    break;
                }
                inside += step;
            }
        } else {
            outside = probe;
            for (std::size_t step = 1; outside - i > step; step *= 2) {
                if (in_column(outside - step)) {
                    inside = outside - step;
                    break;
                }
                outside -= step;
            }
        }
        while (outside - inside > 1) {
            const std::size_t middle = inside + (outside - inside) / 2;
            (in_column(middle) ? inside : outside) = middle;
        }
        guess = outside - i;
        return outside;
    };
    bool in_run = false;
    std::size_t i = begin;
    while (i < end) {
        if (i >= column_end) {
            close();
            column_end = find_column_end(i);
        }
        // The largest whole block from i within the column and without an absent value.
        std::size_t length = 1;
        const typename TSummary::TBlock* block = nullptr;
        for (std::size_t level = 0, span = TSummary::Fan; level < levels; ++level, span *= TSummary::Fan) {
            if (i % span != 0 || i + span > column_end || i / span >= summary.Blocks(level))
                break;
            const typename TSummary::TBlock& candidate = summary.Block(level, i / span);
            if (candidate.Low == TSummary::Absent)
                break;
            length = span;
            block = &candidate;
        }
        const double y = block ? 0 : static_cast<double>(y_of(i));
        if (!block && std::isnan(y)) {
            close();
            if (in_run)
                end_run();
            in_run = false;
            ++i;
            continue;
        }
        in_run = true;
        const std::size_t block_low = block ? block->Low : i, block_high = block ? block->High : i;
        const double block_low_value = block ? static_cast<double>(block->Low_Value) : y;
        const double block_high_value = block ? static_cast<double>(block->High_Value) : y;
        if (!open) {
            open = true;
            first = i;
            // A block's extremes are the first of their value in it, so i where i is one.
            low = block_low;
            high = block_high;
            low_value = block_low_value;
            high_value = block_high_value;
        } else {
            if (block_low_value < low_value)
                low = block_low, low_value = block_low_value;
            if (block_high_value > high_value)
                high = block_high, high_value = block_high_value;
        }
        last = i + length - 1;
        i += length;
    }
    close();
    if (in_run)
        end_run();
}

// The points of a curve that a plot of that many columns over [from, to] can show: in each
// column the first, the lowest, the highest and the last, in their order, so that no peak is
// lost however many points there are. Points outside the range are dropped.
std::vector<TPlot_Point> Reduce_To_Columns(std::span<const TPlot_Point> points, double from, double to,
                                           std::size_t columns);

} // namespace trailscope
