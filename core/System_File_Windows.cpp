#include "System_File.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include <windows.h>

namespace trailscope::sys {

namespace {

std::wstring Wide(const std::string& name) {
    if (name.empty())
        return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
    return wide;
}

// Windows' codes as the errno values whose texts say the same; what has none is an I/O error.
int Errno_Of(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return EINVAL;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    default:
        return EIO;
    }
}

int Last_Error() {
    return Errno_Of(::GetLastError());
}

HANDLE Handle(TFile file) {
    return reinterpret_cast<HANDLE>(file);
}

// Our files may be read, written and renamed by others meanwhile, as the game does with its own.
constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int Open(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags, TFile& file) {
    const HANDLE handle =
        ::CreateFileW(Wide(name).c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Last_Error();
    file = reinterpret_cast<TFile>(handle);
    return 0;
}

// The temporaries that a console event ending the process removes. The handler runs on a
// thread of its own, so the list is locked; a temporary still open is marked for deletion
// through its handle, since no one else may open it.
struct TLive {
    std::wstring Name;
    HANDLE File; // nullptr once closed
};
struct TLive_List {
    std::mutex Lock;
    std::vector<TLive> Files;
};
// Never destroyed: the handler may hold its lock while the process ends.
TLive_List& Live() {
    static TLive_List* const list = new TLive_List;
    return *list;
}

// The kind of device a name stands for, or nullptr for a file's name: CON, NUL, COM1 ... in any
// folder and with any extension are the system's devices, which GetFullPathNameW turns into
// \\.\CON. Such a name opens no file; without a console, CON does not even open.
const char* Device_Kind(const std::string& name) {
    const std::wstring wide = Wide(name);
    std::wstring full(MAX_PATH, L'\0');
    DWORD size = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size >= full.size()) {
        full.resize(size);
        size = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    constexpr std::wstring_view Device_Prefix = L"\\\\.\\";
    if (size == 0 || size >= full.size() || !full.starts_with(Device_Prefix))
        return nullptr;
    // The DOS names are character devices; a \\.\ name that the user typed may be any device.
    return wide.starts_with(Device_Prefix) ? "a device" : "a character device";
}

BOOL WINAPI On_Console_Event(DWORD) {
    Remove_Live_Temporaries();
    return FALSE; // the next handler, at last the system's, ends the process
}

} // namespace

void Remove_Live_Temporaries() {
    // Left locked: nothing may close or rename a temporary while the process ends.
    Live().Lock.lock();
    for (const TLive& live : Live().Files) {
        FILE_DISPOSITION_INFO remove{TRUE};
        if (live.File == nullptr ||
            !::SetFileInformationByHandle(live.File, FileDispositionInfo, &remove, sizeof remove))
            ::DeleteFileW(live.Name.c_str());
    }
}

void Forget_Temporary(const std::string& name) {
    const std::wstring wide = Wide(name);
    const std::lock_guard lock(Live().Lock);
    std::erase_if(Live().Files, [&](const TLive& live) { return live.Name == wide; });
}

void Remove_Temporary(const std::string& name) {
    const std::wstring wide = Wide(name);
    const std::lock_guard lock(Live().Lock);
    ::DeleteFileW(wide.c_str());
    std::erase_if(Live().Files, [&](const TLive& live) { return live.Name == wide; });
}

int Status_Of(const std::string& name, TStatus& status) {
    status = {};
    if (Device_Kind(name) != nullptr) {
        status.Kind = TKind::Other;
        return 0;
    }
    TFile file = No_File;
    // No access asked: enough to learn what it is, and it opens folders and devices too.
    // A name Windows cannot hold (a "*" left over from a pattern, a ":" inside) names no file.
    if (const int error = Open(name, 0, Share_All, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, file))
        return error == ENOENT || error == ENOTDIR || error == EINVAL ? 0 : error;
    int error = 0;
    if (::GetFileType(Handle(file)) != FILE_TYPE_DISK) {
        status.Kind = TKind::Other;
    } else if (BY_HANDLE_FILE_INFORMATION info{}; ::GetFileInformationByHandle(Handle(file), &info)) {
        status.Kind =
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TKind::Folder : TKind::Regular;
        status.Read_Only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    } else {
        error = Last_Error();
    }
    ::CloseHandle(Handle(file));
    return error;
}

bool Same_File(const std::string& first, const std::string& second) {
    const auto identity = [](const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
        TFile file = No_File;
        if (Open(name, 0, Share_All, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, file) != 0)
            return false;
        const bool known = ::GetFileInformationByHandle(Handle(file), &info) != 0;
        ::CloseHandle(Handle(file));
        return known;
    };
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return identity(first, a) && identity(second, b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

int Open_To_Read(const std::string& name, TFile& file, std::string& not_regular) {
    file = No_File;
    if (const char* device = Device_Kind(name)) {
        not_regular = device;
        return 0;
    }
    if (const int error = Open(name, GENERIC_READ, Share_All, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, file))
        return error;
    const DWORD type = ::GetFileType(Handle(file));
    if (type != FILE_TYPE_DISK) {
        not_regular = type == FILE_TYPE_CHAR   ? "a character device"
                      : type == FILE_TYPE_PIPE ? "a pipe"
                                               : "of another kind";
        ::CloseHandle(Handle(file));
        file = No_File;
    }
    return 0;
}

int Size_Of(TFile file, std::uint64_t& size) {
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(Handle(file), &value))
        return Last_Error();
    size = static_cast<std::uint64_t>(value.QuadPart);
    return 0;
}

int Read_At(TFile file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& came) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    came = 0;
    if (!::ReadFile(Handle(file), buffer, static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30)), &n,
                    &at)) {
        const DWORD code = ::GetLastError();
        return code == ERROR_HANDLE_EOF ? 0 : Errno_Of(code);
    }
    came = n;
    return 0;
}

