#pragma once

// Where each field of a ghost file lies, and its header read into plain values. The one place
// that knows the file's layout.

#include "Base_Structure.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace trailscope {

// Offsets of the fields of a .SEQ ghost; in a .GHT ghost every offset lies 28 bytes further on.
namespace Seq_Offset {
inline constexpr std::uint32_t Total_Ghost_Time = 72;
inline constexpr std::uint32_t Total_Race_Time = 104; // followed by 16 more times, 4 bytes each
inline constexpr std::uint32_t Time_Before_Race = 108;
inline constexpr std::uint32_t Car_Name = 196;
inline constexpr std::uint32_t Pilot_Name = 232;
inline constexpr std::uint32_t Records = 316;
} // namespace Seq_Offset

// The two kinds of ghost file: a .GHT holds 28 more bytes before the same fields.
enum class TGhost_Kind : std::uint8_t { Seq, Ght };

inline constexpr std::uint32_t Ght_Shift = 28;
inline constexpr std::uint32_t Name_Size = 8;
inline constexpr std::uint32_t Record_Size = 64;
inline constexpr std::uint32_t Record_X = 28, Record_Y = 32, Record_Z = 36;

inline constexpr std::uint32_t Header_Offset(std::uint32_t seq_offset, TGhost_Kind kind) {
    return seq_offset + (kind == TGhost_Kind::Ght ? Ght_Shift : 0);
}

// The number of whole position records; the bytes after the last whole one are ignored.
inline std::uint64_t Record_Count(const TFlexible_Byte_Array& image, TGhost_Kind kind) {
    const std::uint64_t start = Header_Offset(Seq_Offset::Records, kind);
    return image.size() > start ? (image.size() - start) / Record_Size : 0;
}

// One car parameter: the byte at the pilot name's offset plus Distance, XOR Mask.
struct TCar_Parameter {
    const char* Label;
    std::uint32_t Distance;
    std::uint8_t Mask;
};
// In the order in which they are shown.
inline constexpr std::array<TCar_Parameter, 5> Car_Parameters = {{
    {"Accelerate", 62, 0x1E},
    {"Brakes", 61, 0xE0},
    {"Grip", 58, 0x7C},
    {"Handling", 60, 0x3A},
    {"Speed", 59, 0xBD},
}};

// The ghost times in the order in which they are stored and read.
struct TGhost_Times {
    std::uint32_t Total_Ghost = 0;
    std::uint32_t Total_Race = 0;
    std::uint32_t Before_Race = 0;
    std::array<std::uint32_t, 3> Laps{};
    std::array<std::array<std::uint32_t, 4>, 3> Sectors{};
};

// The header of a ghost as stored. Names are the stored bytes up to the first zero byte;
// a parameter is absent when the image ends before its byte.
struct TGhost_Header {
    TGhost_Times Times;
    std::string Car_Name;
    std::string Pilot_Name;
    std::array<std::optional<std::uint8_t>, 5> Parameters; // in the order of Car_Parameters
};

TGhost_Header Read_Ghost_Header(const TFlexible_Byte_Array& image, TGhost_Kind kind);

} // namespace trailscope
