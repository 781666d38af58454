/*
 * Checks how the bytes of a ghost become header fields, names, a record count and a file kind. A
 * case fills a TGhost_Plan, Image_Of turns it into an image, and the readers have to give the
 * plan's values back. Literal offsets and cut lengths count in the SEQ layout, so a change to that
 * layout has to move them too.
 */
#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Ghost_Summary.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

using ghostgen::TGhost_Plan;
using test::Image_Of;

TEST(Layout, reads_every_header_field_at_its_offset) {
    TGhost_Plan plan;
    // The numbers in this plan all differ, so a field read from a neighbour's offset cannot pass
    // by chance.
    plan.Total_Ghost = 11, plan.Total_Race = 12, plan.Before_Race = 13;
    plan.Laps = {21, 22, 23};
    plan.Sectors = {{{31, 32, 33, 34}, {41, 42, 43, 44}, {51, 52, 53, 54}}};
    plan.Car = "Velox", plan.Pilot = "Ann";
    plan.Parameters = {1, 2, 3, 4, 5};
    for (const bool ght : {false, true}) {
        plan.Ght = ght;
        const TGhost_Header h = Read_Ghost_Header(Image_Of(plan), test::Kind_Of(plan));
        EXPECT_EQ(h.Times.Total_Ghost, 11u);
        EXPECT_EQ(h.Times.Total_Race, 12u);
        EXPECT_EQ(h.Times.Before_Race, 13u);
        EXPECT_EQ(h.Times.Laps, plan.Laps);
        EXPECT_EQ(h.Times.Sectors, plan.Sectors);
        EXPECT_EQ(h.Car_Name, "Velox");
        EXPECT_EQ(h.Pilot_Name, "Ann");
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(h.Parameters[i], plan.Parameters[i]);
    }
}

TEST(Layout, names_end_at_the_first_zero_byte_or_after_eight) {
    // The explicit length 8 keeps an embedded zero and the bytes behind it; built from the bare
    // literal, the string would end at the zero. "ABCDEFGH" fills the field and leaves no room for
    // a terminator, so the reader has to stop after eight bytes by itself.
    struct {
        std::string stored, name;
    } cases[] = {
        {std::string("\0ABCDEFG", 8), ""},
        {"ABCDEFGH", "ABCDEFGH"},
        {std::string("AB\0CDEFG", 8), "AB"},
        {"Ann", "Ann"},
    };
    for (const auto& c : cases) {
        TGhost_Plan plan;
        plan.Pilot = c.stored;
        EXPECT_EQ(Read_Ghost_Header(Image_Of(plan), TGhost_Kind::Seq).Pilot_Name, c.name);
    }
}

TEST(Layout, stored_zero_parameters_show_the_masks) {
    auto image = Image_Of(TGhost_Plan{});
    // A stored zero decodes to the mask itself: the byte at 290 shows as Grip 124, the one at 294
    // as Accelerate 30.
    for (std::size_t offset = 290; offset <= 294; ++offset)
        image[offset] = 0;
    EXPECT_EQ(Car_Parameters_Text(Read_Ghost_Header(image, TGhost_Kind::Seq)),
              "Accelerate : 30 , Brakes : 224 , Grip : 124 , Handling : 58 , Speed : 189");
}

TEST(Layout, record_count_takes_whole_records_only) {
    for (std::size_t k : {0, 1, 63}) {
        TGhost_Plan plan;
        plan.Records.resize(3);
        plan.Trailing.assign(k, 0xAB);
        EXPECT_EQ(Record_Count(Image_Of(plan), TGhost_Kind::Seq), 3u) << k;
        plan.Ght = true;
        EXPECT_EQ(Record_Count(Image_Of(plan), TGhost_Kind::Ght), 3u) << k;
    }
    // The first record ends at byte 380: 316 bytes hold no record, 379 are one byte short and 380
    // hold exactly one. Ten bytes end inside the header and still have to count as 0, where an
    // unsigned subtraction of the header's size would wrap to a huge number.
    EXPECT_EQ(Record_Count(TFlexible_Byte_Array(316), TGhost_Kind::Seq), 0u);
    EXPECT_EQ(Record_Count(TFlexible_Byte_Array(379), TGhost_Kind::Seq), 0u);
    EXPECT_EQ(Record_Count(TFlexible_Byte_Array(380), TGhost_Kind::Seq), 1u);
    EXPECT_EQ(Record_Count(TFlexible_Byte_Array(10), TGhost_Kind::Ght), 0u);
}

