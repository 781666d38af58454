#pragma once

// A track made ready to draw: its points, the index of its places for the pointer, the race's
// speed range, and the points worth drawing for a view (a million points take too long to draw
// each, and most fall on one pixel).

#include "Point_Index.h"
#include "Track.h"
#include "Viewport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace trailscope {

// Records to draw, in order, with their places beside them: a drawing reads the places in turn,
// where looking each up among a million records would cost a cache miss a point.
struct TDrawn_Line {
    std::vector<std::uint32_t> Index;
    std::vector<TPlane_Point> Place;
    friend bool operator==(const TDrawn_Line&, const TDrawn_Line&) = default;
};
TDrawn_Line Drawn_Line(const TTrack& track, std::vector<std::uint32_t> index);

struct TPrepared_Track {
    TTrack Track;
    std::optional<TPoint_Index> Index; // of Track, which therefore stays where it is
    // The speeds that the colour scale spans: the race's slowest and fastest known ones (of the
    // whole ghost when the race has none), so that crawling on the grid leaves the contrast.
    double Speed_Low = 0, Speed_High = 1;
    TDrawn_Line Coarse;          // what a fitted view draws
    double Coarse_Tolerance = 0; // about a pixel of a fitted view
};

// Off the window's thread for a large ghost: check is called now and then and may throw to stop;
// with_index for the ghost under the pointer.
std::shared_ptr<const TPrepared_Track> Prepare_Track(TTrack track, bool with_index,
                                                     const std::function<void()>& check = {});

// The points of a prepared track to draw in a view, in order: one list per power of two of the
// scale, kept for a zoom back and forth; zoomed in past the coarse list, only the runs near the
// view are walked point by point.
class TDrawn_Points {
  public:
    const TDrawn_Line& For_View(const TPrepared_Track& track, const TViewport& view) const;
    void Clear() { by_level_.clear(); }

  private:
    static constexpr std::size_t Cached_Scales = 8;
    mutable std::map<int, TDrawn_Line> by_level_;
    mutable TDrawn_Line in_view_;
};

} // namespace trailscope
