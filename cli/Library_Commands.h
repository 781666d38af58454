#pragma once

// The command line's ghost library: library scan, tracks, ranking, rename and me, and --top N of
// the commands that compare a ghost with others.

#include "Command_Line.h"
#include "Commands.h"

#include <string>
#include <vector>

namespace trailscope::cli {

int Run_Library(const TArguments& arguments, TStandard_Output& out);

// The options that every command taking --top shares: one line adds them to a command's table.
std::vector<TOption> Top_Options();

// With --top N: the ghost given (the only operand) followed by the N fastest others of its track
// in the library, at most Most_Others (saying so when N is more). 0, or the status of the
// failure, its message printed.
int Resolve_Top(const TCommand& command, TArguments& arguments);

} // namespace trailscope::cli