// A short file shows empty fields for what lies beyond its end instead of reading past it.
TEST(Layout, fields_beyond_a_short_image_read_as_empty) {
    TGhost_Plan plan;
    plan.Total_Ghost = 0x01020304, plan.Total_Race = 0x11121314;
    plan.Pilot = "ABCDEFGH";
    plan.Parameters = {1, 2, 3, 4, 5};
    plan.Truncate_To = 236; // 4 bytes of the pilot name
    const TGhost_Header h = Read_Ghost_Header(Image_Of(plan), TGhost_Kind::Seq);
    EXPECT_EQ(h.Times.Total_Ghost, 0x01020304u);
    EXPECT_EQ(h.Pilot_Name, "ABCD");
    // False means absent, not zero: the plan stores 1 here.
    EXPECT_FALSE(h.Parameters[0]);

    plan.Truncate_To = 106; // half of the total race time
    // Only the low bytes 0x14 and 0x13 of the little-endian value are left, and the missing high
    // bytes count as zero.
    EXPECT_EQ(Read_Ghost_Header(Image_Of(plan), TGhost_Kind::Seq).Times.Total_Race, 0x1314u);
    // Cut inside the parameter bytes: each present byte is read, the missing one is absent.
    plan.Truncate_To = 294; // all but the last byte, Accelerate's
    const auto cut = Read_Ghost_Header(Image_Of(plan), TGhost_Kind::Seq);
    EXPECT_FALSE(cut.Parameters[0]);
    EXPECT_EQ(cut.Parameters[1], 2) << "Brakes";
    EXPECT_EQ(cut.Parameters[4], 5) << "Speed";
    EXPECT_EQ(Car_Parameters_Text(cut), "") << "the text needs all five";
    plan.Truncate_To = 291; // Grip's byte only
    const auto grip_only = Read_Ghost_Header(Image_Of(plan), TGhost_Kind::Seq);
    EXPECT_EQ(grip_only.Parameters[2], 3);
    EXPECT_FALSE(grip_only.Parameters[4]);
    plan.Truncate_To = 295;
    EXPECT_NE(Car_Parameters_Text(Read_Ghost_Header(Image_Of(plan), TGhost_Kind::Seq)), "");

    // Even without a single byte the summary is built: the base name is the stem "e", the
    // underscore and an empty pilot name.
    const TGhost_Summary empty = Build_Ghost_Summary(Read_Race({}, TGhost_Kind::Ght), false, "/x/e.GHT");
    EXPECT_EQ(empty.Total_Ghost_Time, "");
    EXPECT_EQ(empty.Car_Parameters, "");
    EXPECT_EQ(empty.Base_Layer_Name, "e_");
}

TEST(Layout, kind_comes_from_the_extension_in_any_case) {
    // Only the file name's last extension decides, so "b.seq.bak" and "dir.seq/b" have no kind. A
    // bare ".seq" does have one, although std::filesystem sees no extension in such a name.
    struct {
        const char* name;
        std::optional<TGhost_Kind> kind;
    } cases[] = {
        {"/a/b.SEQ", TGhost_Kind::Seq}, {"b.seq", TGhost_Kind::Seq}, {"b.SeQ", TGhost_Kind::Seq},
        {"b.GHT", TGhost_Kind::Ght},    {"b.gHt", TGhost_Kind::Ght}, {"b", std::nullopt},
        {"b.", std::nullopt},           {"b.txt", std::nullopt},     {"b.seq.bak", std::nullopt},
        {"dir.seq/b", std::nullopt},    {".seq", TGhost_Kind::Seq},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ghost_Kind_Of(c.name), c.kind) << c.name;
}

} // namespace
} // namespace trailscope
