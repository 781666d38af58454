#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Ghost_Source.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace trailscope {
namespace {

using test::Image_Of;

// The file of a ghost that changes after its first read: it loses bytes, or gains some.
class TChanging_File final : public TPositional_File {
  public:
    TChanging_File(TFlexible_Byte_Array bytes, std::int64_t change)
        : bytes_(std::move(bytes)), change_(change) {}
    std::uint64_t Size() override { return bytes_.size(); }
    std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        if (reads_++ == 1)
            bytes_.resize(static_cast<std::size_t>(std::int64_t(bytes_.size()) + change_));
        const std::size_t n =
            offset < bytes_.size() ? std::min<std::size_t>(count, bytes_.size() - offset) : 0;
        std::memcpy(buffer, bytes_.data() + offset, n);
        return n;
    }

  private:
    TFlexible_Byte_Array bytes_;
    std::int64_t change_;
    int reads_ = 0;
};

// A file whose reads give at most 1,000 bytes each, as a pipe or a network file may, and whose
// bytes may end before the size it reports, as a file cut while it is read does.
class TShort_Reads_File final : public TPositional_File {
  public:
    TShort_Reads_File(TFlexible_Byte_Array bytes, std::size_t held) : bytes_(std::move(bytes)), held_(held) {}
    std::uint64_t Size() override { return bytes_.size(); }
    std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n =
            offset < held_ ? std::min({count, std::size_t{1000}, held_ - std::size_t(offset)}) : 0;
        std::memcpy(buffer, bytes_.data() + offset, n);
        return n;
    }

  private:
    TFlexible_Byte_Array bytes_;
    std::size_t held_;
};

std::vector<std::uint8_t> All_Records(const TGhost_Source& ghost) {
    std::vector<std::uint8_t> records;
    ghost.For_Each_Block([&](const std::uint8_t* block, std::size_t count) {
        records.insert(records.end(), block, block + count * Record_Size);
    });
    return records;
}

// Read in blocks from the file, a ghost is what its image is: header, whole records, nothing of
// a record cut short at the end.
TEST(Ghost_Source, a_file_read_in_blocks_gives_what_the_image_holds) {
    auto plan = ghostgen::Large_Ghost(10000); // more than one block
    plan.Trailing = {1, 2, 3, 4, 5};          // a record cut short
    for (const bool ght : {false, true}) {
        plan.Ght = ght;
        const TFlexible_Byte_Array image = Image_Of(plan);
        const TImage_Source held(image, test::Kind_Of(plan));
        const TStream_Source streamed(std::make_unique<TChanging_File>(image, 0), test::Kind_Of(plan),
                                      "g.SEQ");
        EXPECT_EQ(streamed.Record_Count(), 10000u);
        EXPECT_EQ(streamed.Record_Count(), held.Record_Count());
        EXPECT_EQ(streamed.Header(), held.Header());
        EXPECT_EQ(All_Records(streamed), All_Records(held));
        // Both say so, for info to tell.
        for (const TGhost_Source* source : std::initializer_list<const TGhost_Source*>{&held, &streamed}) {
            EXPECT_EQ(source->Leftover_Bytes(), 5u);
            EXPECT_EQ(Cut_Short_Text(*source),
                      "the file ends 5 bytes into record 10001: 10000 whole records are read");
        }
    }
}

// A file that ends after a whole record is not cut short; one that holds none, or ends inside
// its header, holds no records.
TEST(Ghost_Source, a_file_cut_short_says_where) {
    const TFlexible_Byte_Array whole = Image_Of(ghostgen::Large_Ghost(3));
    const std::size_t records = Header_Offset(Seq_Offset::Records, TGhost_Kind::Seq);
    const struct {
        std::size_t Size;
        const char* Text;
    } cases[] = {
        {whole.size(), ""},
        {whole.size() - 1, "the file ends 63 bytes into record 3: 2 whole records are read"},
        {records + 64, ""},
        {records + 1, "the file holds no position records"},
        {records, "the file holds no position records"},
        {records - 10, "the file holds no position records"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const TFlexible_Byte_Array image(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.Size));
        EXPECT_EQ(Cut_Short_Text(TImage_Source(image, TGhost_Kind::Seq)), c.Text);
    }
}

TEST(Ghost_Source, a_file_that_shrinks_while_read_is_an_error_and_one_that_grows_changes_nothing) {
    const TFlexible_Byte_Array image = Image_Of(ghostgen::Large_Ghost(10000));
    const TStream_Source shrinking(std::make_unique<TChanging_File>(image, -64 * 5000), TGhost_Kind::Seq,
                                   "/x/g.SEQ");
    try {
        All_Records(shrinking);
        FAIL() << "read records that were gone";
    } catch (const TIo_Error& error) {
        EXPECT_STREQ(error.what(), "Cannot read file \"/x/g.SEQ\": it became shorter while it was read");
    }
    const TStream_Source growing(std::make_unique<TChanging_File>(image, 64 * 7), TGhost_Kind::Seq, "g.SEQ");
    EXPECT_EQ(All_Records(growing), All_Records(TImage_Source(image, TGhost_Kind::Seq)));
}

// Each short read goes on where the last one ended, never again from the block's start.
TEST(Ghost_Source, short_reads_give_the_records_in_order_and_a_cut_file_is_an_error) {
    for (const bool ght : {false, true}) {
        auto plan = ghostgen::Large_Ghost(10000); // more than one block
        plan.Ght = ght;
        const TFlexible_Byte_Array image = Image_Of(plan);
        const TStream_Source whole(std::make_unique<TShort_Reads_File>(image, image.size()),
                                   test::Kind_Of(plan), "g.SEQ");
        EXPECT_EQ(All_Records(whole), All_Records(TImage_Source(image, test::Kind_Of(plan))));
        // Cut inside the last block, which is not a whole block.
        const TStream_Source cut(std::make_unique<TShort_Reads_File>(image, image.size() - 100),
                                 test::Kind_Of(plan), "g.SEQ");
        try {
            All_Records(cut);
            FAIL() << "read records past the end";
        } catch (const TIo_Error& error) {
            EXPECT_STREQ(error.what(), "Cannot read file \"g.SEQ\": it became shorter while it was read");
        }
    }
}

TEST(Ghost_Source, opening_a_stream_gives_the_loaders_codes) {
    test::TTemp_Dir dir;
    std::unique_ptr<TGhost_Source> ghost;
    EXPECT_EQ(Open_Ghost_Stream((dir / "absent.SEQ").string(), ghost), Load_No_Such_File);
    EXPECT_EQ(Open_Ghost_Stream(dir.Path().string() + "/x.txt", ghost), Load_Bad_Extension);
    ghostgen::Write_File((dir / "short.GHT").string(), {1, 2, 3});
    ASSERT_EQ(Open_Ghost_Stream((dir / "short.GHT").string(), ghost), Load_Ok);
    EXPECT_EQ(ghost->Kind(), TGhost_Kind::Ght);
    EXPECT_EQ(ghost->Header(), (TFlexible_Byte_Array{1, 2, 3}));
    EXPECT_EQ(ghost->Record_Count(), 0u);
}

} // namespace
} // namespace trailscope
