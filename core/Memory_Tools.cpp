/*
 * Reads little-endian numbers and raw strings out of a ghost image, and turns fixed-point times
 * into text. Read_Byte answers for offsets past the end, so neither reader can fail. Both time
 * formatters split the one rounded count from Shown_Hundredths.
 */
#include "Memory_Tools.h"

namespace trailscope {

std::uint32_t Read_Dword(const TFlexible_Byte_Array& image, TCursor& cursor) {
    // Widened to 64 bits so that c + 4 cannot wrap for a cursor near 2^32 and pass the bounds
    // test.
    const std::uint64_t c = cursor;
    std::uint32_t value;
    if (c + 4 <= image.size()) {
        value = std::uint32_t(image[c]) | std::uint32_t(image[c + 1]) << 8 |
                std::uint32_t(image[c + 2]) << 16 | std::uint32_t(image[c + 3]) << 24;
    } else {
        value = 0;
        for (unsigned i = 0; i < 4; ++i)
            value |= std::uint32_t(Read_Byte(image, c + i)) << (8 * i);
    }
    cursor += 4;
    return value;
}

std::string Read_String(const TFlexible_Byte_Array& image, TCursor cursor, std::uint32_t count) {
    std::string text(count, '\0');
    for (std::uint32_t i = 0; i < count; ++i)
        text[i] = static_cast<char>(Read_Byte(image, std::uint64_t(cursor) + i));
    return text;
}

namespace {

void Append_Two_Digits(std::string& out, std::uint64_t n) {
    if (n < 10)
        out += '0';
    out += std::to_string(n);
}

} // namespace

std::string Ghost_Time_To_String(std::uint32_t value, bool full) {
    return Long_Time_To_String(value, full);
}

std::uint64_t Shown_Hundredths(std::uint64_t value) {
    // Hundredths = fraction * 100 / 65536 rounded to nearest, exact halves to even; 100 of them
    // carry into the seconds: 00' 02" 00, never 00' 01" 100.
    const auto scaled = static_cast<std::uint32_t>(value & 0xFFFFu) * 100u;
    std::uint32_t hundredths = scaled >> 16;
    // The tie case: a fraction of 0x2000 scales to 12.5 and stays 12, while 0x6000 scales to 37.5
    // and becomes 38.
    const std::uint32_t rest = scaled & 0xFFFFu;
    if (rest > 0x8000u || (rest == 0x8000u && (hundredths & 1u)))
        ++hundredths;
    return (value >> 16) * 100 + hundredths;
}

std::string Long_Time_To_String(std::uint64_t value, bool full) {
    // Only a raw 0 is empty; a raw 1 rounds to nothing yet prints 00' 00" 00.
    if (value == 0)
        return {};
    // 0x538000 is 83.5 seconds: 8350 hundredths, then 83 and 50, shown as 01' 23" 50.
    const std::uint64_t shown = Shown_Hundredths(value);
    const std::uint64_t seconds = shown / 100, hundredths = shown % 100;
    std::string text;
    text.reserve(full ? 32 : 16);
    Append_Two_Digits(text, seconds / 60);
    text += "' ";
    Append_Two_Digits(text, seconds % 60);
    text += "\" ";
    Append_Two_Digits(text, hundredths);
    if (full) {
        text += "   (";
        text += std::to_string(value);
        text += ')';
    }
    return text;
}

} // namespace trailscope
