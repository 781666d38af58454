/*
 * Checks how a file becomes a byte image, through Load_File_To_Array for real files and
 * Load_Source_To_Array for a scripted source whose block sizes and changing size the tests choose.
 * The scripted source makes cases repeatable that a disk rarely gives: a short block, a file that
 * changes size, a failing read. Failures come back as a code or as a TIo_Error, and in both cases
 * the image must be left empty.
 */
#include "Memory_IO.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace trailscope {
namespace {

using test::TTemp_Dir;

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // The i / 251 term breaks the 256-byte period of i * 7: byte 256 is 1 where byte 0 is 0, so
    // data shifted by 256 bytes shows up in the comparison.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

class Loader_Sizes : public ::testing::TestWithParam<std::size_t> {};

// Sizes around the block boundaries: the end test comes before each block, and only a short
// block that is followed by more file is a failure.
TEST_P(Loader_Sizes, loads_every_byte_of_the_file) {
    TTemp_Dir dir;
    const auto file = (dir / "ghost.SEQ").string();
    const std::vector<std::uint8_t> bytes = Pattern(GetParam());
    ghostgen::Write_File(file, bytes);
    // Starts with other bytes in it, to show that a load replaces the image instead of adding to
    // it.
    TFlexible_Byte_Array image{1, 2, 3};
    EXPECT_EQ(Load_File_To_Array(file, image), Load_Ok);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), bytes.begin(), bytes.end()));
}

// 32762 is one full block and 65524 two; 32761, 32763 and 65525 end a byte off those boundaries.
// Googletest wants unique names of letters, digits and underscores, so each is built from its
// size.
INSTANTIATE_TEST_SUITE_P(Block_Boundaries, Loader_Sizes,
                         ::testing::Values(0, 1, 316, 32761, 32762, 32763, 65524, 65525, 200000),
                         [](const auto& row) { return std::to_string(row.param) + "_bytes"; });

TEST(Loader, missing_file_or_folder_is_code_1_with_an_empty_image) {
    TTemp_Dir dir;
    ghostgen::Write_File((dir / "plain").string(), {1, 2});
    for (const std::string& name : {(dir / "absent.SEQ").string(), dir.Path().string(),
                                    (dir / "plain/x.SEQ").string(), std::string()}) {
        TFlexible_Byte_Array image{9};
        EXPECT_EQ(Load_File_To_Array(name, image), Load_No_Such_File) << name;
        EXPECT_TRUE(image.empty()) << name;
    }
}

// A source that hands out a file's bytes in the block sizes it is given.
class TScripted_Source : public TBlock_Source {
  public:
    // Each Read uses up one entry of blocks as its upper limit; with the list empty, a Read gives
    // all it is asked for, up to the end.
    TScripted_Source(std::uint64_t size, std::deque<std::size_t> blocks)
        : size_(size), blocks_(std::move(blocks)) {}
    std::uint64_t Size() override { return size_; }
    std::uint64_t Position() override { return position_; }
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        std::size_t n = std::min<std::uint64_t>(count, size_ - position_);
        if (!blocks_.empty()) {
            n = std::min(n, blocks_.front());
            blocks_.pop_front();
        }
        // Each byte is the low eight bits of its own offset, so a test can tell the value at any
        // place: offset 39999 gives 63.
        for (std::size_t i = 0; i < n; ++i)
            buffer[i] = static_cast<std::uint8_t>(position_ + i);
        position_ += n;
        // Added after each Read, not once; the sum is unsigned, so a converted negative number
        // wraps and makes the source smaller.
        if (grow_after_read)
            size_ += grow_after_read;
        return n;
    }
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::deque<std::size_t> blocks_;
    std::uint64_t grow_after_read = 0;
};

TEST(Loader, short_block_before_the_end_is_code_3_after_reading_on) {
    // The second block ends at 33762, well before 100000; the reads after it are unscripted and
    // full.
    TScripted_Source source(100000, {32762, 1000});
    TFlexible_Byte_Array image;
    EXPECT_EQ(Load_Source_To_Array(source, image), Load_Short_Block);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(source.position_, 100000u) << "reading goes on to the end of the file";
}

TEST(Loader, short_last_block_is_normal) {
    // Blocks of 32762 and 7238 bytes: the second is short but ends the file.
    TScripted_Source source(40000, {});
    TFlexible_Byte_Array image;
    EXPECT_EQ(Load_Source_To_Array(source, image), Load_Ok);
    EXPECT_EQ(image.size(), 40000u);
    EXPECT_EQ(image[39999], static_cast<std::uint8_t>(39999));
}

TEST(Loader, file_that_grows_while_read_stores_nothing_beyond_the_image) {
    TScripted_Source source(40000, {});
    // After the first block the size reads 90000, and each further block adds more than it takes,
    // so reading on would never reach the source's end.
    source.grow_after_read = 50000;
    TFlexible_Byte_Array image;
    EXPECT_EQ(Load_Source_To_Array(source, image), Load_Short_Block);
    EXPECT_TRUE(image.empty());
}

