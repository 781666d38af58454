#pragma once

// A lap cut into corners and straights, written out: a table for people, CSV and JSON for scripts.

#include "Segments.h"

#include <cstddef>
#include <string>
#include <vector>

namespace trailscope {

// Each lap's pieces with a row per ghost, the lap's whole after them, then where each other loses
// and gains most (at most top pieces each; none for 0). Names[0] the reference's, then the others'
// in order, as given. Times are the differences of the clocks at the pieces' ends as shown, so
// that the pieces add up to the lap as shown, and a delta is the difference of the times shown.
std::string Segments_Text(const TSegment_Table& table, const std::vector<std::string>& names,
                          std::size_t top = 5);
std::string Segments_Csv(const TSegment_Table& table, const std::vector<std::string>& names);
std::string Segments_Json(const TSegment_Table& table, const std::vector<std::string>& names);

} // namespace trailscope
