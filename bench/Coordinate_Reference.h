#pragma once

// The coordinate texts as the first fast version made them, kept to prove each later one
// against on every stored value (bench/Coordinate_Proof.cpp).

#include <cstdint>
#include <cstring>
#include <string>

namespace trailscope::reference {

namespace detail {

constexpr char Digit_Pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* Put_Pair(char* out, unsigned value) {
    std::memcpy(out, Digit_Pairs + 2 * value, 2);
    return out + 2;
}

// Exactly 13 digits of a value below 10^13.
inline char* Put_13_Digits(char* out, std::uint64_t value) {
    const auto high = static_cast<unsigned>(value / 100000000); // 5 digits
    const auto low = static_cast<unsigned>(value % 100000000);  // 8 digits
    *out++ = static_cast<char>('0' + high / 10000);
    out = Put_Pair(out, high / 100 % 100);
    out = Put_Pair(out, high % 100);
    const unsigned a = low / 10000, b = low % 10000;
    out = Put_Pair(out, a / 100);
    out = Put_Pair(out, a % 100);
    out = Put_Pair(out, b / 100);
    return Put_Pair(out, b % 100);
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

// The sixteen decimals rounded half up to 16 - Dropped decimals, as a count of 10^-13 units;
// the divisors are constants so that the divisions become multiplications.
template <std::uint64_t Unit, std::uint64_t Scale> inline std::uint64_t Round_To(std::uint64_t decimals16) {
    std::uint64_t kept = decimals16 / Unit;
    if (2 * (decimals16 - kept * Unit) >= Unit)
        ++kept;
    return kept * Scale;
}

} // namespace detail

using namespace detail;

inline char* Reference_Coordinate(char* out, std::int32_t stored) {
    const std::uint64_t magnitude = stored < 0 ? std::uint64_t(-std::int64_t(stored)) : std::uint64_t(stored);
    auto whole = static_cast<unsigned>(magnitude >> 16);
    // fraction / 65536 * 10^16 = fraction * 5^16: the fraction's sixteen decimals, exactly.
    const std::uint64_t decimals16 = (magnitude & 0xFFFFu) * 152587890625ull;
    // 15 significant digits leave 13 decimals below 100, 12 below 1000, 11 below 10000, then 10;
    // the places past the kept ones read 0.
    std::uint64_t decimals13 = whole < 100     ? Round_To<1000, 1>(decimals16)
                               : whole < 1000  ? Round_To<10000, 10>(decimals16)
                               : whole < 10000 ? Round_To<100000, 100>(decimals16)
                                               : Round_To<1000000, 1000>(decimals16);
    if (decimals13 == 10000000000000ull) {
        decimals13 = 0;
        ++whole;
    }
    if (stored < 0)
        *out++ = '-';
    out = Put_Whole(out, whole);
    *out++ = '.';
    return Put_13_Digits(out, decimals13);
}

inline char* Reference_Exact_Decimal(char* out, std::int64_t units) {
    if (units < 0)
        *out++ = '-';
    const std::uint64_t magnitude =
        units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    const std::string whole = std::to_string(magnitude >> 16);
    std::memcpy(out, whole.data(), whole.size());
    out += whole.size();
    std::uint64_t decimals16 = (magnitude & 0xFFFFu) * 152587890625ull;
    if (decimals16 == 0)
        return out;
    *out++ = '.';
    char digits[16];
    for (int i = 15; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + decimals16 % 10);
        decimals16 /= 10;
    }
    int length = 16;
    while (digits[length - 1] == '0')
        --length;
    std::memcpy(out, digits, static_cast<std::size_t>(length));
    return out + length;
}

} // namespace trailscope::reference
