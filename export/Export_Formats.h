#pragma once

// The table of every trajectory format: its name on the command line, the suffix of its file
// and its writer. The window, the command line, the tests and the fuzzer all go through it.

#include "Base_Structure.h"
#include "Export_Options.h"
#include "Ghost_Source.h"
#include "Text_List.h"

#include <span>
#include <string_view>

namespace trailscope {

// A writer fills the list with the ghost's trajectory as the options ask.
using TExport_Write = void(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options);

struct TExport_Format {
    std::string_view Name;
    std::string_view Suffix;
    TExport_Write* Write;
};

// In the order in which help texts list them; the first is the default.
extern const std::span<const TExport_Format> Export_Formats;

// nullptr when no format has that name.
const TExport_Format* Find_Export_Format(std::string_view name);

} // namespace trailscope
