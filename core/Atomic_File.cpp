#include "Atomic_File.h"

#include "Memory_IO.h"
#include "System_File.h"

#include <cerrno>
#include <random>

namespace trailscope {

TAtomic_File::TAtomic_File(std::string file_name) : name_(std::move(file_name)), target_(name_) {
    if (name_.empty())
        Fail(ENOENT);
    sys::TStatus status;
    if (const int error = sys::Status_Of(name_, status))
        Fail(error);
    if (status.Kind != sys::TKind::Missing) {
        replaces_ = true;
        if (status.Kind == sys::TKind::Folder)
            Fail(EISDIR);
        if (status.Kind == sys::TKind::Other) {
            if (const int error = sys::Open_In_Place(name_, file_))
                Fail(error);
            return;
        }
        // Renaming over a read-only file would pass over its protection.
        if (status.Read_Only)
            Fail(EACCES);
        // Replace the file a link points to, not the link.
        target_ = sys::Final_Name(name_);
    }

    // Beside the target, so that the rename stays on one file system.
    const std::size_t separator = sys::Last_Separator(target_);
    const std::size_t base_at = separator == std::string::npos ? 0 : separator + 1;
    const std::string prefix = target_.substr(0, base_at) + "." + target_.substr(base_at) + ".";
    std::random_device entropy;
    for (int attempt = 0; file_ == sys::No_File; ++attempt) {
        temporary_ = prefix + std::to_string(entropy() % 1000000000u) + ".tmp";
        const int error = sys::Create_New(temporary_, file_);
        if (error != 0 && (error != EEXIST || attempt == 100)) {
            temporary_.clear();
            Fail(error);
        }
    }
    if (replaces_)
        if (const int error = sys::Set_Mode(file_, status.Mode))
            Fail(error);
}

TAtomic_File::~TAtomic_File() {
    Discard();
}

void TAtomic_File::Discard() noexcept {
    if (file_ != sys::No_File)
        (void)sys::Close(file_);
    file_ = sys::No_File;
    if (!temporary_.empty())
        sys::Remove(temporary_);
    temporary_.clear();
}

void TAtomic_File::Fail(int error_number) {
    Discard();
    throw TIo_Error(name_, error_number, "Cannot save file");
}

void TAtomic_File::Write(std::string_view bytes) {
    if (file_ == sys::No_File)
        Fail(EBADF);
    if (const int error = sys::Write_All(file_, bytes))
        Fail(error);
    written_ += bytes.size();
    // Start writing back every few MiB, so that the sync before the rename finds little left
    // to do.
    constexpr std::uint64_t Write_Back_Step = 4 << 20;
    if (!temporary_.empty() && written_ - flushed_ >= Write_Back_Step) {
        sys::Start_Write_Back(file_, flushed_, written_ - flushed_);
        flushed_ = written_;
    }
}

void TAtomic_File::Commit() {
    if (file_ == sys::No_File)
        Fail(EBADF);
    if (!temporary_.empty())
        if (const int error = sys::Sync_Data(file_))
            Fail(error);
    const sys::TFile file = file_;
    file_ = sys::No_File;
    if (const int error = sys::Close(file))
        Fail(error);
    if (temporary_.empty())
        return;
    if (const int error = sys::Replace(temporary_, target_))
        Fail(error);
    temporary_.clear();
}

} // namespace trailscope
