/*
 * Turns a ghost's records into a line of points grouped by section, and thins and labels that line
 * for drawing. Build_Track fills the points in one walk, then cuts wild times, measures the usual
 * step and speed, and puts glitched records back. The order matters: Is_Jump compares against
 * those two medians, so it means nothing before they are set. Point_Speed then reads the repaired
 * points for the top speed. Decimate picks point numbers section by section and leaves the track
 * itself as it is.
 */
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

// Both tests must pass, so a long step across a long gap in time is no jump. With a usual step of
// 2 and a usual speed of 100, a step of 10 in 0.05 s passes the first (10 > 8) but not the second
// (10 < 20). While both medians are 0, a step of any length counts as a jump.
bool Is_Jump(const TTrack& track, const TTrack_Point& a, const TTrack_Point& b) {
    constexpr double Ratio = 4;
    const double length = std::hypot(a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z());
    // Times are unsigned, so a step back in time would wrap to a huge gap; it counts as 0 seconds,
    // which leaves the length alone to decide.
    const double seconds = b.Time > a.Time ? (b.Time - a.Time) * Ghost_Tick : 0;
    return length > Ratio * track.Usual_Step && length > Ratio * track.Usual_Speed * seconds;
}

namespace {

// A record after the finish this many seconds after the one before is no record of the car: a
// clock gone wild (0xFFFFFFFF), which would stretch a replay to hours.
constexpr std::uint32_t Wild_Gap = 60 * 65536;
double Distance(const TTrack_Point& a, const TTrack_Point& b) {
    return std::hypot(a.X() - b.X(), a.Y() - b.Y(), a.Z() - b.Z());
}

// Trailing records after the finish from one stamped out of time with the one before (backwards,
// or past a wild gap) are left out.
void Leave_Out_Wild_Times(TTrack& track) {
    if (track.Sections.empty() || !track.Sections.back().Finished)
        return;
    TTrack_Section& after = track.Sections.back();
    // The first record after the finish is checked against the last one of the race; only a track
    // with no point before it has nothing to check against.
    std::size_t end = after.First;
    // The order test comes first because the unsigned difference after it would wrap for a time
    // that runs backwards.
    while (end < after.End && (end == 0 || (track.Points[end].Time >= track.Points[end - 1].Time &&
                                            track.Points[end].Time - track.Points[end - 1].Time <= Wild_Gap)))
        ++end;
    // Counted before End moves. With a section of [900, 950) and a wild time at 910, 40 records
    // are left out and 910 points stay.
    track.Left_Out = after.End - end;
    track.Points.resize(end);
    after.End = end;
    // A section with no points left is dropped, so that the list holds no finish section without a
    // record.
    if (after.End == after.First)
        track.Sections.pop_back();
}

// The median of values, which it reorders and then frees.
double Median_Of(std::vector<float>& values) {
    if (values.empty())
        return 0;
    // A partial sort is enough to place the middle value. Of an even count it is the upper of the
    // two middle ones: index 2 of 4.
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    const double median = values[values.size() / 2];
    // Measure_Usual_Step fills the same list again for the speeds, so it must come back empty.
    values = {};
    return median;
}

// The median step and speed of the steps that move on in time, one after the other so that only
// one list is held at a time beside the points.
void Measure_Usual_Step(TTrack& track) {
    const std::vector<TTrack_Point>& p = track.Points;
    std::vector<float> values;
    // Standing records are left out, or a long wait would pull the medians towards 0. The strict
    // time test also keeps the speed below from dividing by zero.
    const auto moves = [&](std::size_t i) {
        return p[i].Time > p[i - 1].Time && Distance(p[i - 1], p[i]) > 0;
    };
    for (std::size_t i = 1; i < p.size(); ++i)
        if (moves(i))
            values.push_back(static_cast<float>(Distance(p[i - 1], p[i])));
    track.Usual_Step = Median_Of(values);
    for (std::size_t i = 1; i < p.size(); ++i)
        if (moves(i))
            values.push_back(
                static_cast<float>(Distance(p[i - 1], p[i]) / ((p[i].Time - p[i - 1].Time) * Ghost_Tick)));
    track.Usual_Speed = Median_Of(values);
}

// A lone record far from both its neighbours, which lie a step apart (a glitch of the recorder):
// its place, and its time where that lies outside theirs, put back between them, so that one
// record does not blow the line up; at either end of the records, onto its one neighbour.
void Step_Over_Glitches(TTrack& track) {
    std::vector<TTrack_Point>& p = track.Points;
    const std::size_t n = p.size();
    if (n < 3)
        return;
    // Moves only the place of q, to the share u of the way from a to b; its time is the caller's
    // matter. Taking the difference as double avoids overflow between far-apart 32-bit values.
    const auto put_at = [](TTrack_Point& q, const TTrack_Point& a, const TTrack_Point& b, double u) {
        const auto between = [u](std::int32_t x, std::int32_t y) {
            return static_cast<std::int32_t>(std::lround(x + u * (double(y) - x)));
        };
        q.Stored_X = between(a.Stored_X, b.Stored_X);
        q.Stored_Y = between(a.Stored_Y, b.Stored_Y);
        q.Stored_Z = between(a.Stored_Z, b.Stored_Z);
    };
    // The second step must be an ordinary one, else the stray record may be the second and not the
    // first. A share of 0 then copies the neighbour's place.
    if (Is_Jump(track, p[0], p[1]) && !Is_Jump(track, p[1], p[2])) {
        put_at(p[0], p[1], p[1], 0);
        track.Glitches.push_back(0);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // After a reset the car stays at the new place, so the step out of the record is no jump
        // and the record is kept. Only a record that leaves the line and comes straight back
        // passes all three tests.
        if (!Is_Jump(track, p[i - 1], p[i]) || !Is_Jump(track, p[i], p[i + 1]) ||
            Is_Jump(track, p[i - 1], p[i + 1]))
            continue;
        // With neighbours at 1000 and 1100, a record at 5000 gets the time 1050 and the middle
        // place, while one at 1025 keeps its time and lands a quarter of the way. Neighbours that
        // themselves run back in time leave the record's time alone.
        if (p[i + 1].Time >= p[i - 1].Time && (p[i].Time < p[i - 1].Time || p[i].Time > p[i + 1].Time))
            p[i].Time = p[i - 1].Time + (p[i + 1].Time - p[i - 1].Time) / 2;
        // Signed on purpose: a span of zero or less has no usable share, and the record goes
        // halfway.
        const double span = double(p[i + 1].Time) - p[i - 1].Time;
        put_at(p[i], p[i - 1], p[i + 1], span > 0 ? (double(p[i].Time) - p[i - 1].Time) / span : 0.5);
        track.Glitches.push_back(i);
    }
    // Runs after the loop, so the record before the last has already been put back if it was a
    // glitch. Glitches therefore stays in ascending order.
    if (Is_Jump(track, p[n - 2], p[n - 1]) && !Is_Jump(track, p[n - 3], p[n - 2])) {
        put_at(p[n - 1], p[n - 2], p[n - 2], 0);
        track.Glitches.push_back(n - 1);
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
            // A section's end is known only when the next one begins. A number above 0 relies on
            // an earlier call having added a section.
            if (s > 0)
                track.Sections.back().End = track.Points.size();
            track.Sections.push_back({kinds[s], track.Points.size()});
            // Kept for the second callback, which stamps each record with the lap and sector of
            // the section it falls in.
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
    // No later section closes the last one, so it ends with the walk.
    if (!track.Sections.empty())
        track.Sections.back().End = track.Points.size();
    // Wild times go before the medians are taken, and the medians before the jumps are judged.
    // Putting a glitch back moves a point but removes none, so the sections' bounds still hold.
    Leave_Out_Wild_Times(track);
    Measure_Usual_Step(track);
    Step_Over_Glitches(track);

    for (std::size_t i = 0; i < track.Points.size(); ++i) {
        const TTrack_Point& point = track.Points[i];
        // The first point seeds the box; starting from the default zeros would stretch it to the
        // origin.
        if (i == 0) {
            track.Min_X = track.Max_X = point.X();
            track.Min_Y = track.Max_Y = point.Y();
        } else {
            // An unknown speed of -1 loses to the starting 0, so the maximum stays 0 when no speed
            // is known.
            track.Max_Speed = std::max(track.Max_Speed, static_cast<float>(Point_Speed(track, i)));
        }
        track.Min_X = std::min(track.Min_X, point.X()), track.Max_X = std::max(track.Max_X, point.X());
        track.Min_Y = std::min(track.Min_Y, point.Y()), track.Max_Y = std::max(track.Max_Y, point.Y());
    }
    return track;
}

std::string Track_Note(const TTrack& track) {
    std::string note;
    const std::size_t glitches = track.Glitches.size();
    if (glitches != 0) {
        note = glitches == 1 ? "record" : "records";
        // At most three numbers are named: five glitches read "records 700, 812, 900 and 2 more".
        for (std::size_t i = 0; i < glitches && i < 3; ++i)
            note += (i == 0 ? " " : ", ") + std::to_string(track.Glitches[i]);
        if (glitches > 3)
            note += " and " + std::to_string(glitches - 3) + " more";
        note += glitches == 1 ? " lies far from the records around it (a glitch): put between them"
                              : " lie far from the records around them (glitches): each put between its "
                                "neighbours";
    }
    if (track.Left_Out != 0) {
        if (!note.empty())
            note += "; ";
        // The points are already cut, so their count is the number, from 0, of the first record
        // left out: 960 points left means record 960.
        const std::string first = std::to_string(track.Points.size());
        note += track.Left_Out == 1
                    ? "the last record, after the finish, is left out: it is stamped out of time "
                      "with the one before it"
                    : "the last " + std::to_string(track.Left_Out) +
                          " records, after the finish, are left out: record " + first +
                          " is stamped out of time with the one before it";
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
    // Squares are compared, which saves a root for each point. Height plays no part, as the
    // picture is flat.
    const double limit = tolerance * tolerance;
    std::size_t last = first;
    for (std::size_t i = first + 1; i < end; ++i) {
        const double dx = track.Points[i].X() - track.Points[last].X(),
                     dy = track.Points[i].Y() - track.Points[last].Y();
        // Distance is taken from the last kept point, not the one before, so small steps add up:
        // at a tolerance of 1, points at 0.4, 0.8 and 1.2 from the first keep the third.
        if (dx * dx + dy * dy > limit)
            kept.push_back(static_cast<std::uint32_t>(last = i));
    }
}

std::vector<std::uint32_t> Decimate(const TTrack& track, double tolerance) {
    std::vector<std::uint32_t> kept;
    for (const TTrack_Section& section : track.Sections) {
        // An empty section has no last point: End - 1 would belong to the section before, or wrap
        // at 0.
        if (section.First == section.End)
            continue;
        kept.push_back(static_cast<std::uint32_t>(section.First));
        // The run stops short of the last point, which is added below whatever its distance, so it
        // cannot appear twice.
        Decimate_Run(track, section.First, section.End - 1, tolerance, kept);
        // A section of one point has already added it as its first.
        if (section.End - 1 > section.First)
            kept.push_back(static_cast<std::uint32_t>(section.End - 1));
    }
    return kept;
}

} // namespace trailscope
