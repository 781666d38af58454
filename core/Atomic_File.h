#pragma once

// Saving a file so that a failure never leaves a half-written or lost file: the exports use it
// from the window and the command line alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace trailscope {

// A regular file (or a new one) is written beside its target and put in its place by Commit()
// only after its bytes are on the disk, so that a failure leaves the old file exactly as it was;
// the new file keeps the old one's permission bits, a new one gets 0666 less the umask. On Linux
// it is written without a name (O_TMPFILE) and named only once complete, so that a process
// killed meanwhile leaves nothing; elsewhere, and where the file system cannot, its short
// hidden temporary name is removed when SIGINT, SIGTERM or SIGHUP (a console event on Windows)
// ends the process. A target that exists and is not a regular file (a terminal, /dev/null, a
// FIFO) is written in place, as cp does: renaming over it would replace the device node. A
// read-only target is refused, for root too, and so is a symbolic link to nothing, which a new
// file would replace. Every failure throws TIo_Error naming the file with the system's reason;
// a file not committed is discarded.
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
    // Tries short random names in the target's folder until make(name) finds one free.
    template <class Make> void Make_Temporary(Make&& make);

    std::string name_;        // as given, for messages
    std::string target_;      // what is replaced: the name with its links followed
    std::string folder_;      // the target's folder, with its separator; empty for the current one
    std::string temporary_;   // the temporary's name once it has one
    std::intptr_t file_ = -1; // a descriptor or a HANDLE (System_File.h), -1 when none
    bool in_place_ = false;   // writing into the target itself
    bool unnamed_ = false;    // written with no name yet
    bool replaces_ = false;
    std::uint64_t written_ = 0, flushed_ = 0; // bytes written, and handed to write-back
};

} // namespace trailscope
