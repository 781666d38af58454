#pragma once

// The race as a ghost's header tells it: the header read once, and the race cut into sections
// (the grid, each lap's counted sectors, after the finish): which sectors count, when each
// section and each lap begins, and the ghost's clock. The summary, the writers, the comparison,
// the track and the delta read the race from here.

#include "Base_Structure.h"
#include "Ghost_Layout.h"

#include <cstdint>
#include <vector>

namespace trailscope {

inline constexpr std::uint32_t Section_Sentinel = 0x7FFFFFFF;

// The ghost's clock counts 1/65536 s.
inline constexpr double Ghost_Tick = 1.0 / 65536;

// Seconds from start to time on the ghost's clock; negative before start.
inline double Seconds_Since(std::uint32_t time, std::uint32_t start) {
    return (double(time) - double(start)) * Ghost_Tick;
}

// One section of the race: a lap's sector, or the time before the start or after the finish.
struct TRace_Section {
    std::uint8_t Lap = 0, Sector = 0; // 1 to 3 and 1 to 4 in the race; 0 and 0 outside it
    bool Finished = false;            // after the finish
    std::uint32_t Start = 0;          // the ghost time at which it begins
    std::uint32_t Length = 0;         // the sector's time from the header; 0 outside the race

    bool In_Race() const { return Lap != 0; }
};

struct TGhost_Race {
    TGhost_Header Header;
    // The grid (from 0), each counted sector of each lap (sectors 1 to 3 of every lap, sector 4
    // when its time is not 0) starting at the time before race plus the sectors before it, in
    // wrapping 32-bit arithmetic, then after the finish twice: from the finish, and from the
    // sentinel that no record reaches. 12 to 15 sections.
    std::vector<TRace_Section> Sections;
    // The header's times add up past the end of the 32-bit clock: the starts above wrapped.
    bool Beyond_Clock = false;

    // The time at which each section begins, in their order: the section table.
    TTime_Dword_Array Section_Times() const;
    // The ghost time at which lap 1 to 3 begins (its first sector's start); for 0, or a lap the
    // header does not count, the race's start.
    std::uint32_t Lap_Start(int lap) const;
};

TGhost_Race Read_Race(const TFlexible_Byte_Array& image, TGhost_Kind kind);

} // namespace trailscope
