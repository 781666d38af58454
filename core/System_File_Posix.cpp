#include "System_File.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trailscope::sys {

namespace {

int Fd(TFile file) {
    return static_cast<int>(file);
}

std::string Kind_Of_File(mode_t mode) {
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "of another kind";
}

} // namespace

int Status_Of(const std::string& name, TStatus& status) {
    status = {};
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    status.Kind = S_ISDIR(st.st_mode) ? TKind::Folder : S_ISREG(st.st_mode) ? TKind::Regular : TKind::Other;
    // Root passes access() on anything, so a file with no write bit at all counts as read-only.
    status.Read_Only = ::access(name.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
    status.Mode = st.st_mode & 07777;
    return 0;
}

int Open_To_Read(const std::string& name, TFile& file, std::string& not_regular) {
    file = No_File;
    // O_NONBLOCK keeps a FIFO from hanging the open; it changes nothing for a regular file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        not_regular = Kind_Of_File(st.st_mode);
        ::close(fd);
        return 0;
    }
    file = fd;
    return 0;
}

int Size_Of(TFile file, std::uint64_t& size) {
    struct stat st {};
    if (::fstat(Fd(file), &st) != 0)
        return errno;
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int Read_At(TFile file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& came) {
    came = 0;
    for (;;) {
        const ssize_t n = ::pread(Fd(file), buffer, count, static_cast<off_t>(offset));
        if (n >= 0) {
            came = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int Close(TFile file) {
    return ::close(Fd(file)) == 0 ? 0 : errno;
}

int Open_In_Place(const std::string& name, TFile& file) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    file = fd;
    return 0;
}

int Create_New(const std::string& name, TFile& file) {
    // 0666 lets the umask decide for a new file, as any program's new file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    file = fd;
    return 0;
}

int Write_All(TFile file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(Fd(file), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

void Start_Write_Back(TFile file, std::uint64_t from, std::uint64_t count) {
    (void)::sync_file_range(Fd(file), static_cast<off_t>(from), static_cast<off_t>(count),
                            SYNC_FILE_RANGE_WRITE);
}

int Sync_Data(TFile file) {
    return ::fdatasync(Fd(file)) == 0 ? 0 : errno;
}

int Set_Mode(TFile file, std::uint32_t mode) {
    return ::fchmod(Fd(file), mode) == 0 ? 0 : errno;
}

int Replace(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return errno;
    // The rename is durable only once the folder's own data is on the disk too.
    const std::size_t slash = to.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd); // some file systems refuse it; the data itself is already synced
        ::close(fd);
    }
    return 0;
}

void Remove(const std::string& name) {
    ::unlink(name.c_str());
}

std::string Final_Name(const std::string& name) {
    std::string real = name;
    if (char* resolved = ::realpath(name.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    }
    return real;
}

std::size_t Last_Separator(std::string_view name) {
    return name.find_last_of('/');
}

std::filesystem::path Path_Of(const std::string& name) {
    return name;
}

std::string Name_Of(const std::filesystem::path& path) {
    return path.string();
}

} // namespace trailscope::sys
