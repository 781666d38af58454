#pragma once

// The time between two ghosts at every place along the reference's line: where the other gains
// and where it loses, not only at the sector lines. Standard C++, for the command line, the SVG
// and the window alike.
//
// Sign: Delta = the other's time - the reference's time at the same place, each counted from its
// own start of the compared lap or race as its header gives it. Above 0 the other is behind. A
// loss is a stretch where Delta grows (the other slower there), so a slip rate above 0 is losing.
//
// The reference's line is its records in 3-D; the distance s runs along it from the reference's
// place at the start time. Each record of the other is matched to the line by its pseudo-normal
// foot (the normal planes of the line's points turned smoothly from one record to the next, so that
// a line beside the reference's, or around a bend outside it, maps place for place), searching on
// from the last match: a road that crosses itself or passes over itself never pulls the match to
// the other branch. A record far from the line is looked up again over the whole line (a grid of
// its segments), the first place ahead that lies near.
//
// Lines: each sector's end and each lap's start after the first are lines crossed at speed. At
// every line both ghosts have, the other's progress is stretched onto the reference's place of
// that line (piecewise linearly between lines), so that there Delta is the headers' split
// difference exactly. The race's start (also lap 1's) is no line: a car may stand anywhere on the
// grid when the clock starts, so Delta at s = 0 is what the places say. Ghosts with a different number of
// sectors in a lap (one has a fourth) share the lines both have: the lap lines and the ends of the sectors
// before each one's last; the reference's line between its third and fourth sectors is left out.
//
// Between records, time is a cubic Hermite in distance (slopes from the neighbouring records,
// limited so that time never runs backwards). A car standing still (records at one place) makes
// time jump at that place; it arrives and leaves at its own speed before and after.
//
// Uncertain: where the other is farther than Off_Line from the line (a cut, an off, another route),
// where its progress runs backwards by more than Back_Tolerance, or stalls while the car moves
// (progress under Stall_Ratio of the distance moved), together with the records that lead into
// and out of it (as long as they draw nearer to the line). There Delta runs straight from the
// trustworthy place before to the one after, splitting at the lines between, never spiking.
//
// Not comparable: a ghost off the reference's line over most of it, or whose header puts it at a
// line far from where the reference crosses it, is of another track or route. Its delta would be
// numbers that look exact and mean nothing, so there is none (TDelta_Error naming the other).
// One that keeps off nearly all of the line, nowhere near it, is refused before it is matched.
//
// Cost: O(n log n) in the records of both ghosts; besides the tracks it shares, the result keeps
// about 30 bytes a reference record and 20 an other's.

#include "Ghost_Race.h"
#include "Ghost_Source.h"
#include "Track.h"
#include "Vector3.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trailscope {

struct TReference_Corners;

struct TDelta_Options {
    int Lap = 0;           // 1 to 3: that lap of the reference; 0: the whole race, laps chained
    int Other_Lap = 0;     // 1 to 3: the other's lap against it; 0: the same as Lap (0 for the race)
    int Mini_Sectors = 25; // equal-distance pieces of each lap, 1 to 1000
    // Distances in the ghosts' units.
    double Off_Line = 10;     // farther from the reference's line than this: uncertain
    double Search_Ahead = 30; // a match moves on at most this, beyond the car's own travel
    // The other's header puts it at a line farther than this from the reference's place of that
    // line: their lines do not match, and neither do their tracks.
    double Line_Tolerance = 10;
    double Back_Tolerance = 1;  // progress running back more than this: uncertain
    double Stall_Ratio = 0.25;  // progress under this share of the distance moved: a stall
    double Slip_Smoothing = 50; // the window of the smoothed slip rate
    // Seconds: a loss ends where Delta has fallen back this much from its highest.
    double Loss_Hysteresis = 0.02;
    // Called now and then with the share of the work done, 0 to 1, from the thread that makes the
    // delta; what it throws stops the delta and comes out of Compute_Delta (a window's cancel).
    std::function<void(double done)> Progress;
    // The reference's channels and corners, when several deltas against one reference share them
    // (each would otherwise make its own: the whole reference again); empty: made here. Called
    // from the thread that makes the delta, after its matching.
    std::function<TReference_Corners()> Reference_Corners;
};

