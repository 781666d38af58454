#pragma once

// The player's ghost library: every ghost under the folders they name, indexed in an SQLite file
// with its header and its track, so that a track's ghosts can be ranked without reading them
// again. A track is recognised by the car's line, not by names: two ghosts are of one track when
// the delta would compare them (Another_Track_Of). No Qt, so that the command line and the window
// share it.
//
// The file is changed by one scan at a time, in one transaction: a scan killed half-way leaves it
// as it was, and another scan (or the window) waits for it. Readers are never blocked (WAL). Ghost
// folders are only read.

#include "Ghost_Layout.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trailscope {

namespace sqlite {
class TDatabase;
}

// What the library cannot do, worded for the player, naming the file.
class TLibrary_Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// There is no library file yet.
class TLibrary_Missing : public TLibrary_Error {
  public:
    using TLibrary_Error::TLibrary_Error;
};

// The library file is not a database, or a damaged one; a scan sets it aside and builds it anew.
class TLibrary_Damaged : public TLibrary_Error {
  public:
    using TLibrary_Error::TLibrary_Error;
};

struct TLibrary_Ghost {
    std::string Path; // absolute, the bytes the system knows it by
    std::uint64_t Size = 0;
    std::int64_t Modified = 0; // the file's modification time, in the system's ticks
    TGhost_Kind Kind = TGhost_Kind::Seq;
    TGhost_Header Header;
    std::uint64_t Records = 0;
    std::int64_t Track = 0;
};

struct TLibrary_Track {
    std::int64_t Id = 0;
    std::string Name; // the player's, or the default one
    bool Named = false;
    std::size_t Ghosts = 0;
    double Length = 0; // lap 1 of its reference ghost, from the grid to the line, in units
    int Laps = 0;      // laps with a time in the headers
    // The fastest race; none when no ghost has a race time.
    std::optional<std::string> Best_Ghost;
    std::uint32_t Best_Race_Time = 0;
};

// "1507 units, 3 laps": a track before the player names it.
std::string Default_Track_Name(double length, int laps);

// A file the scan could not take, and why: it goes on with the rest.
struct TSkipped_File {
    enum TWhy { Missing, Unreadable, Not_A_Ghost } Why = Not_A_Ghost;
    std::string Path;
    std::string Reason;
};

struct TScan_Report {
    std::size_t Added = 0, Changed = 0, Unchanged = 0, Removed = 0;
    std::vector<TSkipped_File> Skipped;
};
// "2 added, 0 changed, 5 unchanged, 0 removed, 1 skipped": the command line and the window alike.
std::string Scan_Counts_Text(const TScan_Report& report);

struct TRank_By {
    enum TWhat { Race, Lap, Sector } What = Race;
    int Sector_Number = 0; // 1 to 4 for Sector: its best over the laps
};

// A track's ghosts in order, and the best of the field.
struct TRanking {
    TLibrary_Track Track;
    // Fastest first by what was asked; ghosts with no such time last, by path.
    std::vector<TLibrary_Ghost> Ghosts;
    struct TBest_Sector {
        int Lap = 0, Sector = 0; // where it was driven
        std::uint32_t Time = 0;
        std::string Ghost;
    };
    // For each sector number any ghost has, its best over every lap of every ghost and whose.
    std::vector<TBest_Sector> Best_Sectors;
    // Their sum: the ideal lap as a ghost's own is reckoned, over the field.
    std::uint64_t Ideal_Lap = 0;
};

// A ghost's best lap and best time of sector 1 to 4 over its laps; 0 when it has none.
std::uint32_t Best_Lap(const TGhost_Times& times);
std::uint32_t Best_Sector(const TGhost_Times& times, int sector);

class TLibrary {
  public:
    // Where the library lives unless the player chooses: $XDG_DATA_HOME/trailscope/library.sqlite
    // (~/.local/share when unset), %LOCALAPPDATA%\trailscope\library.sqlite on Windows.
    static std::string Default_File();

    // Opens the library; create: makes it (and its folder) when missing. Throws TLibrary_Damaged
    // for a file that is not a library, TLibrary_Error when it is missing or cannot be opened.
    TLibrary(const std::string& file, bool create);
    ~TLibrary();
    TLibrary(const TLibrary&) = delete;
    TLibrary& operator=(const TLibrary&) = delete;

    // Moves a damaged library file (and its write-ahead log) aside as FILE.damaged (FILE.damaged.2,
    // ... when taken) so that a scan can build it anew; returns the name it has now.
    static std::string Set_Aside(const std::string& file);

    // Brings the index of the ghosts under the folders up to date: files whose size and time have
    // not changed are not read, ghosts gone from them leave it; the folders are kept (Folders).
    // progress(done, total) after each file read; an exception it throws stops the scan and
    // leaves the file as it was, so that a caller can offer Cancel.
    TScan_Report Scan(const std::vector<std::string>& folders,
                      const std::function<void(std::size_t, std::size_t)>& progress = {});
    // Every folder scanned so far, absolute, by name: what the window watches and scans again.
    std::vector<std::string> Folders() const;

    std::vector<TLibrary_Track> Tracks() const;
    // A track by its number or its name.
    std::optional<TLibrary_Track> Track(const std::string& number_or_name) const;
    // A ghost by its file name (relative to the current folder, links as given).
    std::optional<TLibrary_Ghost> Ghost(const std::string& file) const;
    TRanking Ranking(std::int64_t track, const TRank_By& by) const;
    // The fastest ghosts (by race) of the ghost's track, itself left out, at most count.
    std::vector<std::string> Fastest_Others(const TLibrary_Ghost& ghost, std::size_t count) const;

    // Throws TLibrary_Error when the name is empty, a number, or another track's.
    void Rename(std::int64_t track, const std::string& name);
    // The player's pilot name: their own ghosts are those of this pilot. "" when unset.
    std::string Me() const;
    void Set_Me(const std::string& pilot);

    const std::string& File() const { return file_; }

  private:
    std::string file_;
    std::unique_ptr<sqlite::TDatabase> db_;
};

} // namespace trailscope
