#include "Ghost_Layout.h"

#include "Memory_IO.h"
#include "Memory_Tools.h"

#include <algorithm>

namespace trailscope {

namespace {

std::string Read_Name(const TFlexible_Byte_Array& image, TCursor cursor) {
    std::string name = Read_String(image, cursor, Name_Size);
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    return name;
}

} // namespace

TGhost_Header Read_Ghost_Header(const TFlexible_Byte_Array& image, bool is_ght) {
    TGhost_Header header;
    TGhost_Times& t = header.Times;
    TCursor cursor = Header_Offset(Seq_Offset::Total_Ghost_Time, is_ght);
    t.Total_Ghost = Read_Dword(image, cursor);
    cursor = Header_Offset(Seq_Offset::Total_Race_Time, is_ght);
    t.Total_Race = Read_Dword(image, cursor);
    t.Before_Race = Read_Dword(image, cursor);
    for (auto& lap : t.Laps)
        lap = Read_Dword(image, cursor);
    for (auto& lap : t.Sectors)
        for (auto& sector : lap)
            sector = Read_Dword(image, cursor);

    header.Car_Name = Read_Name(image, Header_Offset(Seq_Offset::Car_Name, is_ght));
    const TCursor pilot = Header_Offset(Seq_Offset::Pilot_Name, is_ght);
    header.Pilot_Name = Read_Name(image, pilot);

    std::uint32_t last = 0;
    for (const auto& p : Car_Parameters)
        last = std::max(last, pilot + p.Distance);
    if (last < image.size()) {
        std::array<std::uint8_t, 5> values{};
        for (std::size_t i = 0; i < Car_Parameters.size(); ++i)
            values[i] = image[pilot + Car_Parameters[i].Distance] ^ Car_Parameters[i].Mask;
        header.Parameters = values;
    }
    return header;
}

std::optional<bool> Ghost_Kind_Of(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || file_name.find_first_of("/\\:", dot) != std::string_view::npos)
        return std::nullopt;
    std::string extension(file_name.substr(dot));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (extension == ".seq")
        return false;
    if (extension == ".ght")
        return true;
    return std::nullopt;
}

std::int32_t Open_Ghost_File(const std::string& file_name, TFlexible_Byte_Array& image, bool& is_ght) {
    image.clear();
    const std::optional<bool> kind = Ghost_Kind_Of(file_name);
    if (!kind)
        return Load_Bad_Extension;
    is_ght = *kind;
    return Load_File_To_Array(file_name, image);
}

} // namespace trailscope