enum class TDelta_Role { Reference, Other };

// What makes a delta impossible, worded for a user; Role names the ghost when one is to blame.
class TDelta_Error : public std::runtime_error {
  public:
    TDelta_Error(std::optional<TDelta_Role> role, const std::string& message)
        : std::runtime_error(message), role_(role) {}
    std::optional<TDelta_Role> Role() const { return role_; }

  private:
    std::optional<TDelta_Role> role_;
};

// Everything at one place along the reference.
struct TDelta_Sample {
    double Distance = 0; // s along the reference's line from the start of the lap or race
    int Lap = 0, Sector = 0;
    int Mini_Sector = 0;       // 1 to Mini_Sectors within the lap
    double Reference_Time = 0; // seconds since the reference's start (the header's)
    double Other_Time = 0;     // seconds since the other's start when it passed this place
                               // (where uncertain: Reference_Time + Delta as drawn across)
    double Delta = 0;          // Other_Time - Reference_Time
    double Slip_Rate = 0;      // dDelta/ds in seconds per 100 units
    double Smoothed_Slip = 0;  // over Slip_Smoothing units: for colouring only, never for Delta
    bool Uncertain = false;
    bool At_Timing_Line = false; // a lap or sector line of the reference (its header's time)
    TPlace Reference_Place{}, Other_Place{};
    // The reference's record at this moment, or the last before it, numbered in its whole ghost
    // from 0 as the export's CSV numbers its rows: where its times (on the ghost's own clock,
    // not since the compared start) are found.
    std::size_t Reference_Record = 0;
};

// A line both ghosts have, where Delta is the headers' split difference.
struct TDelta_Anchor {
    int Lap = 0, Sector = 0; // the end of this sector of the reference; Sector 0: the start of Lap
    double Distance = 0;
    double Reference_Time = 0, Other_Time = 0; // the headers' splits since each one's start
    double Delta = 0;                          // Other_Time - Reference_Time
    // How far the other's matched place at its header's time lay from the reference's place of
    // the line, along the reference's line (units, + beyond it); none when the other was off the
    // line there.
    std::optional<double> Match_Offset;
};

struct TMini_Sector {
    int Lap = 0, Index = 0; // Index 1 to Mini_Sectors within the lap
    double From = 0, To = 0;
    double Reference_Time = 0, Other_Time = 0;
    double Loss = 0; // Other_Time - Reference_Time: above 0 the other lost time here
    bool Uncertain = false;
};

// The best of each mini-sector over some laps, put together. The best pieces need not join into
// a lap anyone could drive: a theoretical figure. Each lap's time in a mini-sector is between the
// moments it crosses the planes across the line at the mini-sector's ends (a lap's own lines at
// its ends, as its header says); a piece driven far from the line, much shorter than it, or with
// a jump of the car in it (a reset) does not count.
struct TIdeal_Lap {
    enum TWhose { Reference, Other, Both } Whose = Reference;
    // None where some mini-sector has no trustworthy time in any lap: a sum of the others would
    // be a lap shorter than the line.
    std::optional<double> Time;
    struct TPiece {
        TDelta_Role Ghost = TDelta_Role::Reference;
        int Lap = 0;
        double Time = 0;
    };
    // One a mini-sector of the ideal laps' line; none where no lap has a trustworthy time.
    std::vector<std::optional<TPiece>> Pieces;
};

// A stretch where the other lost time: Delta rose from From to To by Loss seconds.
struct TDelta_Loss {
    double From = 0, To = 0;
    int Lap = 0, Sector = 0;               // of the reference at From
    int To_Lap = 0, To_Sector = 0;         // and where it ends: a loss may run on past a line
    double Lap_From = 0, Lap_To = 0;       // the same places counted from that lap's start
    double Loss = 0;                       // below 0 for a gain
    bool Uncertain = false;                // it overlaps an uncertain stretch
    int First_Corner = 0, Last_Corner = 0; // the reference's corners it overlaps; 0: none
};

// A corner of the reference's line in one lap: distances along it from the start of the lap or
// race (found in Corners.h).
struct TCorner {
    int Number = 0, Lap = 0;
    double Entry = 0, Apex = 0, Exit = 0;
    bool Left = false;
    double Radius = 0; // at the apex; NaN where the curvature there is absent
};

