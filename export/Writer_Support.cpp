/*
 * Gives the trajectory writers their object names, bounds, object count and point text. Measuring
 * walks the records once before writing, so sizes and counts are known in advance.
 */
#include "Writer_Support.h"

#include "Coordinate_Text.h"
#include "Ght_Seq_Export.h"

#include <algorithm>

namespace trailscope {

std::string Object_Name(const TExport_Options& options, std::uint32_t section) {
    std::string name = Safe_Layer_Name(options.Name_Bytes());
    // The "0" fallback is not reached by section: an empty base name gives "_3" for section 3.
    if (options.By_Section)
        return name + "_" + std::to_string(section);
    return name.empty() ? "0" : name;
}

TRecord_Extent Measure_Records(const TGhost_Source& ghost, const TExport_Options& options) {
    TRecord_Extent b;
    bool first = true;
    const std::uint32_t sections = Walk_Records(
        ghost, {.By_Section = options.By_Section, .Include_Inter_Sections = false},
        [](std::uint32_t, std::uint32_t) {},
        [&](const TPoint& p) {
            // The first point seeds the box; starting from the zeros would stretch it to the
            // origin.
            if (first) {
                b.Min_X = b.Max_X = p.X, b.Min_Y = b.Max_Y = p.Y, b.Min_Z = b.Max_Z = p.Z;
                first = false;
            }
            b.Min_X = std::min<std::int64_t>(b.Min_X, p.X), b.Max_X = std::max<std::int64_t>(b.Max_X, p.X);
            b.Min_Y = std::min<std::int64_t>(b.Min_Y, p.Y), b.Max_Y = std::max<std::int64_t>(b.Max_Y, p.Y);
            b.Min_Z = std::min<std::int64_t>(b.Min_Z, p.Z), b.Max_Z = std::max<std::int64_t>(b.Max_Z, p.Z);
        });
    // Without sections there is one object if the walk delivered a point, otherwise none.
    b.Objects = options.By_Section ? sections : (first ? 0 : 1);
    return b;
}

// The caller's buffer must have room for three decimals and two separators.
char* Append_Exact_Point(char* out, std::int64_t a, std::int64_t b, std::int64_t c, char separator) {
    out = Append_Exact_Decimal(out, a);
    *out++ = separator;
    out = Append_Exact_Decimal(out, b);
    *out++ = separator;
    return Append_Exact_Decimal(out, c);
}

} // namespace trailscope
