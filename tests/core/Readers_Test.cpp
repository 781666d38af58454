/*
 * Checks how numbers and text are read from a byte image. Read_Dword moves the caller's cursor on
 * by four even past the end, Read_String takes a plain position, and both give zero for bytes the
 * image does not hold.
 */
#include "Memory_Tools.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

TEST(Read_Dword, reads_little_endian_and_moves_four_bytes) {
    const TFlexible_Byte_Array image{0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    TCursor cursor = 0;
    EXPECT_EQ(Read_Dword(image, cursor), 0x12345678u);
    EXPECT_EQ(cursor, 4u);
    EXPECT_EQ(Read_Dword(image, cursor), 65536u);
    EXPECT_EQ(static_cast<std::int32_t>(Read_Dword(image, cursor)), -1);
    EXPECT_EQ(cursor, 12u);
}

TEST(Read_Dword, bytes_beyond_the_image_read_as_zero) {
    const TFlexible_Byte_Array image{0x11, 0x22, 0x33};
    TCursor cursor = 1;
    EXPECT_EQ(Read_Dword(image, cursor), 0x3322u);
    EXPECT_EQ(cursor, 5u);
    EXPECT_EQ(Read_Dword(image, cursor), 0u);
    // Adding 2 in 32 bits wraps to 0, where the image holds 0x11; the read must still give zero.
    cursor = 0xFFFFFFFE; // far beyond, near the top of the cursor's range
    EXPECT_EQ(Read_Dword(image, cursor), 0u);
}

TEST(Read_String, keeps_every_byte_and_the_cursor) {
    const TFlexible_Byte_Array image{0x41, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE9, 0xFF};
    const std::string text = Read_String(image, 0, 8);
    // The explicit length keeps the NUL bytes in the expected text.
    EXPECT_EQ(text, std::string("AB\0\0\0\0\0\0", 8));
    EXPECT_EQ(Read_String(image, 8, 2), "\xE9\xFF");
    EXPECT_EQ(Read_String(image, 9, 4), std::string("\xFF\0\0\0", 4)) << "beyond the image reads as zero";
}

} // namespace
} // namespace trailscope
