#pragma once

// The writers of the two scripts that the window exports too (AutoCAD, 3ds Max), and how they make
// a name safe for each script's syntax.

#include "Base_Structure.h"
#include "Export_Options.h"
#include "Ghost_Source.h"
#include "Text_List.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trailscope {

// The writers fill the list with a script of the position records: one object, or one per
// section of the section table, with the last point of a section repeated at the start of the
// next when asked. Names are made safe for the script's syntax.

// AutoCAD command script: a layer and a LINE chain per object.
void Export_To_Scr(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options);

// 3ds Max MAXScript: a spline shape of corner knots per object.
void Export_To_Ms(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options);

// "_" for every character that AutoCAD refuses in a layer name or reads as Enter, and DEL.
std::string Safe_Layer_Name(std::string_view name);

// The name escaped for a MAXScript string literal.
std::string Safe_Max_Name(std::string_view name);

} // namespace trailscope
