#pragma once

// Reading dwords and names from a ghost image at a cursor, and ghost times as text. For the
// layers above that read a ghost.

#include "Base_Structure.h"

#include <cstdint>
#include <string>

namespace trailscope {

// A byte offset into a ghost image, held by the caller.
using TCursor = std::uint32_t;

// The little-endian dword at the cursor; the cursor moves 4 bytes on. Bytes beyond the end of
// the image read as 0, so a short file shows empty fields instead of reading what is not there.
std::uint32_t Read_Dword(const TFlexible_Byte_Array& image, TCursor& cursor);

// Exactly count characters, one per byte from the cursor on, zero bytes included; bytes beyond
// the end of the image read as 0. The cursor is left where it is.
std::string Read_String(const TFlexible_Byte_Array& image, TCursor cursor, std::uint32_t count);

// The byte at offset, or 0 beyond the end of the image.
inline std::uint8_t Read_Byte(const TFlexible_Byte_Array& image, std::uint64_t offset) {
    return offset < image.size() ? image[offset] : 0;
}

// A ghost time (16.16 fixed-point seconds) as minutes, seconds and hundredths: 01' 23" 45, and in
// the full form followed by three spaces and the raw value in brackets. 0 gives the empty text.
std::string Ghost_Time_To_String(std::uint32_t value, bool full);

// The same for a sum of ghost times, which may pass 2^32 (minutes then grow past 1092).
std::string Long_Time_To_String(std::uint64_t value, bool full);

// The time in whole hundredths of a second as the texts above show it (halves to even).
std::uint64_t Shown_Hundredths(std::uint64_t value);

} // namespace trailscope
