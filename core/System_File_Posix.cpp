#include "System_File.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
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

// The temporaries that a signal ending the process removes. A handler may read them at any
// moment, so a slot is claimed, filled and only then marked live, and the handler reads the
// live ones alone; nothing in it allocates or locks.
enum : int { Slot_Free, Slot_Filling, Slot_Live };
struct TLive_Slot {
    std::atomic<int> State{Slot_Free};
    char Name[PATH_MAX];
};
TLive_Slot live_slots[16];
constexpr int Removing_Signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void Remove_And_End(int signal_number) {
    Remove_Live_Temporaries();
    // SA_RESETHAND gave the signal its default action back; it arrives once this returns.
    ::raise(signal_number);
}

// Once, on the first temporary: a signal that is ignored or handled by the program is left so.
void Install_Handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal_number : Removing_Signals) {
            struct sigaction old {};
            if (::sigaction(signal_number, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
                old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = Remove_And_End;
            ::sigemptyset(&action.sa_mask);
            for (const int other : Removing_Signals)
                ::sigaddset(&action.sa_mask, other);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal_number, &action, nullptr);
        }
    });
}

// Keeps the signals out while a temporary is made and marked, so that none is left unmarked.
class TSignals_Held {
  public:
    TSignals_Held() {
        sigset_t held;
        ::sigemptyset(&held);
        for (const int signal_number : Removing_Signals)
            ::sigaddset(&held, signal_number);
        ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~TSignals_Held() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    TSignals_Held(const TSignals_Held&) = delete;
    TSignals_Held& operator=(const TSignals_Held&) = delete;

  private:
    sigset_t before_;
};

// With every slot taken, or a name too long to hold, the file is not removed on a signal.
void Mark_Live(const std::string& name) {
    Install_Handlers();
    if (name.size() >= PATH_MAX)
        return;
    for (TLive_Slot& slot : live_slots) {
        int expected = Slot_Free;
        if (slot.State.compare_exchange_strong(expected, Slot_Filling)) {
            std::memcpy(slot.Name, name.c_str(), name.size() + 1);
            slot.State.store(Slot_Live, std::memory_order_release);
            return;
        }
    }
}

} // namespace

void Remove_Live_Temporaries() {
    for (TLive_Slot& slot : live_slots)
        if (slot.State.load(std::memory_order_acquire) == Slot_Live)
            ::unlink(slot.Name);
}

void Forget_Temporary(const std::string& name) {
    for (TLive_Slot& slot : live_slots)
        if (slot.State.load(std::memory_order_acquire) == Slot_Live && name == slot.Name) {
            slot.State.store(Slot_Free, std::memory_order_release);
            return;
        }
}

void Remove_Temporary(const std::string& name) {
    ::unlink(name.c_str());
    Forget_Temporary(name);
}

int Status_Of(const std::string& name, TStatus& status) {
    status = {};
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return errno;
        if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            status.Kind = TKind::Dangling_Link;
        return 0;
    }
    status.Kind = S_ISDIR(st.st_mode) ? TKind::Folder : S_ISREG(st.st_mode) ? TKind::Regular : TKind::Other;
    // Root passes access() on anything, so a file with no write bit at all counts as read-only.
    status.Read_Only = ::access(name.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0;
    status.Mode = st.st_mode & 07777;
    return 0;
}

bool Same_File(const std::string& first, const std::string& second) {
    struct stat a {
    }, b{};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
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

int Create_Unnamed(const std::string& folder, TFile& file) {
    if (const int error = Step("create unnamed"))
        return error;
    // Naming it later takes /proc/self/fd, or a privilege that few programs have.
    if (::access("/proc/self/fd", X_OK) != 0)
        return EOPNOTSUPP;
    // 0666 lets the umask decide for a new file, as any program's new file.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        // Older kernels take O_TMPFILE for O_DIRECTORY and say EISDIR.
        return errno == EISDIR || errno == EINVAL || errno == EOPNOTSUPP ? EOPNOTSUPP : errno;
    file = fd;
    return 0;
}

int Link_Unnamed(TFile file, const std::string& name) {
    if (const int error = Step("link"))
        return error;
    const TSignals_Held held;
    const std::string path = "/proc/self/fd/" + std::to_string(Fd(file));
    if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
        ::linkat(Fd(file), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) != 0)
        return errno;
    Mark_Live(name);
    return 0;
}

int Create_Temporary(const std::string& name, TFile& file) {
    if (const int error = Step("create"))
        return error;
    const TSignals_Held held;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    Mark_Live(name);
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
    if (const int error = Step("sync data"))
        return error;
    return ::fdatasync(Fd(file)) == 0 ? 0 : errno;
}

int Set_Mode(TFile file, std::uint32_t mode) {
    return ::fchmod(Fd(file), mode) == 0 ? 0 : errno;
}

int Replace(const std::string& from, const std::string& to) {
    if (const int error = Step("rename"))
        return error;
    if (::rename(from.c_str(), to.c_str()) != 0)
        return errno;
    // The rename is durable only once the folder's own data is on the disk too.
    const std::size_t slash = to.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Some file systems refuse it; the data itself is already synced.
        if (Step("sync folder") == 0)
            (void)::fsync(fd);
        ::close(fd);
    }
    return 0;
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
