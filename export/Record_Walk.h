#pragma once

// What the trajectory writers share: the walk over a ghost's position records (which record
// begins which section, which points each object holds), object names and the bounds.

#include "Base_Structure.h"
#include "Export_Options.h"
#include "Ghost_Layout.h"
#include "Ght_Seq_Export.h"
#include "Memory_Tools.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trailscope {

struct TPoint {
    std::int32_t X = 0, Y = 0, Z = 0; // stored, in 1/65536 units
    std::uint32_t Time = 0;           // of its record
    std::uint64_t Record = 0;         // its record's number
    bool Inter_Section = false;       // the previous section's last point, repeated
};

// Visits the position records in file order: begin_section(s, t) when a record of time t begins
// section s (by section only), then point(p) for every point of the current object, the
// inter-section point included. Returns the number of sections begun.
template <class Begin_Section, class Point>
std::uint32_t Walk_Records(const TFlexible_Byte_Array& image, const TExport_Options& options,
                           Begin_Section&& begin_section, Point&& point) {
    const TTime_Dword_Array table =
        options.By_Section ? Get_Section_Times(image, options.Is_Ght) : TTime_Dword_Array{};
    const std::uint64_t count = Record_Count(image, options.Is_Ght);
    const std::uint64_t start = Header_Offset(Seq_Offset::Records, options.Is_Ght);
    std::uint32_t next_section = 0;
    TPoint previous;
    for (std::uint64_t r = 0; r < count; ++r) {
        const auto record = static_cast<TCursor>(start + Record_Size * r);
        TCursor cursor = record;
        TPoint p;
        p.Record = r;
        p.Time = Read_Dword(image, cursor);
        // One section at most per record: after a jump in time the sections catch up one by one.
        if (next_section < table.size() && p.Time >= table[next_section]) {
            begin_section(next_section, p.Time);
            ++next_section;
            if (options.Include_Inter_Sections && next_section > 1) {
                TPoint repeated = previous;
                repeated.Inter_Section = true;
                point(repeated);
            }
        }
        cursor = record + Record_X;
        p.X = static_cast<std::int32_t>(Read_Dword(image, cursor));
        p.Y = static_cast<std::int32_t>(Read_Dword(image, cursor));
        p.Z = static_cast<std::int32_t>(Read_Dword(image, cursor));
        point(p);
        previous = p;
    }
    return next_section;
}

// The number of sections that a by-section export begins (1 for one object with records).
inline std::uint32_t Count_Sections(const TFlexible_Byte_Array& image, const TExport_Options& options) {
    if (!options.By_Section)
        return Record_Count(image, options.Is_Ght) > 0 ? 1 : 0;
    return Walk_Records(
        image, {.Is_Ght = options.Is_Ght, .By_Section = true, .Include_Inter_Sections = false},
        [](std::uint32_t, std::uint32_t) {}, [](const TPoint&) {});
}

// The name of an object: the base name made safe as for AutoCAD layers, "_" and the section's
// number by section; "0" (the default layer) for one object without a name.
std::string Object_Name(const TExport_Options& options, std::uint32_t section);

// The smallest box that holds every position record; all 0 without records.
struct TBounds {
    std::int64_t Min_X = 0, Max_X = 0, Min_Y = 0, Max_Y = 0, Min_Z = 0, Max_Z = 0;
};
TBounds Bounds_Of(const TFlexible_Byte_Array& image, bool is_ght);

// Three exact decimals (see Append_Exact_Decimal) joined by separator; returns the end.
char* Append_Exact_Point(char* out, std::int64_t a, std::int64_t b, std::int64_t c, char separator);

} // namespace trailscope
