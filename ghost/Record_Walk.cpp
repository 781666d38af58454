/*
 * Computes the speed between two records from stored positions and times, both scaled by 65536.
 */
#include "Record_Walk.h"

#include <cmath>

namespace trailscope {

double Record_Speed(const TPoint& from, const TPoint& to) {
    if (to.Time <= from.Time)
        return -1;
    // Widened before the subtraction, since two 32-bit coordinates can lie further apart than 32
    // bits hold.
    const double dx = double(to.X) - from.X, dy = double(to.Y) - from.Y, dz = double(to.Z) - from.Z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz) / 65536.0; // no overflow below 2^33
    return distance / ((to.Time - from.Time) / 65536.0);
}

} // namespace trailscope
