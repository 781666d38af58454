#pragma once

// The export as the window and the command line run it: the user's settings (a format of the
// table, the layer base name as the user typed it) turned into a file or a stream of bytes.

#include "Base_Structure.h"
#include "Export_Formats.h"
#include "Text_List.h"

#include <string>

namespace trailscope {

struct TExport_Settings {
    const TExport_Format* Format = &Export_Formats[0];
    bool By_Section = false;
    bool Include_Inter_Sections = true;
    std::string Base_Name; // the layer base name as the user sees it, UTF-8
};

// The writer's options: the base name as single bytes, as the ghost's own names are.
TExport_Options Export_Options_Of(const TExport_Settings& settings);

// Fills the list with the export of the ghost; a list with a sink passes it on as it is made.
void Write_Export(const TGhost_Source& ghost, const TExport_Settings& settings, TText_List& list);

// The whole export in memory.
TText_List Build_Export(const TGhost_Source& ghost, const TExport_Settings& settings);

// The base name followed by the format's suffix, in folder unless the base name is absolute.
std::string Export_File_Path(const TExport_Settings& settings, const std::string& folder);

// Writes the export atomically as the file; returns whether a file was replaced. Throws TIo_Error.
bool Save_Export(const TGhost_Source& ghost, const TExport_Settings& settings, const std::string& file_name);

} // namespace trailscope
