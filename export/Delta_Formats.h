#pragma once

// The table of the delta's formats, as Export_Formats.h is of the trajectory's: its name on the
// command line, what it is for help texts, whether it has rows along the distance, and its
// writer. The command line's parsing and help come from it.

#include "Delta.h"
#include "Text_List.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trailscope {

// The ghosts' file names as given, the bytes the system knows them by: the reference's and the
// others' in order. For_Terminal: a terminal shows the output, which would obey an escape
// sequence or a CR in a name.
struct TDelta_Names {
    std::string Reference;
    std::vector<std::string> Others;
    bool For_Terminal = false;
};

// A writer passes the deltas of the reference against each other (one a name of Others) on to
// write as the format has it; step is that of the rows (0: the delta's own samples), for the
// formats that have rows. With one other, each writes what it wrote before several could be
// given.
using TDelta_Write = void(std::span<const TTime_Delta> deltas, const TDelta_Names& names, double step,
                          const TText_List::TSink& write);

struct TDelta_Format {
    std::string_view Name;        // on the command line
    std::string_view Description; // for help texts: "a table of rows"
    bool Has_Rows;                // a row every step along the reference
    bool Takes_Several;           // has a form for several others
    TDelta_Write* Write;
};

// In the order in which help texts list them; the first is the default.
extern const std::span<const TDelta_Format> Delta_Formats;

// nullptr when no format has that name.
const TDelta_Format* Find_Delta_Format(std::string_view name);

} // namespace trailscope