struct TDistance_Range {
    double From = 0, To = 0;
};

struct TDelta_Model;
class TTime_Delta;
class TChannels;

// The reference's channels over the compared lap or race, and the corners found on them.
struct TReference_Corners {
    std::shared_ptr<const TChannels> Channels;
    std::vector<TCorner> Corners;
};
// Throws TDelta_Error as Compute_Delta does for the reference.
TReference_Corners Make_Reference_Corners(std::shared_ptr<const TTrack> reference,
                                          const TGhost_Race& reference_race, int lap);

// Throws TDelta_Error: no records, a lap without time in a header, a lap out of range, records
// that do not cover the compared times or run back in time, a race of another number of laps,
// ghosts that are not comparable (another track).
// The result shares the tracks rather than copying their records (a ghost of a million records
// would cost as much again): make them with std::make_shared<const TTrack>(Build_Track(...)).
TTime_Delta Compute_Delta(std::shared_ptr<const TTrack> reference, const TGhost_Race& reference_race,
                          std::shared_ptr<const TTrack> other, const TGhost_Race& other_race,
                          const TDelta_Options& options = {});
TTime_Delta Compute_Delta(const TGhost_Source& reference, const TGhost_Source& other,
                          const TDelta_Options& options = {});

// Why other is of another track than reference by the tests that make Compute_Delta refuse it
// (its line far from the reference's over nearly all of it, off it over most of it, or its header's
// lines far from the reference's), compared over lap 1 to 3 of both or their races (0); nothing when
// both are of one track. One rule for the delta and for whatever sorts ghosts by track. Throws
// TDelta_Error where the question has no answer: no records, no time for the lap.
std::optional<TDelta_Error> Another_Track_Of(const TTrack& reference, const TGhost_Race& reference_race,
                                             const TTrack& other, const TGhost_Race& other_race, int lap);

class TTime_Delta {
  public:
    int Reference_Lap = 0, Other_Lap = 0; // 0: the race
    double Length = 0;                    // the reference's distance over the lap or race
    std::vector<TDelta_Anchor> Anchors;
    std::vector<TMini_Sector> Mini_Sectors; // each lap of the range in Mini_Sectors equal pieces
    // The reference's lap whose line and mini-sectors the ideal laps use: the compared lap, or
    // in a race the reference's fastest.
    int Ideal_Line_Lap = 0;
    std::vector<TIdeal_Lap> Ideal_Laps; // the reference's, the other's, both together
    std::vector<TDelta_Loss> Losses;    // the five largest, largest first
    std::vector<TDelta_Loss> Gains;     // where the delta fell most, the same way
    std::vector<TCorner> Corners;       // the reference's over the compared lap or race
    // The reference's channels over the compared lap or race, which its corners come from.
    std::shared_ptr<const TChannels> Reference_Channels;
    std::vector<TDistance_Range> Uncertain;

    // The samples in order of distance: the start, each reference record inside, each line, the
    // end. Each is made when asked (16 bytes a sample are kept), so that a walk over a million of
    // them costs no memory of its own; Samples() makes them all at once.
    std::size_t Sample_Count() const;
    TDelta_Sample Sample(std::size_t index) const;
    std::vector<TDelta_Sample> Samples() const;

    // Everything at a distance along the reference (clamped to 0 to Length), both cars' places
    // included: what a step along the line or the pointer over it asks for.
    TDelta_Sample At(double distance) const;
    // The reference's distance at a time since its start (the first, when it stood there a while).
    double Distance_At(double reference_time) const;
    // The two ghosts' tracks, as the delta read them.
    const TTrack& Reference_Track() const;
    const TTrack& Other_Track() const;
    // The other's channels over its compared lap or race, made when asked (a picture of its speed
    // wants them; most uses of a delta do not).
    TChannels Other_Channels() const;

  private:
    friend TTime_Delta Compute_Delta(std::shared_ptr<const TTrack>, const TGhost_Race&,
                                     std::shared_ptr<const TTrack>, const TGhost_Race&,
                                     const TDelta_Options&);
    std::shared_ptr<const TDelta_Model> model_;
};

} // namespace trailscope
