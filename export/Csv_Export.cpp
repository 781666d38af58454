// CSV (RFC 4180): record,section,time_raw,time_s,x,y,z,lap,sector,speed, a row per position
// record. The last three came later, after the first seven, so that scripts reading those go on.

#include "Export_Formats.h"

#include "Coordinate_Text.h"
#include "Writer_Support.h"

#include <string>

namespace trailscope {

void Export_To_Csv(const TGhost_Source& ghost, TText_List& list, const TExport_Options& options) {
    list.Clear();
    list.Add("record,section,time_raw,time_s,x,y,z,lap,sector,speed");
    // Cut by section whatever the mode, for each record's lap and sector; the section column
    // counts only by section, as the objects do.
    const std::vector<TRace_Section>& kinds = ghost.Race().Sections;
    std::uint32_t section = 0;
    TPoint previous;
    Walk_Records(
        ghost, {.By_Section = true, .Include_Inter_Sections = false},
        [&](std::uint32_t s, std::uint32_t) { section = s; },
        [&](const TPoint& p) {
            const double speed = p.Record > 0 ? Record_Speed(previous, p) : -1;
            previous = p;
            list.Add_In_Place(3 * 20 + 4 * Max_Exact_Digits + 2 * 3 + 24 + 9, [&](char* out) {
                out = Append_Integer(out, p.Record);
                *out++ = ',';
                out = Append_Integer(out, options.By_Section ? section : 0);
                *out++ = ',';
                out = Append_Integer(out, p.Time);
                *out++ = ',';
                out = Append_Exact_Decimal(out, p.Time);
                *out++ = ',';
                out = Append_Exact_Point(out, p.X, p.Y, p.Z, ',');
                *out++ = ',';
                out = Append_Integer(out, kinds[section].Lap);
                *out++ = ',';
                out = Append_Integer(out, kinds[section].Sector);
                *out++ = ',';
                // Units a second to three decimals, rounded half up; empty where no time step
                // gives one.
                if (speed >= 0) {
                    const auto thousandths = static_cast<std::uint64_t>(speed * 1000 + 0.5);
                    out = Append_Integer(out, thousandths / 1000);
                    *out++ = '.';
                    const auto decimals = static_cast<unsigned>(thousandths % 1000);
                    *out++ = static_cast<char>('0' + decimals / 100);
                    *out++ = static_cast<char>('0' + decimals / 10 % 10);
                    *out++ = static_cast<char>('0' + decimals % 10);
                }
                return out;
            });
        });
}

} // namespace trailscope
