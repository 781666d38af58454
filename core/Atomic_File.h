#pragma once

// Saving a file so that a failure never leaves a half-written or lost file: the exports use it
// from the window and the command line alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace trailscope {

// A regular file (or a new one) is written beside its target and put in its place by Commit()
// only after its bytes are on the disk, so that a failure leaves the old file exactly as it was;
// the new file keeps the old one's permission bits. A target that exists and is not a regular
// file (a terminal, /dev/null, a FIFO) is written in place, as cp does: renaming over it would
// replace the device node. A read-only target is refused, for root too. Every failure throws
// TIo_Error naming the file with the system's reason; a file not committed is discarded.
class TAtomic_File {
  public:
    explicit TAtomic_File(std::string file_name);
    ~TAtomic_File();
    TAtomic_File(const TAtomic_File&) = delete;
    TAtomic_File& operator=(const TAtomic_File&) = delete;

    void Write(std::string_view bytes);
    void Commit();
    // A file of that name was there before.
    bool Replaces() const { return replaces_; }

  private:
    [[noreturn]] void Fail(int error_number);
    void Discard() noexcept;

    std::string name_;        // as given, for messages
    std::string target_;      // what is replaced: the name with its links followed
    std::string temporary_;   // empty when writing in place
    std::intptr_t file_ = -1; // a descriptor or a HANDLE (System_File.h), -1 when none
    bool replaces_ = false;
    std::uint64_t written_ = 0, flushed_ = 0; // bytes written, and handed to write-back
};

} // namespace trailscope
