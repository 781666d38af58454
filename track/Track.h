#pragma once

// The car's line as the window's track view and the SVG export draw it: every record as a point
// with its lap, sector and speed, the legend of the laps' sectors, decimation to what a pixel
// can show, and the record nearest to a place. Standard C++, so that both draw one picture.

#include "Ghost_Race.h"
#include "Ghost_Source.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trailscope {

// A record as the track keeps it: 20 bytes, so that a ghost of 4 GiB fits in memory.
struct TTrack_Point {
    std::int32_t Stored_X = 0, Stored_Y = 0, Stored_Z = 0; // as stored, 1/65536 of a unit
    std::uint32_t Time = 0;                                // the record's ghost time
    std::uint8_t Lap = 0;                                  // 1 to 3 in the race; 0 outside it
    std::uint8_t Sector = 0;                               // 1 to 4 in a lap, else 0
    bool Finished = false;                                 // after the finish (Lap 0)

    // In ghost units.
    double X() const { return Stored_X / 65536.0; }
    double Y() const { return Stored_Y / 65536.0; }
    double Z() const { return Stored_Z / 65536.0; }
};

// A section of the race that records reached, and its run of points.
struct TTrack_Section : TRace_Section {
    std::size_t First = 0, End = 0; // points [First, End)
};

struct TTrack {
    std::vector<TTrack_Point> Points;
    std::vector<TTrack_Section> Sections;
    double Min_X = 0, Max_X = 0, Min_Y = 0, Max_Y = 0;
    float Max_Speed = 0; // the fastest known speed; 0 when none is known
    // What driving looks like in this ghost: the median step between records that move on in time
    // (units), and the median speed over such a step (units a second).
    double Usual_Step = 0, Usual_Speed = 0;
    // Records after the finish left out: from the first stamped out of time with the one before
    // it (backwards, or a minute later: a clock gone wild) to the last.
    std::size_t Left_Out = 0;
    // Lone records far from both neighbours (a glitch), put back between them: their numbers.
    std::vector<std::size_t> Glitches;
};

// Units a second from the point before: -1 for the first point and where the time does not
// move on.
double Point_Speed(const TTrack& track, std::size_t index);

// A step from a to b that no car drives: longer than four usual steps, and faster than four times
// the usual speed (a step in no time or back in time counts as fast): a reset or a glitch. A
// record that repeats the time of the one before moves a step, and is none.
bool Is_Jump(const TTrack& track, const TTrack_Point& a, const TTrack_Point& b);

// Reads every record once, as the exports walk them. The exports write every record as it is; the
// track, which the analysis and the pictures read, steps over a glitched record and leaves out
// records after the finish past a wild gap in time (Glitches, Left_Out).
TTrack Build_Track(const TGhost_Source& ghost);

// What Build_Track stepped over or left out, in words ("" when nothing): "record 700 lies far from
// the records around it (a glitch): taken as between them".
std::string Track_Note(const TTrack& track);

// "Lap 2 · S1 · 00' 21\" 30" (UTF-8), or "Grid" and "After the finish".
std::string Section_Legend(const TRace_Section& section);

// The points to draw at a tolerance in ghost units (about a pixel): a point is kept when it lies
// farther than the tolerance from the last kept one; the first and last of each section always.
std::vector<std::uint32_t> Decimate(const TTrack& track, double tolerance);
// The same between two kept points, first and end, neither added: the points after first that
// lie farther than the tolerance from the last kept one.
void Decimate_Run(const TTrack& track, std::size_t first, std::size_t end, double tolerance,
                  std::vector<std::uint32_t>& kept);

} // namespace trailscope
