#pragma once

// Where the other ghost lost time: the stretches where the delta rose, largest first.

#include "Delta.h"
#include "Delta_Model.h"

#include <vector>

namespace trailscope {

// Rises of Delta that fall back less than the hysteresis (seconds) on the way: the five largest,
// largest first, each with the reference's laps and sectors at its ends and whether it overlaps
// an uncertain stretch.
std::vector<TDelta_Loss> Find_Losses(const TDelta_Model& model, double hysteresis);

} // namespace trailscope
