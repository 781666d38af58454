#include "Coordinate_Text.h"

#include <cstring>

namespace trailscope {

namespace {

constexpr std::uint64_t Pow10[17] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000,
                                      10000000000000000};

// Writes exactly width digits of value, zero-padded.
char* Put_Digits(char* out, std::uint64_t value, unsigned width) {
    for (unsigned i = width; i-- > 0;) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

char* Put_Number(char* out, std::uint32_t value) {
    char digits[10];
    unsigned n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

} // namespace

char* Append_Coordinate(char* out, std::int32_t stored, std::string_view decimal_separator) {
    const std::uint64_t magnitude = stored < 0 ? std::uint64_t(-std::int64_t(stored)) : std::uint64_t(stored);
    std::uint32_t whole = static_cast<std::uint32_t>(magnitude >> 16);
    // fraction / 65536 * 10^16 = fraction * 5^16: the fraction's sixteen decimals, exactly.
    const std::uint64_t decimals16 = (magnitude & 0xFFFFu) * 152587890625ull;
    // 15 significant digits leave 13 decimals below 100, 12 below 1000, 11 below 10000, then 10.
    const unsigned kept = whole < 100 ? 13 : whole < 1000 ? 12 : whole < 10000 ? 11 : 10;
    const std::uint64_t unit = Pow10[16 - kept];
    std::uint64_t rounded = decimals16 / unit;
    if (2 * (decimals16 % unit) >= unit)
        ++rounded;
    if (rounded == Pow10[kept]) {
        rounded = 0;
        ++whole;
    }
    if (stored < 0)
        *out++ = '-';
    out = Put_Number(out, whole);
    std::memcpy(out, decimal_separator.data(), decimal_separator.size());
    out += decimal_separator.size();
    out = Put_Digits(out, rounded, kept);
    for (unsigned i = kept; i < 13; ++i)
        *out++ = '0';
    return out;
}

std::string Coordinate_To_String(std::int32_t stored, std::string_view decimal_separator) {
    std::string text(Max_Coordinate_Digits + decimal_separator.size(), '\0');
    text.resize(static_cast<std::size_t>(Append_Coordinate(text.data(), stored, decimal_separator) - text.data()));
    return text;
}

} // namespace trailscope
