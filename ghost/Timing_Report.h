#pragma once

// The plain-text timing report that the window copies to the clipboard and `report` prints.

#include "Ghost_Summary.h"

#include <string>

namespace trailscope {

// The plain-text timing report of the shown texts, CR LF after every line. Lap lines and the
// first sector of each lap are always there; sectors 2 to 4 only when their text is not empty.
std::string Build_Timing_Report(const TGhost_Summary& shown);

} // namespace trailscope
