#pragma once

// The few file calls where Linux and Windows differ, for the loader and the atomic save. Names
// are the user's bytes on Linux and UTF-8 on Windows (opened as UTF-16). Failures return errno
// values, Windows' codes mapped onto them, so that a message reads the same on both systems.
// System_File_Posix.cpp and System_File_Windows.cpp hold the two; CMake builds one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace trailscope::sys {

// A descriptor on Linux, a HANDLE on Windows.
using TFile = std::intptr_t;
inline constexpr TFile No_File = -1;

// Dangling_Link: a symbolic link to nothing (Linux; Windows replaces links, so it needs no such
// kind).
enum class TKind { Missing, Folder, Regular, Other, Dangling_Link };

struct TStatus {
    TKind Kind = TKind::Missing;
    bool Read_Only = false;
    std::uint32_t Mode = 0; // permission bits, 0 on Windows
};

// Missing also for a name that runs through a file; the error for anything else.
int Status_Of(const std::string& name, TStatus& status);

// Whether two names are one file (device and inode, the volume and file ID on Windows), links
// followed; false when either is not there.
bool Same_File(const std::string& first, const std::string& second);

// Opens a regular file to read. A device, pipe or socket is refused with its kind in
// not_regular ("a FIFO") and 0 returned, so the caller can say why.
int Open_To_Read(const std::string& name, TFile& file, std::string& not_regular);
int Size_Of(TFile file, std::uint64_t& size);
int Read_At(TFile file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& came);
int Close(TFile file);

// A target that is not a regular file, written where it is.
int Open_In_Place(const std::string& name, TFile& file);

// Temporary files of a save. A file with no name (Linux's O_TMPFILE) in the folder ("" for the
// current one) vanishes with the process, however it ends, until Link_Unnamed names it;
// EOPNOTSUPP where the file system or the system has none. A named one (EEXIST when the name
// is taken) and a linked name are removed when SIGINT, SIGTERM or SIGHUP (a console event on
// Windows) ends the process, until Forget_Temporary or Remove_Temporary; new files get 0666
// less the umask.
int Create_Unnamed(const std::string& folder, TFile& file);
int Link_Unnamed(TFile file, const std::string& name);
int Create_Temporary(const std::string& name, TFile& file);
void Forget_Temporary(const std::string& name);
void Remove_Temporary(const std::string& name);
// What ending on such a signal does first, for tests where no signal can be sent (Wine has
// no console): removes the live temporaries. The process must end right after it.
void Remove_Live_Temporaries();

int Write_All(TFile file, std::string_view bytes);
// Asks for write-back of what was written so far; a hint only.
void Start_Write_Back(TFile file, std::uint64_t from, std::uint64_t count);
// The bytes on the disk.
int Sync_Data(TFile file);
int Set_Mode(TFile file, std::uint32_t mode);
// Puts from in the place of to, durably once it returns 0 (on Linux the folder is synced after
// the rename).
int Replace(const std::string& from, const std::string& to);
// The name with links followed, or the name itself.
std::string Final_Name(const std::string& name);
// Where the folder part of a name ends: after the last separator, npos when there is none.
std::size_t Last_Separator(std::string_view name);

// std::filesystem paths from our names and back: UTF-8 on Windows, bytes elsewhere.
std::filesystem::path Path_Of(const std::string& name);
std::string Name_Of(const std::filesystem::path& path);

// For tests: sees each step of a save by name before its system call ("create unnamed",
// "create", "link", "sync data", "rename", "sync folder"); a non-zero return fails the step
// with that error number, as the system would.
using TStep_Hook = std::function<int(std::string_view step)>;
namespace detail {
inline TStep_Hook step_hook;
}
inline void Set_Step_Hook(TStep_Hook hook) {
    detail::step_hook = std::move(hook);
}
inline int Step(std::string_view step) {
    return detail::step_hook ? detail::step_hook(step) : 0;
}

} // namespace trailscope::sys
