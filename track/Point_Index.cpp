/*
 * Builds a grid over a track's points and finds the nearest one to a place by walking the cells in
 * square rings around it. The constructor sizes the cells from the track's bounds and sorts record
 * indices by cell into one flat array, with starts_ marking where each cell begins. Find reads
 * both arrays and takes the coordinates from the track itself, so the track must outlive the index
 * and keep its points unchanged.
 */
#include "Point_Index.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

namespace {

constexpr std::size_t Check_Every = std::size_t(1) << 20;

// Compares the stored coordinates exactly, and only with the record just before: a place the car
// comes back to later is indexed again. The first record never counts as a repeat.
bool Same_Place(const TTrack& track, std::size_t i) {
    return i > 0 && track.Points[i].Stored_X == track.Points[i - 1].Stored_X &&
           track.Points[i].Stored_Y == track.Points[i - 1].Stored_Y;
}

} // namespace

TPoint_Index::TPoint_Index(const TTrack& track, const std::function<void()>& check) : track_(track) {
    const std::size_t n = track.Points.size();
    std::size_t places = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (check && i % Check_Every == 0)
            check();
        places += Same_Place(track, i) ? 0 : 1;
    }
    // Without points, points_ stays empty, which Find tests before it touches the grid.
    if (places == 0)
        return;
    // For 10000 places in a box of 1000 by 1000, a cell is sqrt(1000000 / 10000 * 4) = 20 wide and
    // the grid has 51 columns and 51 rows. The small floors keep cell_ above zero for a track with
    // no extent, as it is divided by below.
    const double width = track.Max_X - track.Min_X, height = track.Max_Y - track.Min_Y;
    // About four places a cell, at most 1024 cells a side; a line of points at one place is one cell.
    cell_ = std::max(
        {std::sqrt(std::max(width * height, 1e-12) / double(places) * 4), width / 1024, height / 1024, 1e-9});
    min_x_ = track.Min_X, min_y_ = track.Min_Y;
    columns_ = static_cast<std::size_t>(width / cell_) + 1;
    rows_ = static_cast<std::size_t>(height / cell_) + 1;
    // Two passes, counting then filling, rather than a cell number kept for every point.
    starts_.assign(columns_ * rows_ + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (check && i % Check_Every == 0)
            check();
        if (!Same_Place(track, i))
            ++starts_[Cell_Of(track.Points[i]) + 1];
    }
    // Each count was stored one cell further on, so the running sum turns counts into starts: 0,
    // 2, 0, 3 becomes 0, 2, 2, 5, where cell 1 is empty and cell 2 holds entries 2 to 4.
    for (std::size_t c = 1; c < starts_.size(); ++c)
        starts_[c] += starts_[c - 1];
    points_.resize(places);
    // The next free entry of each cell, in a copy because starts_ must keep the beginnings. Both
    // passes must skip the same points, or entries would run into the next cell.
    std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (check && i % Check_Every == 0)
            check();
        if (!Same_Place(track, i))
            points_[filled[Cell_Of(track.Points[i])]++] = static_cast<std::uint32_t>(i);
    }
}

std::size_t TPoint_Index::Cell_Of(const TTrack_Point& point) const {
    // Should rounding put a point past the last column or row, it is held in the last one, so that
    // the cell number stays inside starts_.
    const auto column = std::min(columns_ - 1, static_cast<std::size_t>((point.X() - min_x_) / cell_));
    const auto row = std::min(rows_ - 1, static_cast<std::size_t>((point.Y() - min_y_) / cell_));
    return row * columns_ + column;
}

std::optional<std::size_t> TPoint_Index::Find(double x, double y, double max_distance,
                                              const std::function<bool(std::size_t)>& accept) const {
    if (points_.empty())
        return std::nullopt;
    // Clamped before the cast, so that a place far away still fits the integer; -1 and count stand
    // for the cells just outside the grid.
    const auto to_cell = [&](double v, double min, std::size_t count) {
        return static_cast<long long>(std::clamp(std::floor((v - min) / cell_), -1.0, double(count)));
    };
    const long long column = to_cell(x, min_x_, columns_), row = to_cell(y, min_y_, rows_);
    std::optional<std::size_t> best;
    double best_distance = max_distance * max_distance;
    const auto visit = [&](long long c, long long r) {
        if (c < 0 || r < 0 || c >= static_cast<long long>(columns_) || r >= static_cast<long long>(rows_))
            return;
        const std::size_t cell = static_cast<std::size_t>(r) * columns_ + static_cast<std::size_t>(c);
        for (std::uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
            const TTrack_Point& p = track_.Points[points_[k]];
            const double d = (p.X() - x) * (p.X() - x) + (p.Y() - y) * (p.Y() - y);
            // The limit itself still counts as within reach. At equal distance the lower index
            // wins whatever the order of the cells, and accept is asked last, only about a point
            // that would replace the best so far.
            if (d <= best_distance && (!best || d < best_distance || points_[k] < *best) &&
                (!accept || accept(points_[k]))) {
                best_distance = d;
                best = points_[k];
            }
        }
    };
    // One ring more than the whole cells in max_distance, as the place may lie at the edge of its
    // cell: 30 with cells of 20 gives 2 rings. The other bound stops a large max_distance from
    // walking rings wholly outside the grid.
    const long long reach = static_cast<long long>(max_distance / cell_) + 1;
    const long long widest = static_cast<long long>(std::max(columns_, rows_)) + 1;
    for (long long ring = 0; ring <= std::min(reach, widest); ++ring) {
        for (long long c = column - ring; c <= column + ring; ++c) {
            visit(c, row - ring);
            if (ring > 0)
                visit(c, row + ring);
        }
        // The rows above and below already took the corners, so the sides leave them out and no
        // cell is visited twice.
        for (long long r = row - ring + 1; r <= row + ring - 1; ++r) {
            visit(column - ring, r);
            visit(column + ring, r);
        }
        // Every cell farther out lies at least ring cells away.
        if (best && std::sqrt(best_distance) <= double(ring) * cell_)
            break;
    }
    return best;
}

} // namespace trailscope
