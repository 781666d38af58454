#pragma once

// The export as the window and the command line run it: a format of the table and the user's
// options turned into a file or a stream of bytes.

#include "Export_Formats.h"
#include "Text_List.h"

#include <string>
#include <string_view>

namespace trailscope {

// Fills the list with the export of the ghost; a list with a sink passes it on as it is made.
void Write_Export(const TGhost_Source& ghost, const TExport_Format& format, const TExport_Options& options,
                  TText_List& list);

// The base name followed by the format's suffix, in folder unless the base name is absolute.
// On Windows the file name is made one that Windows can hold (Windows_File_Name); the layer
// names inside the file keep the base name as it is.
std::string Export_File_Path(const TExport_Format& format, const TExport_Options& options,
                             const std::string& folder);

// A file name that Windows can hold: \ / : * ? " < > | and control characters become "_", a
// device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, with any extension) gets "_" before it, and
// dots or spaces at the end, which Windows drops, become "_". Other names stay as they are.
std::string Windows_File_Name(std::string_view name);

// Writes the export atomically as the file; returns whether a file was replaced. Throws TIo_Error.
bool Save_Export(const TGhost_Source& ghost, const TExport_Format& format, const TExport_Options& options,
                 const std::string& file_name);

} // namespace trailscope
