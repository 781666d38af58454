#pragma once

// Where the other ghost lost time and where it gained: the stretches where the delta rose, and
// where it fell, largest first.

#include "Corners.h"
#include "Delta.h"
#include "Delta_Model.h"

#include <vector>

namespace trailscope {

// Rises of Delta that fall back less than the hysteresis (seconds) on the way: the five largest,
// largest first, each with the reference's laps and sectors at its ends and whether it overlaps
// an uncertain stretch.
// Gains: the falls, found alike, their Loss below 0.
std::vector<TDelta_Loss> Find_Losses(const TDelta_Model& model, double hysteresis, bool gains = false);

// Each stretch's corners: the first and last corner of the reference it overlaps.
void Name_Corners(std::vector<TDelta_Loss>& stretches, const std::vector<TCorner>& corners);

} // namespace trailscope
