#pragma once

// The speed traces and the corners of a reference and the ghosts compared with it, made ready to
// draw: the channels of each ghost, their traces along the reference's line, the corners of that
// line and each ghost's run through them, and each lap cut into those corners and the straights
// between them with each ghost's run through every piece. A window makes them off its own thread, with the
// delta when there is one.

#include "Channels.h"
#include "Corners.h"
#include "Delta.h"
#include "Segments.h"
#include "Traces.h"

#include <memory>
#include <span>
#include <vector>

namespace trailscope {

struct TPrepared_Traces {
    double Length = 0;                          // of the reference's lap or race
    std::shared_ptr<const TChannels> Reference; // its places and channels at any distance
    std::vector<TTrace> Traces;                 // [0] the reference's, [k] the k-th other's
    TCorner_Table Corners;                      // Runs as Traces
    TSegment_Table Segments;                    // each lap in corners and straights; Runs as Traces
    // As Traces: a ghost left out of the comparison (of another track), its trace empty and its
    // runs absent. Empty: none is.
    std::vector<bool> Left_Out;
    bool Is_Left_Out(std::size_t ghost) const { return ghost < Left_Out.size() && Left_Out[ghost]; }
};

// Another ghost against the reference, as its delta was made.
struct TTraced_Ghost {
    std::shared_ptr<const TTrack> Track;
    const TGhost_Race* Race = nullptr;
    const TTime_Delta* Delta = nullptr;
};

// The reference's lap (0: the race) and the others' deltas against that lap. Throws TDelta_Error
// as Compute_Channels does for a ghost.
std::shared_ptr<const TPrepared_Traces> Prepare_Traces(std::shared_ptr<const TTrack> reference,
                                                       const TGhost_Race& reference_race, int lap,
                                                       std::span<const TTraced_Ghost> others);

} // namespace trailscope
