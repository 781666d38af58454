// CSV (RFC 4180): record,section,time_raw,time_s,x,y,z, a row per position record.

#include "Export_Formats.h"

#include "Coordinate_Text.h"
#include "Record_Walk.h"

#include <string>

namespace trailscope {

void Export_To_Csv(const TFlexible_Byte_Array& image, TText_List& list, const TExport_Options& options) {
    list.Clear();
    list.Add("record,section,time_raw,time_s,x,y,z");
    std::uint32_t section = 0;
    std::string row;
    char buffer[3 * Max_Exact_Digits + 3];
    Walk_Records(
        image, {.Is_Ght = options.Is_Ght, .By_Section = options.By_Section, .Include_Inter_Sections = false},
        [&](std::uint32_t s, std::uint32_t) { section = s; },
        [&](const TPoint& p) {
            row = std::to_string(p.Record) + "," + std::to_string(section) + "," + std::to_string(p.Time) +
                  "," + Exact_Decimal(p.Time) + ",";
            row.append(buffer, Append_Exact_Point(buffer, p.X, p.Y, p.Z, ','));
            list.Add(row);
        });
}

} // namespace trailscope