TEST(Loader, file_that_shrinks_while_read_is_not_taken_as_whole) {
    TScripted_Source source(40000, {});
    // The position is then 32762, already past the new end, though 7238 of the first 40000 bytes
    // were never read.
    source.grow_after_read = static_cast<std::uint64_t>(-10000); // 40000 -> 30000 after the first block
    TFlexible_Byte_Array image;
    EXPECT_EQ(Load_Source_To_Array(source, image), Load_Short_Block);
    EXPECT_TRUE(image.empty());
}

TEST(Loader, source_that_stops_giving_bytes_ends_the_load) {
    TScripted_Source source(40000, {32762, 0});
    TFlexible_Byte_Array image;
    EXPECT_EQ(Load_Source_To_Array(source, image), Load_Short_Block);
    EXPECT_TRUE(image.empty());
}

TEST(Loader, read_error_goes_up_and_leaves_no_partial_ghost) {
    struct TFailing_Source : TScripted_Source {
        TFailing_Source() : TScripted_Source(100000, {}) {}
        std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
            // The first block succeeds, so the error comes when there is already data to discard.
            if (position_ > 0)
                throw TIo_Error("/x/ghost.SEQ", EIO, "Cannot read file");
            return TScripted_Source::Read(buffer, count);
        }
    } source;
    TFlexible_Byte_Array image;
    EXPECT_THROW(Load_Source_To_Array(source, image), TIo_Error);
    EXPECT_TRUE(image.empty());
}

// The system refuses to open it, even for root.
TEST(Loader, file_that_cannot_be_opened_is_an_error_naming_it) {
#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link loop: links need privileges on Windows";
#endif
    TTemp_Dir dir;
    const auto loop = dir / "loop.SEQ";
    // The link points to itself, so resolving it fails with ELOOP whatever the user's rights.
    std::filesystem::create_symlink("loop.SEQ", loop);
    TFlexible_Byte_Array image{1};
    try {
        Load_File_To_Array(loop.string(), image);
        FAIL() << "loaded a symbolic link loop";
    } catch (const TIo_Error& error) {
        EXPECT_EQ(error.File_Name(), loop.string());
        EXPECT_EQ(error.Error_Number(), ELOOP);
        EXPECT_NE(std::string(error.what()).find(loop.string()), std::string::npos);
    }
    EXPECT_TRUE(image.empty());
}

// A sysfs attribute claims a page and gives a few bytes: a short block before the end.
TEST(Loader, real_short_read_is_code_3) {
#ifdef _WIN32
    GTEST_SKIP() << "sysfs is Linux's";
#endif
    const std::filesystem::path attribute = "/sys/devices/system/cpu/online";
    // The size claimed must be clearly more than the few bytes given, or the read would not be
    // short.
    if (!std::filesystem::exists(attribute) || std::filesystem::file_size(attribute) <= 64)
        GTEST_SKIP() << "no sysfs attribute here";
    TFlexible_Byte_Array image;
    EXPECT_EQ(Load_File_To_Array(attribute.string(), image), Load_Short_Block);
    EXPECT_TRUE(image.empty());
}

// Devices, FIFOs and /proc entries never end, block, or hold other than their size says.
TEST(Loader, only_regular_files_are_ghosts) {
    struct TCase {
        std::string file;
        const char* why;
    };
#ifdef _WIN32
    const TCase cases[] = {{"NUL", "not a regular file (a character device)"}};
#else
    TTemp_Dir dir;
    // Nothing opens the FIFO for writing, so an ordinary open for reading would wait forever.
    const auto fifo = dir / "pipe.SEQ";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const TCase cases[] = {
        {fifo.string(), "not a regular file (a FIFO)"},
        {"/dev/zero", "not a regular file (a character device)"},
        {"/proc/self/status", "not a regular file (its size reads 0 yet it holds data)"},
    };
#endif
    for (const auto& c : cases) {
#ifndef _WIN32
        if (!std::filesystem::exists(c.file))
            continue;
#endif
        TFlexible_Byte_Array image{1};
        try {
            Load_File_To_Array(c.file, image); // must not block on the FIFO
            ADD_FAILURE() << c.file << " loaded as a ghost";
        } catch (const TIo_Error& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + c.file + "\": " + c.why);
        }
        EXPECT_TRUE(image.empty()) << c.file;
    }
}

TEST(Loader, io_error_names_the_file) {
    const TIo_Error error("/x/ghost.SEQ", EACCES, "Cannot open file");
    EXPECT_STREQ(error.what(), "Cannot open file \"/x/ghost.SEQ\": Permission denied");
    EXPECT_EQ(error.File_Name(), "/x/ghost.SEQ");
}

} // namespace
} // namespace trailscope
