#pragma once

// A ghost as the summary, the comparison and the writers read it: the bytes before the position
// records whole, the records in blocks. The window holds the whole image; the command line reads
// the file through a small buffer, so that a ghost of any size costs it the same memory.

#include "Base_Structure.h"
#include "Ghost_Race.h"
#include "Memory_IO.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace trailscope {

class TGhost_Source {
  public:
    using TVisit = std::function<void(const std::uint8_t* records, std::size_t count)>;

    virtual ~TGhost_Source() = default;
    TGhost_Kind Kind() const { return kind_; }
    // The bytes before the first position record; fewer when the file is shorter. Every header
    // field lies there, so it reads as the whole image would.
    const TFlexible_Byte_Array& Header() const { return header_; }
    // The whole records; the bytes after the last whole one are ignored.
    std::uint64_t Record_Count() const { return record_count_; }
    // The bytes after the last whole record: a file cut short inside a record.
    std::uint32_t Leftover_Bytes() const { return leftover_; }
    // The header read once, and the race's sections.
    const TGhost_Race& Race() const { return race_; }
    // Calls visit for consecutive blocks of whole records, from the first to the last. Throws
    // TIo_Error when the file no longer holds them.
    virtual void For_Each_Block(const TVisit& visit) const = 0;

  protected:
    explicit TGhost_Source(TGhost_Kind kind) : kind_(kind) {}
    // For the constructors, once header_ holds what the file has of it.
    void Read_Header() { race_ = Read_Race(header_, kind_); }
    TGhost_Kind kind_;
    TFlexible_Byte_Array header_;
    TGhost_Race race_;
    std::uint64_t record_count_ = 0;
    std::uint32_t leftover_ = 0;
    // For the constructors: the whole records and what is left after them in a file of size bytes.
    void Count_Records(std::uint64_t size);
};

// What a reader of the ghost should know of its records when they are cut short: "the file holds
// no position records", "the file ends 17 bytes into record 1235: 1234 whole records are read";
// empty when the file ends after a whole record.
std::string Cut_Short_Text(const TGhost_Source& source);

// A ghost image held whole; the image must outlive the source.
class TImage_Source final : public TGhost_Source {
  public:
    TImage_Source(const TFlexible_Byte_Array& image, TGhost_Kind kind);
    void For_Each_Block(const TVisit& visit) const override;

  private:
    const TFlexible_Byte_Array& image_;
};

// A ghost read from its file in blocks through one reused buffer. A file that becomes shorter
// while it is read is an input/output error naming it.
class TStream_Source final : public TGhost_Source {
  public:
    TStream_Source(std::unique_ptr<TPositional_File> file, TGhost_Kind kind, std::string file_name);
    void For_Each_Block(const TVisit& visit) const override;

  private:
    std::unique_ptr<TPositional_File> file_;
    std::string file_name_;
};

} // namespace trailscope
