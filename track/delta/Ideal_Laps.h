#pragma once

// The ideal laps: the best of each mini-sector over the laps of the reference, of the other, and
// of both, put together.

#include "Delta.h"
#include "Reference_Path.h"

#include <vector>

namespace trailscope {

// Across the reference's line from from to to in count equal pieces: each lap of each ghost
// crossing the planes across the line at the pieces' ends within reach of it. The reference's,
// the other's and both together, in that order.
std::vector<TIdeal_Lap> Ideal_Laps(const TReference_Path& line, double from, double to,
                                   const TTrack& reference, const TGhost_Race& reference_race,
                                   const TTrack& other, const TGhost_Race& other_race, int count,
                                   double reach);

} // namespace trailscope