int Close(TFile file) {
    const std::lock_guard lock(Live().Lock);
    for (TLive& live : Live().Files)
        if (live.File == Handle(file))
            live.File = nullptr;
    return ::CloseHandle(Handle(file)) ? 0 : Last_Error();
}

int Open_In_Place(const std::string& name, TFile& file) {
    return Open(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                file);
}

int Create_Unnamed(const std::string&, TFile&) {
    return EOPNOTSUPP;
}

int Link_Unnamed(TFile, const std::string&) {
    return EOPNOTSUPP;
}

int Create_Temporary(const std::string& name, TFile& file) {
    if (const int error = Step("create"))
        return error;
    static const bool handled = ::SetConsoleCtrlHandler(On_Console_Event, TRUE) != 0;
    (void)handled;
    // Locked from its making to its listing, so that an event meanwhile cannot miss it.
    const std::lock_guard lock(Live().Lock);
    if (const int error = Open(name, GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, file))
        return error;
    Live().Files.push_back({Wide(name), Handle(file)});
    return 0;
}

int Write_All(TFile file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!::WriteFile(Handle(file), bytes.data(),
                         static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30)), &n, nullptr))
            return Last_Error();
        bytes.remove_prefix(n);
    }
    return 0;
}

void Start_Write_Back(TFile, std::uint64_t, std::uint64_t) {}

int Sync_Data(TFile file) {
    if (const int error = Step("sync data"))
        return error;
    return ::FlushFileBuffers(Handle(file)) ? 0 : Last_Error();
}

int Set_Mode(TFile, std::uint32_t) {
    return 0; // no permission bits; the new file gets its folder's access rights, as the old one had
}

int Replace(const std::string& from, const std::string& to) {
    if (const int error = Step("rename"))
        return error;
    // Write-through: the call returns once the new name is on the disk.
    if (!::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Last_Error();
    return 0;
}

std::string Final_Name(const std::string& name) {
    return name; // links are rare there and MoveFileExW would replace the link itself
}

std::size_t Last_Separator(std::string_view name) {
    return name.find_last_of("/\\:");
}

std::filesystem::path Path_Of(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Name_Of(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

} // namespace trailscope::sys
