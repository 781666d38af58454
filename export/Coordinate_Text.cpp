#include "Coordinate_Text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>

namespace trailscope {

namespace {

// The 8 digits of a value below 10^8 as the bytes of a word, the first digit in the lowest byte,
// all at once: the two halves of 4 digits, then their pairs, then their digits, each step
// dividing every lane of the word by a multiply and a shift (exact for these ranges; checked
// over every value by bench's coordinate_proof).
inline std::uint64_t Digit_Bytes(std::uint32_t value) {
    const std::uint64_t halves = std::uint64_t(value / 10000) | std::uint64_t(value % 10000) << 32;
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
    const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    return tens | (pairs - tens * 10) << 8;
}

// Writes the digits of a Digit_Bytes word; returns the end less its last zero digits when asked.
inline char* Put_Digit_Bytes(char* out, std::uint64_t digits, bool trim_zeros = false) {
    const std::uint64_t text = digits + 0x3030303030303030ull;
    std::memcpy(out, &text, 8); // little-endian: the first digit in the lowest byte
    return out + 8 - (trim_zeros ? std::countl_zero(digits) / 8 : 0);
}

inline char* Put_8_Digits(char* out, std::uint32_t value) {
    return Put_Digit_Bytes(out, Digit_Bytes(value));
}

// Exactly Count digits of a value below 10^Count.
template <int Count> inline char* Put_Digits(char* out, std::uint32_t value) {
    for (int i = Count - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + Count;
}

// A whole part of at most 32768, without leading zeros.
inline char* Put_Whole(char* out, unsigned value) {
    if (value >= 10000)
        *out++ = static_cast<char>('0' + value / 10000);
    if (value >= 1000)
        *out++ = static_cast<char>('0' + value / 1000 % 10);
    if (value >= 100)
        *out++ = static_cast<char>('0' + value / 100 % 10);
    if (value >= 10)
        *out++ = static_cast<char>('0' + value / 10 % 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

// The sixteen decimals of fraction / 65536 as two halves of 8 digits. 10^16 / 65536 = 390625^2
// and 10^8 = 390625 * 256, so both halves come from one product without a 64-bit division.
struct TDecimals16 {
    std::uint32_t High8, Low8;
};
inline TDecimals16 Decimals16(std::uint32_t fraction) {
    const std::uint64_t t = std::uint64_t(fraction) * 390625u;
    return {static_cast<std::uint32_t>(t >> 8), static_cast<std::uint32_t>(t & 255) * 390625u};
}

// Writes whole "." and 13 decimals: Kept of them from the sixteen, rounded half up, then zeros.
template <int Kept> inline char* Put_Rounded(char* out, unsigned whole, TDecimals16 d) {
    constexpr std::uint32_t Unit = Kept == 13 ? 1000 : Kept == 12 ? 10000 : Kept == 11 ? 100000 : 1000000;
    constexpr std::uint32_t Low_Limit = 100000000 / Unit;
    std::uint32_t low = d.Low8 / Unit;
    if (2 * (d.Low8 - low * Unit) >= Unit)
        ++low;
    std::uint32_t high = d.High8;
    if (low == Low_Limit) {
        low = 0;
        if (++high == 100000000) {
            high = 0;
            ++whole;
        }
    }
    out = Put_Whole(out, whole);
    *out++ = '.';
    out = Put_8_Digits(out, high);
    out = Put_Digits<Kept - 8>(out, low);
    for (int i = Kept; i < 13; ++i)
        *out++ = '0';
    return out;
}

// An export writes millions of coordinates: the last 5 of their 13 decimals come from a table
// of the 256 values the low half can take, rounded as each magnitude keeps them.
struct TLow_Digits {
    char Text[5];
    bool Carries; // rounds up into the high half: written the long way
};
using TLow_Table = std::array<std::array<TLow_Digits, 256>, 4>;

template <int Kept> TLow_Digits Low_Entry(std::uint32_t low) {
    char text[32];
    const char* end = Put_Rounded<Kept>(text, 0, TDecimals16{0, low * 390625u});
    TLow_Digits entry{};
    // "0.", 8 zeros of the high half, and the low 5 when nothing carries.
    entry.Carries = end - text != 15 || std::memcmp(text, "0.00000000", 10) != 0;
    std::memcpy(entry.Text, end - 5, 5);
    return entry;
}

const TLow_Table& Low_Digits() {
    static const TLow_Table table = [] {
        TLow_Table t{};
        for (std::uint32_t low = 0; low < 256; ++low) {
            t[0][low] = Low_Entry<13>(low);
            t[1][low] = Low_Entry<12>(low);
            t[2][low] = Low_Entry<11>(low);
            t[3][low] = Low_Entry<10>(low);
        }
        return t;
    }();
    return table;
}

} // namespace

char* Append_Coordinate(char* out, std::int32_t stored) {
    const std::uint32_t magnitude =
        stored < 0 ? 0u - static_cast<std::uint32_t>(stored) : std::uint32_t(stored);
    const unsigned whole = magnitude >> 16;
    const std::uint32_t fraction = magnitude & 0xFFFFu;
    if (stored < 0)
        *out++ = '-';
    // 15 significant digits leave 13 decimals below 100, 12 below 1000, 11 below 10000, then 10;
    // the places past the kept ones read 0.
    const int kept = whole < 100 ? 0 : whole < 1000 ? 1 : whole < 10000 ? 2 : 3;
    const TLow_Digits& low = Low_Digits()[kept][(fraction * 390625u) & 255];
    if (!low.Carries) {
        out = Put_Whole(out, whole);
        *out++ = '.';
        out = Put_8_Digits(out, Decimals16(fraction).High8);
        std::memcpy(out, low.Text, 5);
        return out + 5;
    }
    const TDecimals16 d = Decimals16(fraction);
    return kept == 0   ? Put_Rounded<13>(out, whole, d)
           : kept == 1 ? Put_Rounded<12>(out, whole, d)
           : kept == 2 ? Put_Rounded<11>(out, whole, d)
                       : Put_Rounded<10>(out, whole, d);
}

char* Append_Script_Point(char* out, std::int32_t x, std::int32_t y, std::int32_t z) {
    out = Append_Coordinate(out, x);
    *out++ = ',';
    out = Append_Coordinate(out, y);
    *out++ = ',';
    return Append_Coordinate(out, z);
}

char* Append_Exact_Decimal(char* out, std::int64_t units) {
    if (units < 0)
        *out++ = '-';
    const std::uint64_t magnitude =
        units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    out = std::to_chars(out, out + 20, magnitude >> 16).ptr;
    const auto fraction = static_cast<std::uint32_t>(magnitude & 0xFFFFu);
    if (fraction == 0)
        return out;
    *out++ = '.';
    const TDecimals16 d = Decimals16(fraction);
    // The shortest form: the last zero digits go, counted from the word rather than one by one.
    if (d.Low8 == 0)
        return Put_Digit_Bytes(out, Digit_Bytes(d.High8), true);
    out = Put_8_Digits(out, d.High8);
    return Put_Digit_Bytes(out, Digit_Bytes(d.Low8), true);
}

char* Append_Integer(char* out, std::uint64_t value) {
    return std::to_chars(out, out + 20, value).ptr;
}

std::string Exact_Decimal(std::int64_t units) {
    char buffer[Max_Exact_Digits + 24];
    return std::string(buffer, Append_Exact_Decimal(buffer, units));
}

} // namespace trailscope
