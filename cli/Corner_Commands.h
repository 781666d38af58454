#pragma once

// The commands that say why the time goes: a ghost's channels, a reference's corners and its laps
// cut into corners and straights.

#include "Commands.h"

namespace trailscope::cli {

int Run_Corners(const TArguments& arguments, TStandard_Output& out);
int Run_Segments(const TArguments& arguments, TStandard_Output& out);
int Run_Channels(const TArguments& arguments, TStandard_Output& out);

} // namespace trailscope::cli
