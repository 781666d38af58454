#pragma once

// The corners of a reference's line, and what each ghost did in them: where it braked, how fast
// it went in, through the apex and out, and what it lost or gained there. No Qt.
//
// A corner is where the reference's line bends tighter than Curvature (its curvature channel),
// bends closer than Merge_Gap along the line being one corner (a chicane, a double apex), and
// turning Min_Turn at least in all (a wobble on a straight is none). Its entry and exit are where
// the curvature crosses Curvature. Its apex is where the reference is slowest in it: the middle of
// the records within Apex_Tolerance of its lowest speed (a car holding its speed through a bend
// has its apex in the middle of that stretch); where the slowest is at the corner's entry or exit
// (the car still braking out of it, or already accelerating in), the place of highest curvature.
//
// Corners are found on the first lap compared and numbered T1, T2, … in lap order; in a race each
// later lap has the same corners, at the places of its own line nearest to the first lap's entry
// and exit, so that T3 is the same bend in every lap.
//
// Each ghost's braking into a corner, read on its records (so that no span of the speed channel
// blurs it): going back from where it was slowest in the corner, the fall of its speed, a rise of
// less than Lift units a second on the way not ending it; none where it slowed by less than Lift.
// The search goes back at most to the previous corner's apex. Its braking point is where the
// deceleration that brings it down to the slowest begins: the joint of the two straight lines
// that fit its speed against time best, from the start of the fall to where the braking eases to
// half its peak. Where the line before the joint slows at less than Braking_Share of the
// braking's rate, the car lifted, coasted or drifted first: it has a lift point at the start of
// the fall if it lost at least Lift units a second before braking. Otherwise it braked from the
// start of the fall, and has no lift point.
//
// Another ghost is put on the reference's line as the delta matches it: its entry and exit are the
// moments it passed the reference's entry and exit, its slowest place and braking point the
// reference's distance where it was at that moment.

#include "Channels.h"
#include "Delta.h"

#include <optional>
#include <string>
#include <vector>

namespace trailscope {

struct TCorner_Options {
    double Curvature = 1.0 / 200;  // 1/units: a radius under 200 units
    double Merge_Gap = 20;         // units
    double Min_Turn = 0.2;         // radians, about 11 degrees
    double Apex_Tolerance = 0.005; // of the lowest speed
    double Lift = 0.5;             // units a second
    double Braking_Share = 1.0 / 3;
};

// One ghost in one corner, its places as the reference's distances.
struct TCorner_Run {
    std::optional<double> Braking_Point, Lift_Point;
    double Entry_Speed = 0, Min_Speed = 0, Min_Speed_At = 0, Exit_Speed = 0; // NaN: absent
    double Time = 0;                                                         // from entry to exit
    double Delta = 0, Delta_Before_Apex = 0, Delta_After_Apex = 0;           // against the reference
    bool Uncertain = false; // the delta is uncertain somewhere in the corner
};

// The corners of the reference's lap or race (its channels').
std::vector<TCorner> Find_Corners(const TChannels& reference, const TCorner_Options& options = {});

// The reference's own run through each corner: its deltas 0.
std::vector<TCorner_Run> Reference_Runs(const TChannels& reference, const std::vector<TCorner>& corners,
                                        const TCorner_Options& options = {});
// Another's, through the delta of it against the reference and its own channels over the
// delta's lap of it (Other_Lap).
std::vector<TCorner_Run> Other_Runs(const TChannels& other, const TTime_Delta& delta,
                                    const std::vector<TCorner>& corners, const TCorner_Options& options = {});

// The corners of a reference's lap or race and each ghost's run through them: Runs[0] the
// reference's, Runs[k] the k-th other's, each a run a corner.
struct TCorner_Table {
    int Lap = 0; // 0: the race
    std::vector<TCorner> Corners;
    std::vector<std::vector<TCorner_Run>> Runs;
};

// "T3: brakes 12.4 units later, 2.1 units/s slower at the apex, gains 0.042 s", "T5: lifts 170.2
// units before braking, brakes 26.0 units later, …", or "T3 (lap 2): …" where a race has several
// laps: each number the difference of the values the corner table shows.
std::string Corner_Text(const TCorner& corner, const TCorner_Run& reference, const TCorner_Run& other,
                        bool name_lap);

} // namespace trailscope
