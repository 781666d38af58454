#pragma once

// The command that writes one page to watch and share a race: the map, the plots, the tables and
// the replay of a reference and its others.

#include "Commands.h"

namespace trailscope::cli {

int Run_Page(const TArguments& arguments, TStandard_Output& out);

} // namespace trailscope::cli
