#pragma once

// What the trajectory writers share beside the record walk: object names, the bounds and the
// number of objects, exact points.

#include "Export_Options.h"
#include "Ghost_Source.h"
#include "Writer_Support.h"

#include <cstdint>
#include <string>

namespace trailscope {

// The name of an object: the base name made safe as for AutoCAD layers, "_" and the section's
// number by section; "0" (the default layer) for one object without a name.
std::string Object_Name(const TExport_Options& options, std::uint32_t section);

// What a writer must know before it writes: the smallest box that holds every position record
// (all 0 without records) and the number of objects it will write. One pass over the records.
struct TRecord_Extent {
    std::int64_t Min_X = 0, Max_X = 0, Min_Y = 0, Max_Y = 0, Min_Z = 0, Max_Z = 0;
    std::uint32_t Objects = 0;
};
TRecord_Extent Measure_Records(const TGhost_Source& ghost, const TExport_Options& options);

// Three exact decimals (see Append_Exact_Decimal) joined by separator; returns the end.
char* Append_Exact_Point(char* out, std::int64_t a, std::int64_t b, std::int64_t c, char separator);

} // namespace trailscope
