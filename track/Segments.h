#pragma once

// Each lap of the reference's line cut into its corners and the straights between them, and what
// each ghost did in every piece: its time, what it lost or gained there, how fast it came in and
// went out, and its lowest speed through a corner or its highest along a straight. No Qt.
//
// A lap's pieces tile it: the lap's start to T1's entry, T1 (entry to exit, as Find_Corners has
// it), T1's exit to T2's entry, …, the last corner's exit to the lap's end. A straight of no length
// (a corner that begins on the lap line) is none; corners of a later lap that would overlap are
// cut where the one before ends, so that nothing is counted twice.
//
// A piece's delta is the delta at its end less the delta at its start, so that a lap's pieces add
// up to the lap's delta exactly (the delta at its end less that at its start: the headers' lap
// time difference, except at the race's start, which is no line). The other's time in a piece is
// the reference's plus that delta; its speeds are its own channels' at the moments it passed the
// piece's ends, and its lowest and highest those of its records between them, the ends included.

#include "Channels.h"
#include "Corners.h"
#include "Delta.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace trailscope {

enum class TSegment_Kind { Straight, Corner };

// A piece of one lap, as distances along the reference's line from the start of the lap or race.
struct TSegment {
    TSegment_Kind Kind = TSegment_Kind::Straight;
    int Lap = 0;
    int Corner = 0; // a corner's number
    // A straight's ends: the corner it leaves (0: the lap's start) and the one it leads to (0: the
    // lap's end).
    int After = 0, Before = 0;
    double From = 0, To = 0;
};

// One ghost in one piece.
struct TSegment_Run {
    double Time = 0;  // from the piece's start to its end, seconds
    double Delta = 0; // against the reference (0 for its own)
    double Entry_Speed = Absent, Exit_Speed = Absent;
    double Min_Speed = Absent, Top_Speed = Absent; // within the piece, its ends included
    bool Uncertain = false;                        // the delta is uncertain somewhere in it
};

// The pieces of a lap or race and each ghost's runs: Runs[0] the reference's, Runs[k] the k-th
// other's, a run a piece.
struct TSegment_Table {
    int Lap = 0; // 0: the race
    std::vector<TSegment> Segments;
    std::vector<std::vector<TSegment_Run>> Runs;
};

// The pieces of each lap of the reference's channels, in order, with its corners (Find_Corners's).
std::vector<TSegment> Cut_Into_Segments(const TChannels& reference, const std::vector<TCorner>& corners);

std::vector<TSegment_Run> Reference_Segment_Runs(const TChannels& reference,
                                                 const std::vector<TSegment>& segments);
// Another's, through its delta against the reference and its own channels over the delta's lap
// of it.
std::vector<TSegment_Run> Other_Segment_Runs(const TChannels& other, const TTime_Delta& delta,
                                             const std::vector<TSegment>& segments);

// The whole table: the reference's channels, each other's delta against it and its channels, in
// the same order.
TSegment_Table Segment_Table(const TChannels& reference, std::span<const TTime_Delta> deltas,
                             std::span<const TChannels> others);

// "T7", "T7 exit to T8", "Lap start to T1", "T9 exit to lap end", "Whole lap".
std::string Segment_Name(const TSegment& segment);

// The pieces where the other lost most (gains: gained most), at most count of them, largest
// first; only those where it lost (gained) anything at all.
std::vector<std::size_t> Segments_Most(const std::vector<TSegment_Run>& runs, std::size_t count, bool gains);

// Why: "T7 exit to T8: -0.06 s, exit of T7 1.0 faster, top speed +0.7", "T3: +0.04 s, entry
// 2.0 slower, slowest -1.1, exit 0.5 slower"; "Lap 2, " before it where the race has several
// laps, " (uncertain)" after it. Speeds in units a second, differences to a tenth, omitted
// where either is absent.
std::string Segment_Text(const TSegment& segment, const TSegment_Run& reference, const TSegment_Run& other,
                         bool name_lap);

} // namespace trailscope
