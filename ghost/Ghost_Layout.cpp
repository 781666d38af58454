/*
 * Decodes a ghost image's times, names and car parameters into plain values, with each offset
 * shifted for the kind. The times are read in stored order through one moving cursor; names and
 * parameters are found from their own offsets.
 */
#include "Ghost_Layout.h"

#include "Memory_Tools.h"

#include <algorithm>

namespace trailscope {

namespace {

std::string Read_Name(const TFlexible_Byte_Array& image, TCursor cursor) {
    std::string name = Read_String(image, cursor, Name_Size);
    // A name that fills all eight bytes has no zero byte and keeps its full size.
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    return name;
}

} // namespace

TGhost_Header Read_Ghost_Header(const TFlexible_Byte_Array& image, TGhost_Kind kind) {
    TGhost_Header header;
    TGhost_Times& t = header.Times;
    TCursor cursor = Header_Offset(Seq_Offset::Total_Ghost_Time, kind);
    t.Total_Ghost = Read_Dword(image, cursor);
    cursor = Header_Offset(Seq_Offset::Total_Race_Time, kind);
    t.Total_Race = Read_Dword(image, cursor);
    // The cursor has moved on by itself: in a .SEQ the time before the race is at 108, the laps at
    // 112 to 120, the sectors at 124 to 168.
    t.Before_Race = Read_Dword(image, cursor);
    for (auto& lap : t.Laps)
        lap = Read_Dword(image, cursor);
    for (auto& lap : t.Sectors)
        for (auto& sector : lap)
            sector = Read_Dword(image, cursor);

    header.Car_Name = Read_Name(image, Header_Offset(Seq_Offset::Car_Name, kind));
    const TCursor pilot = Header_Offset(Seq_Offset::Pilot_Name, kind);
    header.Pilot_Name = Read_Name(image, pilot);

    for (std::size_t i = 0; i < Car_Parameters.size(); ++i)
        if (const std::uint32_t at = pilot + Car_Parameters[i].Distance; at < image.size())
            header.Parameters[i] = image[at] ^ Car_Parameters[i].Mask;
    return header;
}

} // namespace trailscope
