#pragma once

// The record nearest to a place, for the pointer over the track view: a grid of the points that
// leaves out a point lying where the point before it lies; a lookup visits a few cells.
// Such a point can never be the answer (the earlier record wins a tie), and a ghost of millions
// of records at one place (a car left standing, a file of zeros) would otherwise make one cell
// that every lookup walks whole. Standard C++.

#include "Track.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace trailscope {

class TPoint_Index {
  public:
    // check is called now and then and may throw to stop a long build.
    explicit TPoint_Index(const TTrack& track, const std::function<void()>& check = {});
    // The index of the point nearest to (x, y) if one lies within max_distance; of several at
    // the same distance, the first record. With accept, only points it takes count.
    std::optional<std::size_t> Find(double x, double y, double max_distance,
                                    const std::function<bool(std::size_t)>& accept = {}) const;
    // The points indexed: one for each run of records at one place.
    std::size_t Size() const { return points_.size(); }

  private:
    std::size_t Cell_Of(const TTrack_Point& point) const;

    const TTrack& track_;
    double cell_ = 1, min_x_ = 0, min_y_ = 0;
    std::size_t columns_ = 1, rows_ = 1;
    std::vector<std::uint32_t> starts_; // per cell, the first entry in points_; one more at the end
    std::vector<std::uint32_t> points_;
};

} // namespace trailscope
