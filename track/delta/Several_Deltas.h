#pragma once

// One reference against several others: a delta each, made side by side on a few threads.

#include "Delta.h"

#include <exception>
#include <optional>
#include <span>
#include <vector>

namespace trailscope {

// A delta, or what stopped it (a TDelta_Error, an input/output error reading the other...); neither
// when it was not begun.
struct TDelta_Outcome {
    std::optional<TTime_Delta> Delta;
    std::exception_ptr Error;
};

// The reference against each other in order, all with the same options, on up to threads threads
// (each delta is independent of the others). The reference's track, and its channels and corners,
// are made once here and shared by every delta; each other's track is built on the thread that compares it.
// An other that fails for its own sake (TDelta_Error naming the other) has its error and the rest go on;
// after any other failure the others not yet begun are not begun, since a caller reports only the first such
// failure in order: every other before a failed one was begun before it and so has its outcome. Throws what
// building the reference's track throws.
std::vector<TDelta_Outcome> Compute_Deltas(const TGhost_Source& reference,
                                           std::span<const TGhost_Source* const> others,
                                           const TDelta_Options& options, unsigned threads = 2);

} // namespace trailscope
