/*
 * Turns the header's durations into running start times: each entry adds the next duration to the
 * entry before it, so the reads must follow table order.
 */
#include "Ght_Seq_Export.h"

#include "Ghost_Layout.h"
#include "Memory_Tools.h"

namespace trailscope {

TTime_Dword_Array Get_Section_Times(const TFlexible_Byte_Array& image, bool is_ght) {
    TTime_Dword_Array table{0};
    TCursor cursor = Header_Offset(Seq_Offset::Time_Before_Race, is_ght);
    table.push_back(Read_Dword(image, cursor) + table.back());
    cursor = Header_Offset(Seq_Offset::First_Sector_Time, is_ght);
    for (int lap = 0; lap < 3; ++lap) {
        for (int sector = 1; sector <= 4; ++sector) {
            const std::uint32_t time = Read_Dword(image, cursor);
            // A zero fourth sector adds no entry, while a zero in sectors 1 to 3 repeats the
            // previous time.
            if (sector < 4 || time != 0)
                table.push_back(time + table.back());
        }
    }
    table.push_back(Section_Sentinel);
    return table;
}

} // namespace trailscope
