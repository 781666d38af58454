// CSV (RFC 4180): record,section,time_raw,time_s,x,y,z, a row per position record.

#include "Export_Formats.h"

#include "Coordinate_Text.h"
#include "Record_Walk.h"

#include <string>

namespace trailscope {

void Export_To_Csv(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options) {
    list.Clear();
    list.Add("record,section,time_raw,time_s,x,y,z");
    std::uint32_t section = 0;
    Walk_Records(
        ghost, {.By_Section = options.By_Section, .Include_Inter_Sections = false},
        [&](std::uint32_t s, std::uint32_t) { section = s; },
        [&](const TPoint& p) {
            list.Add_In_Place(20 + 1 + 10 + 1 + 10 + 1 + 4 * Max_Exact_Digits + 3, [&](char* out) {
                out = Append_Integer(out, p.Record);
                *out++ = ',';
                out = Append_Integer(out, section);
                *out++ = ',';
                out = Append_Integer(out, p.Time);
                *out++ = ',';
                out = Append_Exact_Decimal(out, p.Time);
                *out++ = ',';
                return Append_Exact_Point(out, p.X, p.Y, p.Z, ',');
            });
        });
}

} // namespace trailscope
