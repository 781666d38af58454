#pragma once

// The walk over a ghost's position records that every writer shares: which record begins which
// section, and which points each object holds.

#include "Base_Structure.h"
#include "Ghost_Layout.h"
#include "Ght_Seq_Export.h"
#include "Memory_Tools.h"

#include <cstdint>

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
std::uint32_t Walk_Records(const TFlexible_Byte_Array& image, bool by_section, bool include_inter_sections,
                           bool is_ght, Begin_Section&& begin_section, Point&& point) {
    const TTime_Dword_Array table = by_section ? Get_Section_Times(image, is_ght) : TTime_Dword_Array{};
    const std::uint64_t count = Record_Count(image, is_ght);
    const std::uint64_t start = Header_Offset(Seq_Offset::Records, is_ght);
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
            if (include_inter_sections && next_section > 1) {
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
inline std::uint32_t Count_Sections(const TFlexible_Byte_Array& image, bool by_section, bool is_ght) {
    if (!by_section)
        return Record_Count(image, is_ght) > 0 ? 1 : 0;
    return Walk_Records(image, true, false, is_ght, [](std::uint32_t, std::uint32_t) {}, [](const TPoint&) {});
}

} // namespace trailscope
