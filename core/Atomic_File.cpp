#include "Atomic_File.h"

#include "Memory_IO.h"
#include "System_File.h"

#include <cerrno>
#include <cstdio>
#include <random>

namespace trailscope {

TAtomic_File::TAtomic_File(std::string file_name) : name_(std::move(file_name)), target_(name_) {
    if (name_.empty())
        Fail(ENOENT);
    sys::TStatus status;
    if (const int error = sys::Status_Of(name_, status))
        Fail(error);
    // A new file in the link's place would silently part the link from what it was meant for.
    if (status.Kind == sys::TKind::Dangling_Link)
        throw TIo_Error(name_, "Cannot save file", "not writing through dangling symlink");
    if (status.Kind != sys::TKind::Missing) {
        replaces_ = true;
        if (status.Kind == sys::TKind::Folder)
            Fail(EISDIR);
        if (status.Kind == sys::TKind::Other) {
            if (const int error = sys::Open_In_Place(name_, file_))
                Fail(error);
            in_place_ = true;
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
    folder_ = target_.substr(0, separator == std::string::npos ? 0 : separator + 1);
    const int error = sys::Create_Unnamed(folder_, file_);
    if (error == 0)
        unnamed_ = true;
    else if (error != EOPNOTSUPP)
        Fail(error);
    else
        Make_Temporary([&](const std::string& name) { return sys::Create_Temporary(name, file_); });
    if (replaces_)
        if (const int mode_error = sys::Set_Mode(file_, status.Mode))
            Fail(mode_error);
}

template <class Make> void TAtomic_File::Make_Temporary(Make&& make) {
    // Short and of one length, so that any name the system takes as a target takes it too.
    std::random_device entropy;
    for (int attempt = 0;; ++attempt) {
        char base[32];
        std::snprintf(base, sizeof base, ".trailscope-%08x.tmp", static_cast<unsigned>(entropy()));
        const std::string name = folder_ + base;
        const int error = make(name);
        if (error == 0) {
            temporary_ = name;
            return;
        }
        if (error != EEXIST || attempt == 100)
            Fail(error);
    }
}

TAtomic_File::~TAtomic_File() {
    Discard();
}

void TAtomic_File::Discard() noexcept {
    if (file_ != sys::No_File)
        (void)sys::Close(file_);
    file_ = sys::No_File;
    if (!temporary_.empty())
        sys::Remove_Temporary(temporary_);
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
    if (!in_place_ && written_ - flushed_ >= Write_Back_Step) {
        sys::Start_Write_Back(file_, flushed_, written_ - flushed_);
        flushed_ = written_;
    }
}

void TAtomic_File::Commit() {
    if (file_ == sys::No_File)
        Fail(EBADF);
    if (!in_place_) {
        if (const int error = sys::Sync_Data(file_))
            Fail(error);
        // Named only now that it is whole: the rename needs a name to move.
        if (unnamed_)
            Make_Temporary([&](const std::string& name) { return sys::Link_Unnamed(file_, name); });
    }
    const sys::TFile file = file_;
    file_ = sys::No_File;
    if (const int error = sys::Close(file))
        Fail(error);
    if (in_place_)
        return;
    if (const int error = sys::Replace(temporary_, target_))
        Fail(error);
    sys::Forget_Temporary(temporary_);
    temporary_.clear();
}

} // namespace trailscope
