#pragma once

// The few file calls where Linux and Windows differ, for the loader and the atomic save. Names
// are the user's bytes on Linux and UTF-8 on Windows (opened as UTF-16). Failures return errno
// values, Windows' codes mapped onto them, so that a message reads the same on both systems.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace trailscope::sys {

// A descriptor on Linux, a HANDLE on Windows.
using TFile = std::intptr_t;
inline constexpr TFile No_File = -1;

enum class TKind { Missing, Folder, Regular, Other };

struct TStatus {
    TKind Kind = TKind::Missing;
    bool Read_Only = false;
    std::uint32_t Mode = 0; // permission bits, 0 on Windows
};

// Missing also for a name that runs through a file; the error for anything else.
int Status_Of(const std::string& name, TStatus& status);

// Opens a regular file to read. A device, pipe or socket is refused with its kind in
// not_regular ("a FIFO") and 0 returned, so the caller can say why.
int Open_To_Read(const std::string& name, TFile& file, std::string& not_regular);
int Size_Of(TFile file, std::uint64_t& size);
int Read_At(TFile file, std::uint64_t offset, std::uint8_t* buffer, std::size_t count, std::size_t& came);
int Close(TFile file);

// A target that is not a regular file, written where it is.
int Open_In_Place(const std::string& name, TFile& file);
// A new file that must not exist yet (EEXIST when it does).
int Create_New(const std::string& name, TFile& file);
int Write_All(TFile file, std::string_view bytes);
// Asks for write-back of what was written so far; a hint only.
void Start_Write_Back(TFile file, std::uint64_t from, std::uint64_t count);
// The bytes on the disk.
int Sync_Data(TFile file);
int Set_Mode(TFile file, std::uint32_t mode);
// Puts from in the place of to, durably once it returns 0.
int Replace(const std::string& from, const std::string& to);
void Remove(const std::string& name);
// The name with links followed, or the name itself.
std::string Final_Name(const std::string& name);
// Where the folder part of a name ends: after the last separator, npos when there is none.
std::size_t Last_Separator(std::string_view name);

// std::filesystem paths from our names and back: UTF-8 on Windows, bytes elsewhere.
std::filesystem::path Path_Of(const std::string& name);
std::string Name_Of(const std::filesystem::path& path);

} // namespace trailscope::sys
