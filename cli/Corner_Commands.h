#pragma once

// The commands that say why the time goes: a ghost's channels and a reference's corners.

#include "Commands.h"

namespace trailscope::cli {

int Run_Corners(const TArguments& arguments, TStandard_Output& out);
int Run_Channels(const TArguments& arguments, TStandard_Output& out);

} // namespace trailscope::cli
