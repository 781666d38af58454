/*
 * Turns the header's times into a list of sections with running start times, then answers section
 * and lap starts from that list. Read_Race has to fill the list before the two lookups mean
 * anything.
 */
#include "Ghost_Race.h"

namespace trailscope {

TGhost_Race Read_Race(const TFlexible_Byte_Array& image, TGhost_Kind kind) {
    TGhost_Race race{.Header = Read_Ghost_Header(image, kind)};
    const TGhost_Times& times = race.Header.Times;
    race.Sections.push_back({});
    std::uint32_t start = times.Before_Race;
    std::uint64_t unwrapped = times.Before_Race;
    for (std::uint8_t lap = 1; lap <= 3; ++lap) {
        for (std::uint8_t sector = 1; sector <= 4; ++sector) {
            const std::uint32_t length = times.Sectors[lap - 1][sector - 1];
            // Just the fourth sector may drop out; a zero in sectors 1 to 3 keeps its section,
            // with the same start as the next.
            if (sector == 4 && length == 0)
                continue;
            race.Sections.push_back({.Lap = lap, .Sector = sector, .Start = start, .Length = length});
            start += length;
            unwrapped += length;
        }
    }
    // The 64-bit sum ran beside the wrapping one to make a wrap visible here.
    race.Beyond_Clock = unwrapped > 0xFFFFFFFFu;
    race.Sections.push_back({.Finished = true, .Start = start});
    race.Sections.push_back({.Finished = true, .Start = Section_Sentinel});
    return race;
}

TTime_Dword_Array TGhost_Race::Section_Times() const {
    TTime_Dword_Array table;
    table.reserve(Sections.size());
    for (const TRace_Section& section : Sections)
        table.push_back(section.Start);
    return table;
}

std::uint32_t TGhost_Race::Lap_Start(int lap) const {
    // The grid section has lap 0 and starts at 0, so without the test for 0 a call for lap 0 would
    // return 0 instead of the time before the race.
    for (const TRace_Section& section : Sections)
        if (lap != 0 && section.Lap == lap)
            return section.Start;
    return Header.Times.Before_Race;
}

} // namespace trailscope
