#include "Atomic_File.h"

#include "Memory_IO.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace trailscope {

namespace {

std::string Folder_Of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder entry's own data: the rename is durable only once the folder is on the disk too.
void Sync_Folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd); // some file systems refuse it; the data itself is already synced
        ::close(fd);
    }
}

} // namespace

TAtomic_File::TAtomic_File(std::string file_name) : name_(std::move(file_name)), target_(name_) {
    struct stat st {};
    if (name_.empty())
        Fail(ENOENT);
    if (::stat(name_.c_str(), &st) == 0) {
        replaces_ = true;
        if (S_ISDIR(st.st_mode))
            Fail(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd_ < 0)
                Fail(errno);
            return;
        }
        // Renaming over a read-only file would pass over its protection; root would pass
        // over access() too, so a file with no write bit at all counts as read-only as well.
        if (::access(name_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)
            Fail(EACCES);
        // Replace the file a link points to, not the link.
        if (char* real = ::realpath(name_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    } else if (errno != ENOENT) {
        Fail(errno);
    }

    const std::string folder = Folder_Of(target_);
    const std::string base = target_.substr(target_.find_last_of('/') + 1);
    std::random_device entropy;
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = folder + "/." + base + "." + std::to_string(entropy() % 1000000000u) + ".tmp";
        // 0666 lets the umask decide for a new file, as any program's new file.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            const int error = errno;
            temporary_.clear();
            Fail(error);
        }
    }
    if (replaces_ && ::fchmod(fd_, st.st_mode & 07777) != 0)
        Fail(errno);
}

TAtomic_File::~TAtomic_File() {
    Discard();
}

void TAtomic_File::Discard() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void TAtomic_File::Fail(int error_number) {
    Discard();
    throw TIo_Error(name_, error_number, "Cannot save file");
}

void TAtomic_File::Write(std::string_view bytes) {
    if (fd_ < 0)
        Fail(EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        written_ += static_cast<std::uint64_t>(n);
    }
    // Start writing back every few MiB, so that the sync before the rename finds little left
    // to do; a hint only, its failure changes nothing.
    constexpr std::uint64_t Write_Back_Step = 4 << 20;
    if (!temporary_.empty() && written_ - flushed_ >= Write_Back_Step) {
        (void)::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                                SYNC_FILE_RANGE_WRITE);
        flushed_ = written_;
    }
}

void TAtomic_File::Commit() {
    if (fd_ < 0)
        Fail(EBADF);
    if (!temporary_.empty() && ::fdatasync(fd_) != 0)
        Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(errno);
    if (temporary_.empty())
        return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(errno);
    temporary_.clear();
    Sync_Folder(Folder_Of(target_));
}

bool Save_Text(std::string_view bytes, const std::string& file_name) {
    TAtomic_File file(file_name);
    file.Write(bytes);
    file.Commit();
    return file.Replaces();
}

} // namespace trailscope
