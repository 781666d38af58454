#pragma once

// Opening a ghost file: its kind from its name, then the load. For the window and the command
// line alike.

#include "Base_Structure.h"
#include "Ghost_Source.h"
#include "Memory_IO.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trailscope {

// The kind of ghost that a file name's extension names, ".seq" or ".ght" in any letter case;
// nothing for any other extension. The extension runs from the name's last
// "." to its end, unless a path separator follows that ".".
std::optional<TGhost_Kind> Ghost_Kind_Of(std::string_view file_name);

// Opens a ghost as the window's open command does: empties the image, tests the extension
// (Load_Bad_Extension, kind left as it was), sets the kind and loads the file. Throws TIo_Error.
TLoad_Result Open_Ghost_File(const std::string& file_name, TFlexible_Byte_Array& image, TGhost_Kind& kind);

// Opens a ghost to be read in blocks, with the same result codes: the command line's way, whose
// memory does not grow with the ghost. Throws TIo_Error.
TLoad_Result Open_Ghost_Stream(const std::string& file_name, std::unique_ptr<TGhost_Source>& ghost);

} // namespace trailscope
