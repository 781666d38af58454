#include "Track.h"

#include "Memory_Tools.h"
#include "Record_Walk.h"

#include <algorithm>
#include <cmath>

namespace trailscope {

double Point_Speed(const TTrack& track, std::size_t index) {
    if (index == 0)
        return -1;
    const TTrack_Point &p = track.Points[index - 1], &q = track.Points[index];
    return Record_Speed({.X = p.Stored_X, .Y = p.Stored_Y, .Z = p.Stored_Z, .Time = p.Time},
                        {.X = q.Stored_X, .Y = q.Stored_Y, .Z = q.Stored_Z, .Time = q.Time});
}

TTrack Build_Track(const TGhost_Source& ghost) {
    TTrack track;
    const std::vector<TRace_Section>& kinds = ghost.Race().Sections;

    track.Points.reserve(static_cast<std::size_t>(ghost.Record_Count()));
    TRace_Section current;
    TPoint previous;
    Walk_Records(
        ghost, {.By_Section = true, .Include_Inter_Sections = false},
        [&](std::uint32_t s, std::uint32_t) {
            if (s > 0)
                track.Sections.back().End = track.Points.size();
            track.Sections.push_back({kinds[s], track.Points.size()});
            current = kinds[s];
        },
        [&](const TPoint& p) {
            const TTrack_Point point{.Stored_X = p.X,
                                     .Stored_Y = p.Y,
                                     .Stored_Z = p.Z,
                                     .Time = p.Time,
                                     .Lap = current.Lap,
                                     .Sector = current.Sector,
                                     .Finished = current.Finished};
            if (!track.Points.empty())
                track.Max_Speed = std::max(track.Max_Speed, static_cast<float>(Record_Speed(previous, p)));
            previous = p;
            if (track.Points.empty()) {
                track.Min_X = track.Max_X = point.X();
                track.Min_Y = track.Max_Y = point.Y();
            }
            track.Min_X = std::min(track.Min_X, point.X()), track.Max_X = std::max(track.Max_X, point.X());
            track.Min_Y = std::min(track.Min_Y, point.Y()), track.Max_Y = std::max(track.Max_Y, point.Y());
            track.Points.push_back(point);
        });
    if (!track.Sections.empty())
        track.Sections.back().End = track.Points.size();
    return track;
}

std::string Section_Legend(const TRace_Section& section) {
    if (section.Lap == 0)
        return section.Finished ? "After the finish" : "Grid";
    std::string legend = "Lap " + std::to_string(section.Lap) + " \u00B7 S" + std::to_string(section.Sector);
    if (section.Length != 0)
        legend += " \u00B7 " + Ghost_Time_To_String(section.Length, false);
    return legend;
}

std::vector<std::uint32_t> Decimate(const TTrack& track, double tolerance) {
    std::vector<std::uint32_t> kept;
    const double limit = tolerance * tolerance;
    for (const TTrack_Section& section : track.Sections) {
        if (section.First == section.End)
            continue;
        std::size_t last = section.First;
        kept.push_back(static_cast<std::uint32_t>(last));
        for (std::size_t i = section.First + 1; i + 1 < section.End; ++i) {
            const double dx = track.Points[i].X() - track.Points[last].X(),
                         dy = track.Points[i].Y() - track.Points[last].Y();
            if (dx * dx + dy * dy > limit)
                kept.push_back(static_cast<std::uint32_t>(last = i));
        }
        if (section.End - 1 > section.First)
            kept.push_back(static_cast<std::uint32_t>(section.End - 1));
    }
    return kept;
}

TNearest_Point::TNearest_Point(const TTrack& track) : track_(track) {
    const std::size_t n = track.Points.size();
    if (n == 0)
        return;
    const double width = track.Max_X - track.Min_X, height = track.Max_Y - track.Min_Y;
    // About four points a cell, at most 1024 cells a side; a line of points at one place is one cell.
    cell_ = std::max(
        {std::sqrt(std::max(width * height, 1e-12) / double(n) * 4), width / 1024, height / 1024, 1e-9});
    min_x_ = track.Min_X, min_y_ = track.Min_Y;
    columns_ = static_cast<std::size_t>(width / cell_) + 1;
    rows_ = static_cast<std::size_t>(height / cell_) + 1;
    std::vector<std::uint32_t> cell_of(n);
    starts_.assign(columns_ * rows_ + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const auto column =
            std::min(columns_ - 1, static_cast<std::size_t>((track.Points[i].X() - min_x_) / cell_));
        const auto row =
            std::min(rows_ - 1, static_cast<std::size_t>((track.Points[i].Y() - min_y_) / cell_));
        cell_of[i] = static_cast<std::uint32_t>(row * columns_ + column);
        ++starts_[cell_of[i] + 1];
    }
    for (std::size_t c = 1; c < starts_.size(); ++c)
        starts_[c] += starts_[c - 1];
    points_.resize(n);
    std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        points_[filled[cell_of[i]]++] = static_cast<std::uint32_t>(i);
}

std::optional<std::size_t> TNearest_Point::Find(double x, double y, double max_distance) const {
    if (points_.empty())
        return std::nullopt;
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
            if (d <= best_distance && (!best || d < best_distance || points_[k] < *best)) {
                best_distance = d;
                best = points_[k];
            }
        }
    };
    const long long reach = static_cast<long long>(max_distance / cell_) + 1;
    const long long widest = static_cast<long long>(std::max(columns_, rows_)) + 1;
    for (long long ring = 0; ring <= std::min(reach, widest); ++ring) {
        for (long long c = column - ring; c <= column + ring; ++c) {
            visit(c, row - ring);
            if (ring > 0)
                visit(c, row + ring);
        }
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
