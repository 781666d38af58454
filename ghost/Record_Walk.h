#pragma once

// The walk over a ghost's position records in file order, cut by the race's sections: what the
// writers, the track and the delta read the records through.

#include "Ghost_Layout.h"
#include "Ghost_Source.h"

#include <cstdint>

namespace trailscope {

struct TPoint {
    std::int32_t X = 0, Y = 0, Z = 0; // stored, in 1/65536 units
    std::uint32_t Time = 0;           // of its record
    std::uint64_t Record = 0;         // its record's number
    bool Inter_Section = false;       // the previous section's last point, repeated
};

// The little-endian dword at p; a record is checked once as a whole, then read at fixed offsets.
inline std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

struct TWalk_Options {
    bool By_Section = false;            // begin the race's sections
    bool Include_Inter_Sections = true; // by section: repeat a section's last point in the next
};

// Units a second from one record to the next: their distance over their time step; -1 when the
// time does not move on, never a division by zero.
double Record_Speed(const TPoint& from, const TPoint& to);

// Visits the position records in file order: begin_section(s, t) when a record of time t begins
// section s (by section only), then point(p) for every point of the current object, the
// inter-section point included. Returns the number of sections begun.
template <class Begin_Section, class Point>
std::uint32_t Walk_Records(const TGhost_Source& ghost, const TWalk_Options& options,
                           Begin_Section&& begin_section, Point&& point) {
    const TTime_Dword_Array table = options.By_Section ? ghost.Race().Section_Times() : TTime_Dword_Array{};
    std::uint32_t next_section = 0;
    std::uint64_t r = 0;
    TPoint previous;
    ghost.For_Each_Block([&](const std::uint8_t* records, std::size_t count) {
        for (const std::uint8_t* record = records; record != records + count * Record_Size;
             record += Record_Size) {
            TPoint p;
            p.Record = r++;
            p.Time = Le32(record);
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
            p.X = static_cast<std::int32_t>(Le32(record + Record_X));
            p.Y = static_cast<std::int32_t>(Le32(record + Record_Y));
            p.Z = static_cast<std::int32_t>(Le32(record + Record_Z));
            point(p);
            previous = p;
        }
    });
    return next_section;
}

} // namespace trailscope
