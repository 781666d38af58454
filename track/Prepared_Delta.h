#pragma once

// The delta between two ghosts made ready to draw: at a million records the delta takes a third
// of a second and reading its samples for the plot and the map as long again, so a window makes
// all of it at once, off its own thread, with the speed traces and corners of both.

#include "Delta.h"
#include "Delta_Drawing.h"
#include "Prepared_Traces.h"
#include "Slip_Colouring.h"

#include <cstdint>
#include <memory>

namespace trailscope {

struct TPrepared_Delta {
    std::shared_ptr<const TTime_Delta> Delta;
    std::shared_ptr<const TDelta_Curve> Curve;
    std::shared_ptr<const TSlip_Colouring> Slip; // of the reference's track
    // The ghost time on the reference's clock that the delta's lap (or race) begins at.
    std::uint32_t Start = 0;
    // The speed traces and corners of both ghosts, the reference's first.
    std::shared_ptr<const TPrepared_Traces> Traces;
};

// Throws TDelta_Error as Compute_Delta does.
std::shared_ptr<const TPrepared_Delta> Prepare_Delta(std::shared_ptr<const TTrack> reference,
                                                     const TGhost_Race& reference_race,
                                                     std::shared_ptr<const TTrack> other,
                                                     const TGhost_Race& other_race,
                                                     const TDelta_Options& options);

} // namespace trailscope
