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

namespace {

// A record after the finish this many seconds after the one before is no record of the car: a
// clock gone wild (0xFFFFFFFF), which would stretch a replay to hours.
constexpr std::uint32_t Wild_Gap = 60 * 65536;
// A step this many times longer than the usual one, and as much faster than the usual speed, is no
// driving.
constexpr double Impossible_Steps = 4;

double Distance(const TTrack_Point& a, const TTrack_Point& b) {
    return std::hypot(a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z());
}

// Trailing records after the finish beyond a wild gap in time are left out.
void Leave_Out_Wild_Times(TTrack& track) {
    if (track.Sections.empty() || !track.Sections.back().Finished)
        return;
    TTrack_Section& after = track.Sections.back();
    std::size_t end = after.First;
    while (end < after.End && (end == 0 || (track.Points[end].Time >= track.Points[end - 1].Time &&
                                            track.Points[end].Time - track.Points[end - 1].Time <= Wild_Gap)))
        ++end;
    track.Left_Out = after.End - end;
    track.Points.resize(end);
    after.End = end;
    if (after.End == after.First)
        track.Sections.pop_back();
}

// A lone record far from both its neighbours, which lie a step apart (a glitch of the recorder):
// its place is put back between them, in time, so that one record does not blow the line up.
void Step_Over_Glitches(TTrack& track) {
    std::vector<TTrack_Point>& p = track.Points;
    std::vector<float> lengths, speeds;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const double length = Distance(p[i - 1], p[i]);
        if (length > 0 && p[i].Time > p[i - 1].Time) {
            lengths.push_back(static_cast<float>(length));
            speeds.push_back(static_cast<float>(length / (p[i].Time - p[i - 1].Time)));
        }
    }
    if (lengths.empty())
        return;
    const auto median = [](std::vector<float>& values) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return static_cast<double>(values[values.size() / 2]);
    };
    const double usual_step = median(lengths), usual_speed = median(speeds);
    lengths = {};
    speeds = {};
    const auto impossible = [&](const TTrack_Point& a, const TTrack_Point& b) {
        const double length = Distance(a, b);
        return length > Impossible_Steps * usual_step &&
               length > Impossible_Steps * usual_speed * double(b.Time - a.Time);
    };
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        if (!impossible(p[i - 1], p[i]) || !impossible(p[i], p[i + 1]) || impossible(p[i - 1], p[i + 1]))
            continue;
        const double span = double(p[i + 1].Time - p[i - 1].Time);
        const double u = span > 0 ? double(p[i].Time - p[i - 1].Time) / span : 0.5;
        const auto between = [u](std::int32_t a, std::int32_t b) {
            return static_cast<std::int32_t>(std::lround(a + u * (double(b) - a)));
        };
        p[i].Stored_X = between(p[i - 1].Stored_X, p[i + 1].Stored_X);
        p[i].Stored_Y = between(p[i - 1].Stored_Y, p[i + 1].Stored_Y);
        p[i].Stored_Z = between(p[i - 1].Stored_Z, p[i + 1].Stored_Z);
        track.Glitches.push_back(i);
    }
}

} // namespace

TTrack Build_Track(const TGhost_Source& ghost) {
    TTrack track;
    const std::vector<TRace_Section>& kinds = ghost.Race().Sections;

    track.Points.reserve(static_cast<std::size_t>(ghost.Record_Count()));
    TRace_Section current;
    Walk_Records(
        ghost, {.By_Section = true, .Include_Inter_Sections = false},
        [&](std::uint32_t s, std::uint32_t) {
            if (s > 0)
                track.Sections.back().End = track.Points.size();
            track.Sections.push_back({kinds[s], track.Points.size()});
            current = kinds[s];
        },
        [&](const TPoint& p) {
            track.Points.push_back({.Stored_X = p.X,
                                    .Stored_Y = p.Y,
                                    .Stored_Z = p.Z,
                                    .Time = p.Time,
                                    .Lap = current.Lap,
                                    .Sector = current.Sector,
                                    .Finished = current.Finished});
        });
    if (!track.Sections.empty())
        track.Sections.back().End = track.Points.size();
    Leave_Out_Wild_Times(track);
    Step_Over_Glitches(track);

    for (std::size_t i = 0; i < track.Points.size(); ++i) {
        const TTrack_Point& point = track.Points[i];
        if (i == 0) {
            track.Min_X = track.Max_X = point.X();
            track.Min_Y = track.Max_Y = point.Y();
        } else {
            track.Max_Speed = std::max(track.Max_Speed, static_cast<float>(Point_Speed(track, i)));
        }
        track.Min_X = std::min(track.Min_X, point.X()), track.Max_X = std::max(track.Max_X, point.X());
        track.Min_Y = std::min(track.Min_Y, point.Y()), track.Max_Y = std::max(track.Max_Y, point.Y());
    }
    return track;
}

std::string Track_Note(const TTrack& track) {
    std::string note;
    const auto records = [](std::size_t count) { return count == 1 ? std::string("record") : "records"; };
    if (!track.Glitches.empty()) {
        note = records(track.Glitches.size());
        for (std::size_t i = 0; i < track.Glitches.size() && i < 3; ++i)
            note += (i == 0 ? " " : ", ") + std::to_string(track.Glitches[i]);
        if (track.Glitches.size() > 3)
            note += " and " + std::to_string(track.Glitches.size() - 3) + " more";
        note += track.Glitches.size() == 1
                    ? " lies far from the records around it (a glitch): taken as between them"
                    : " lie far from the records around each (glitches): each taken as between its own";
    }
    if (track.Left_Out != 0) {
        if (!note.empty())
            note += "; ";
        note += std::to_string(track.Left_Out) + " " + records(track.Left_Out) +
                " after the finish, stamped long after the one before, left out";
    }
    return note;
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
