#pragma once

// The car's line as the window's track view and the SVG export draw it: every record as a point
// with its lap, sector and speed, the legend of the laps' sectors, decimation to what a pixel
// can show, and the record nearest to a place. Standard C++, so that both draw one picture.

#include "Ghost_Source.h"
#include "Record_Walk.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trailscope {

// The colour of the grid and the cool-down (0) and of each sector number (1 to 4), as #rrggbb:
// the track view and the SVG draw with the same.
inline constexpr std::array<const char*, 5> Section_Colours = {"#c8c8c8", "#1f77b4", "#e67814", "#2ca02c",
                                                               "#965abe"};

struct TTrack_Point {
    double X = 0, Y = 0, Z = 0; // ghost units
    std::uint32_t Time = 0;     // the record's ghost time
    std::uint8_t Lap = 0;       // 1 to 3 in the race; 0 on the grid and after the finish
    std::uint8_t Sector = 0;    // 1 to 4 in a lap, else 0
    bool Finished = false;      // after the finish (Lap 0)
    float Speed = -1;           // units a second since the record before; -1 without a time step
};

// A run of points of one section, in the order of the section table.
struct TTrack_Section {
    std::uint8_t Lap = 0, Sector = 0; // 0 and 0 for the grid and after the finish
    bool Finished = false;
    std::uint32_t Start = 0;        // ghost time, from the section table
    std::uint32_t Length = 0;       // the sector's time from the header; 0 for the grid and after
    std::size_t First = 0, End = 0; // points [First, End)
};

struct TTrack {
    std::vector<TTrack_Point> Points;
    std::vector<TTrack_Section> Sections;
    double Min_X = 0, Max_X = 0, Min_Y = 0, Max_Y = 0;
    float Max_Speed = 0; // the fastest known speed; 0 when none is known
};

// What each entry of the section table begins, in its order: the grid, each counted sector of
// each lap, then the finish (and the sentinel's entry, after the finish too). Start and Length
// are set; the point ranges are left empty.
std::vector<TTrack_Section> Section_Kinds(const TGhost_Source& ghost);

// Units a second from one record to the next: their distance over their time step; -1 when the
// time does not move on, never a division by zero.
double Record_Speed(const TPoint& from, const TPoint& to);

// Units a second from one record to the next: their distance over their time step; -1 when the
// time does not move on, never a division by zero.
double Record_Speed(const TPoint& from, const TPoint& to);

// Reads every record once, as the exports walk them.
TTrack Build_Track(const TGhost_Source& ghost);

// "Lap 2 · S1 · 00' 21\" 30" (UTF-8), or "Grid" and "After the finish".
std::string Section_Legend(const TTrack_Section& section);

// The points to draw at a tolerance in ghost units (about a pixel): a point is kept when it lies
// farther than the tolerance from the last kept one; the first and last of each section always.
std::vector<std::uint32_t> Decimate(const TTrack& track, double tolerance);

// The record nearest to a place, from a grid of the points: a lookup visits a few cells, never
// every point.
class TNearest_Point {
  public:
    explicit TNearest_Point(const TTrack& track);
    // The index of the point nearest to (x, y), if one lies within max_distance.
    std::optional<std::size_t> Find(double x, double y, double max_distance) const;

  private:
    const TTrack& track_;
    double cell_ = 1, min_x_ = 0, min_y_ = 0;
    std::size_t columns_ = 1, rows_ = 1;
    std::vector<std::uint32_t> starts_; // per cell, the first entry in points_; one more at the end
    std::vector<std::uint32_t> points_;
};

} // namespace trailscope
