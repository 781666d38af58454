#pragma once

// The files side of a scan: the ghost files under a folder, one read as far as its track needs,
// and whether one changed since it was indexed. No SQLite, no Qt.

#include "Ghost_Race.h"
#include "Ghost_Source.h"
#include "Library.h"
#include "Track.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace trailscope {

// A ghost read for the library: its row, and the line of its lap 1 that tells its track.
struct TRead_Ghost {
    TLibrary_Ghost Ghost;
    std::shared_ptr<const TTrack> Lap_Track;
    TGhost_Race Race;
    int Laps = 0;
    double Line_Length = 0, Finish_X = 0, Finish_Y = 0;
};

// Its header, and its records up to just past lap 1 (all of them when that falls short); or
// why it is skipped.
std::variant<TRead_Ghost, TSkipped_File> Read_Ghost(const std::string& path, TGhost_Kind kind);

// The name as the library keeps it: absolute and normal, a folder without a separator at its end.
std::string Absolute_Name(const std::string& name);

// The ghost files under a folder, by name, and what is named like a ghost but cannot be one.
void Walk(const std::filesystem::path& folder, std::vector<std::pair<std::string, TGhost_Kind>>& ghosts,
          std::vector<TSkipped_File>& skipped);

// Whether the file lies in the folder or below it; both absolute and normal.
bool Under(const std::string& path, const std::string& folder);

// A file's size and modification time, which tell whether it changed since it was indexed.
std::optional<std::pair<std::uint64_t, std::int64_t>> Stamp_Of(const std::string& path);

} // namespace trailscope
