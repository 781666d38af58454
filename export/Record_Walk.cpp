/*
 * Gives the trajectory writers object names, the box around the records and points as text; the
 * box comes from the shared record walk, the other two from their arguments alone.
 */
#include "Record_Walk.h"

#include "Coordinate_Text.h"

#include <algorithm>

namespace trailscope {

std::string Object_Name(const TExport_Options& options, std::uint32_t section) {
    std::string name = Safe_Layer_Name(options.Base_Name);
    if (options.By_Section)
        return name + "_" + std::to_string(section);
    return name.empty() ? "0" : name;
}

TBounds Bounds_Of(const TFlexible_Byte_Array& image, bool is_ght) {
    TBounds b;
    bool first = true;
    Walk_Records(
        image, {.Is_Ght = is_ght}, [](std::uint32_t, std::uint32_t) {},
        [&](const TPoint& p) {
            // The first point sets all six limits, since growing from the zero defaults would pull
            // in the origin: X from 5 to 9 would give 0 to 9.
            if (first) {
                b = {p.X, p.X, p.Y, p.Y, p.Z, p.Z};
                first = false;
            }
            b.Min_X = std::min<std::int64_t>(b.Min_X, p.X), b.Max_X = std::max<std::int64_t>(b.Max_X, p.X);
            b.Min_Y = std::min<std::int64_t>(b.Min_Y, p.Y), b.Max_Y = std::max<std::int64_t>(b.Max_Y, p.Y);
            b.Min_Z = std::min<std::int64_t>(b.Min_Z, p.Z), b.Max_Z = std::max<std::int64_t>(b.Max_Z, p.Z);
        });
    return b;
}

// The buffer at out must have room for three decimals and both separators.
char* Append_Exact_Point(char* out, std::int64_t a, std::int64_t b, std::int64_t c, char separator) {
    out = Append_Exact_Decimal(out, a);
    *out++ = separator;
    out = Append_Exact_Decimal(out, b);
    *out++ = separator;
    return Append_Exact_Decimal(out, c);
}

} // namespace trailscope
