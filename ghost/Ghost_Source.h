#pragma once

// A ghost as the summary, the comparison and the writers read it: the bytes before the position
// records whole, the records in blocks. The window holds the whole image; the command line reads
// the file through a small buffer, so that a ghost of any size costs it the same memory.

#include "Base_Structure.h"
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
    bool Is_Ght() const { return is_ght_; }
    // The bytes before the first position record; fewer when the file is shorter. Every header
    // field lies there, so it reads as the whole image would.
    const TFlexible_Byte_Array& Header() const { return header_; }
    // The whole records; the bytes after the last whole one are ignored.
    std::uint64_t Record_Count() const { return record_count_; }
    // Calls visit for consecutive blocks of whole records, from the first to the last. Throws
    // TIo_Error when the file no longer holds them.
    virtual void For_Each_Block(const TVisit& visit) const = 0;

  protected:
    TGhost_Source(bool is_ght) : is_ght_(is_ght) {}
    bool is_ght_;
    TFlexible_Byte_Array header_;
    std::uint64_t record_count_ = 0;
};

// A ghost image held whole; the image must outlive the source.
class TImage_Source final : public TGhost_Source {
  public:
    TImage_Source(const TFlexible_Byte_Array& image, bool is_ght);
    void For_Each_Block(const TVisit& visit) const override;

  private:
    const TFlexible_Byte_Array& image_;
};

// A ghost read from its file in blocks through one reused buffer. A file that becomes shorter
// while it is read is an input/output error naming it.
class TStream_Source final : public TGhost_Source {
  public:
    TStream_Source(std::unique_ptr<TPositional_File> file, bool is_ght, std::string file_name);
    void For_Each_Block(const TVisit& visit) const override;

  private:
    std::unique_ptr<TPositional_File> file_;
    std::string file_name_;
};

} // namespace trailscope
