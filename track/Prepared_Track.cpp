#include "Prepared_Track.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

TDrawn_Line Drawn_Line(const TTrack& track, std::vector<std::uint32_t> index) {
    TDrawn_Line line{std::move(index), {}};
    line.Place.reserve(line.Index.size());
    for (const std::uint32_t i : line.Index)
        line.Place.push_back({track.Points[i].X(), track.Points[i].Y()});
    return line;
}

std::shared_ptr<const TPrepared_Track> Prepare_Track(TTrack moved, bool with_index,
                                                     const std::function<void()>& check) {
    auto prepared = std::make_shared<TPrepared_Track>();
    prepared->Track = std::move(moved);
    const TTrack& track = prepared->Track;
    if (with_index)
        prepared->Index.emplace(track, check);
    double low = 0, high = 0;
    bool any = false;
    for (const bool race : {true, false}) {
        for (std::size_t i = 0; i < track.Points.size(); ++i) {
            if (check && i % (std::size_t(1) << 20) == 0)
                check();
            if (const double speed = Point_Speed(track, i);
                speed >= 0 && (track.Points[i].Lap != 0 || !race)) {
                low = any ? std::min(low, speed) : speed;
                high = any ? std::max(high, speed) : speed;
                any = true;
            }
        }
        if (any)
            break;
    }
    prepared->Speed_Low = low;
    prepared->Speed_High = high > low ? high : low + 1;
    if (!track.Points.empty()) {
        prepared->Coarse_Tolerance = std::max(track.Max_X - track.Min_X, track.Max_Y - track.Min_Y) / 1024;
        prepared->Coarse = Drawn_Line(track, Decimate(track, prepared->Coarse_Tolerance));
    }
    return prepared;
}

const TDrawn_Line& TDrawn_Points::For_View(const TPrepared_Track& prepared, const TViewport& view) const {
    const TTrack& track = prepared.Track;
    // A tolerance of a power of two at most one pixel: the lists change only every doubling.
    const int level = static_cast<int>(std::floor(std::log2(1 / view.Scale())));
    const double tolerance = std::ldexp(1.0, level);
    // Seeing a quarter of the track or more, the cached list costs less than a walk of the view.
    const double seen = std::max(view.Width(), view.Height()) / view.Scale();
    if (tolerance < prepared.Coarse_Tolerance && seen * 4 < prepared.Coarse_Tolerance * 1024) {
        // Every point between two coarse ones lies within the coarse tolerance of the first: runs
        // whose box, widened by it, misses the view keep their coarse ends only.
        const TBox box = view.Visible();
        const double reach = prepared.Coarse_Tolerance + 4 / view.Scale();
        const TDrawn_Line& coarse = prepared.Coarse;
        std::vector<std::uint32_t> index;
        for (std::size_t k = 0; k < coarse.Index.size(); ++k) {
            index.push_back(coarse.Index[k]);
            if (k + 1 == coarse.Index.size())
                break;
            const TPlane_Point &p = coarse.Place[k], &q = coarse.Place[k + 1];
            if (std::max(p.X, q.X) + reach < box.Min_X || std::min(p.X, q.X) - reach > box.Max_X ||
                std::max(p.Y, q.Y) + reach < box.Min_Y || std::min(p.Y, q.Y) - reach > box.Max_Y)
                continue;
            Decimate_Run(track, coarse.Index[k], coarse.Index[k + 1], tolerance, index);
        }
        in_view_ = Drawn_Line(track, std::move(index));
        return in_view_;
    }
    // Within two pixels, the list made with the track serves: another would cost a walk of every
    // point in the window's thread (67 million for the largest ghost).
    if (tolerance * 2 >= prepared.Coarse_Tolerance)
        return prepared.Coarse;
    if (const auto found = by_level_.find(level); found != by_level_.end())
        return found->second;
    if (by_level_.size() >= Cached_Scales)
        by_level_.clear();
    return by_level_[level] = Drawn_Line(track, Decimate(track, tolerance));
}

} // namespace trailscope
