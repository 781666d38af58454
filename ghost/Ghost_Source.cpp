/*
 * Feeds a ghost's header and position records to its readers, from an image in memory or from a
 * file. Both constructors fill header_, count the records from the full size and then parse the
 * header into the race. For_Each_Block relies on that count later: the image source hands out one
 * block in place, the stream source as many as it needs through a buffer.
 */
#include "Ghost_Source.h"

#include "Ghost_Layout.h"

#include <algorithm>
#include <vector>

namespace trailscope {

namespace {

// Records a block: 256 KiB stays in the cache and needs few system calls.
constexpr std::size_t Block_Records = 4096;

} // namespace

// A .SEQ of 400 bytes has 400 - 316 = 84 bytes of records: one whole record and 20 bytes left
// over. A file that ends before the records gives 0 and 0, where the unsigned subtraction would
// wrap.
void TGhost_Source::Count_Records(std::uint64_t size) {
    const std::uint64_t start = Header_Offset(Seq_Offset::Records, kind_);
    record_count_ = size > start ? (size - start) / Record_Size : 0;
    leftover_ = size > start ? static_cast<std::uint32_t>((size - start) % Record_Size) : 0;
}

// A file with part of its first record and no whole one gets the first text; its leftover bytes
// are not mentioned.
std::string Cut_Short_Text(const TGhost_Source& source) {
    if (source.Record_Count() == 0)
        return "the file holds no position records";
    if (source.Leftover_Bytes() == 0)
        return {};
    return "the file ends " + std::to_string(source.Leftover_Bytes()) + " bytes into record " +
           std::to_string(source.Record_Count() + 1) + ": " + std::to_string(source.Record_Count()) +
           " whole records are read";
}

TImage_Source::TImage_Source(const TFlexible_Byte_Array& image, TGhost_Kind kind)
    : TGhost_Source(kind), image_(image) {
    const std::size_t start = Header_Offset(Seq_Offset::Records, kind);
    // The smaller of the two sizes keeps the copy inside an image that ends within its header.
    header_.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(std::min(start, image.size())));
    Count_Records(image.size());
    Read_Header();
}

void TImage_Source::For_Each_Block(const TVisit& visit) const {
    if (record_count_ > 0)
        visit(image_.data() + Header_Offset(Seq_Offset::Records, kind_),
              static_cast<std::size_t>(record_count_));
}

TStream_Source::TStream_Source(std::unique_ptr<TPositional_File> file, TGhost_Kind kind,
                               std::string file_name)
    : TGhost_Source(kind), file_(std::move(file)), file_name_(std::move(file_name)) {
    const std::uint64_t size = file_->Size();
    const std::uint64_t start = Header_Offset(Seq_Offset::Records, kind);
    header_.resize(static_cast<std::size_t>(std::min(size, start)));
    std::size_t got = 0;
    // One read may return fewer bytes than asked for, so the loop goes on from where it stopped.
    // Zero bytes here mean that the file's end has moved since its size was taken.
    while (got < header_.size()) {
        const std::size_t n = file_->Read_At(got, header_.data() + got, header_.size() - got);
        if (n == 0)
            throw TIo_Error(file_name_, "Cannot read file", "it became shorter while it was read");
        got += n;
    }
    Count_Records(size);
    Read_Header();
}

void TStream_Source::For_Each_Block(const TVisit& visit) const {
    // Each block overwrites the one before, so a visitor must copy what it wants to keep after its
    // call.
    std::vector<std::uint8_t> buffer(Block_Records * Record_Size);
    std::uint64_t offset = Header_Offset(Seq_Offset::Records, kind_);
    // 10000 records arrive as blocks of 4096, 4096 and 1808.
    for (std::uint64_t left = record_count_; left > 0;) {
        const auto records = static_cast<std::size_t>(std::min<std::uint64_t>(left, Block_Records));
        const std::size_t bytes = records * Record_Size;
        for (std::size_t got = 0; got < bytes;) {
            const std::size_t n = file_->Read_At(offset + got, buffer.data() + got, bytes - got);
            if (n == 0)
                throw TIo_Error(file_name_, "Cannot read file", "it became shorter while it was read");
            got += n;
        }
        visit(buffer.data(), records);
        offset += bytes;
        left -= records;
    }
}

} // namespace trailscope
