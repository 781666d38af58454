#pragma once

// Stored coordinates as decimal text: the scripts' fixed 13 decimals and the open formats' exact
// shortest form. For the writers; fast, as an export writes millions of them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trailscope {

// The longest coordinate text: "-32768", "." and 13 decimals.
inline constexpr std::size_t Max_Coordinate_Digits = 20;

// A stored coordinate (a count of 1/65536 units) as fixed-point text with exactly 13 decimals,
// rounded half away from zero to at most 13 decimals and 15 significant digits; the places
// past the kept ones read "0". Exact for every stored value: computed in integers, not doubles.
// The decimal point is always ".": AutoCAD and MAXScript read no other, whatever the locale.
// Writes at out and returns the end; out needs Max_Coordinate_Digits bytes.
char* Append_Coordinate(char* out, std::int32_t stored);

// The longest point of a script: three coordinates and two commas.
inline constexpr std::size_t Max_Script_Point_Digits = 3 * Max_Coordinate_Digits + 2;

// "x,y,z" as both scripts write a point; returns the end.
char* Append_Script_Point(char* out, std::int32_t x, std::int32_t y, std::int32_t z);

// The longest exact decimal text: "-4294967295" units is -65535.9999847412109375.
inline constexpr std::size_t Max_Exact_Digits = 24;

// units / 65536 exactly, in its shortest decimal form with "." (at most 16 decimals, none for a
// whole number): 1.5, -0.0000152587890625, 12. For the open formats.
char* Append_Exact_Decimal(char* out, std::int64_t units);

std::string Exact_Decimal(std::int64_t units);

// A whole number in decimal; returns the end. out needs 20 bytes.
char* Append_Integer(char* out, std::uint64_t value);

} // namespace trailscope
