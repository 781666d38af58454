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

void Decimate_Run(const TTrack& track, std::size_t first, std::size_t end, double tolerance,
                  std::vector<std::uint32_t>& kept) {
    const double limit = tolerance * tolerance;
    std::size_t last = first;
    for (std::size_t i = first + 1; i < end; ++i) {
        const double dx = track.Points[i].X() - track.Points[last].X(),
                     dy = track.Points[i].Y() - track.Points[last].Y();
        if (dx * dx + dy * dy > limit)
            kept.push_back(static_cast<std::uint32_t>(last = i));
    }
}

std::vector<std::uint32_t> Decimate(const TTrack& track, double tolerance) {
    std::vector<std::uint32_t> kept;
    for (const TTrack_Section& section : track.Sections) {
        if (section.First == section.End)
            continue;
        kept.push_back(static_cast<std::uint32_t>(section.First));
        Decimate_Run(track, section.First, section.End - 1, tolerance, kept);
        if (section.End - 1 > section.First)
            kept.push_back(static_cast<std::uint32_t>(section.End - 1));
    }
    return kept;
}

} // namespace trailscope
