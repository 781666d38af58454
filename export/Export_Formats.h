#pragma once

// The table of every trajectory format: its name on the command line, the suffix of its file,
// what it is for people and file dialogs, and its writer. The window's export choices, the
// command line's help, the tests and the fuzzer all come from it.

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
    std::string_view Name;        // on the command line
    std::string_view Suffix;      // after the base name
    std::string_view Description; // for help texts and choices: "AutoCAD command script"
    std::string_view Filter;      // for file dialogs: "AutoCAD scripts (*.Scr)"
    TExport_Write* Write;
};

// In the order in which help texts list them; the first is the default.
extern const std::span<const TExport_Format> Export_Formats;

// nullptr when no format has that name.
const TExport_Format* Find_Export_Format(std::string_view name);

} // namespace trailscope
