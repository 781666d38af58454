#pragma once

// What the headers say of the stretch of race two ghosts are compared over: its start and end on
// each ghost's clock, and the timing lines crossed inside it (each sector's end, each lap's start
// after the first), as the race model gives them.

#include "Delta.h"
#include "Ghost_Race.h"
#include "Track.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace trailscope {

// A timing line of a ghost's range: the start of a lap (Key 1) or of a sector (Key 2 to 4), or a
// lap's end (Key 0).
struct TTiming_Line {
    int Lap = 0, Key = 0;
    int Ends_Sector = 0; // the sector ending here; 0 at a lap's start
    std::uint32_t Time = 0;
};

struct TCompared_Range {
    TDelta_Role Role = TDelta_Role::Reference;
    int Lap = 0; // 0: the race
    std::uint32_t Start = 0, End = 0;
    bool Start_Is_Timing_Line = false;      // crossed at speed, not the race's start
    std::vector<int> Laps;                  // inside it, in order
    std::vector<TTiming_Line> Timing_Lines; // in time order, the last one at End
};

// "reference" or "other".
const char* Role_Name(TDelta_Role role);
// "the race" or "lap 2".
std::string Range_Name(int lap);

// Lap 1 to 3 of a ghost, or its race (0). Throws TDelta_Error when the header has no time for
// it or its times run past the clock.
TCompared_Range Compared_Range(const TGhost_Race& race, int lap, TDelta_Role role);

// The same timing line in two ranges: in a race, the same lap's; lap against lap, the same kind.
bool Same_Timing_Line(const TTiming_Line& a, const TTiming_Line& b, bool race);

// Throws TDelta_Error when a ghost has no records or its record times run back.
void Check_Records(const TTrack& track, TDelta_Role role);

// The records around a range: the last at or before its start to the first at or after its end,
// with up to two seconds more on either side (so that a match near the start or the finish finds
// the line on both sides of it), as [first, end). Throws TDelta_Error when the records do not
// cover the range.
std::pair<std::size_t, std::size_t> Records_Around(const TTrack& track, const TCompared_Range& range);

} // namespace trailscope
