#include "Library_Files.h"

#include "Compared_Range.h"
#include "Ghost_File.h"
#include "Memory_IO.h"
#include "Record_Walk.h"
#include "Reference_Path.h"
#include "System_File.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace trailscope {

namespace {

// What the delta reads around a lap (two seconds either side) and a second more, on the clock.
constexpr std::uint64_t Past_Lap_1 = 3 * 65536;

// A file read as if it ended sooner: the records past lap 1 are not needed to know the track.
class TCapped_File final : public TPositional_File {
  public:
    TCapped_File(TPositional_File& file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t Size() override { return std::min(file_.Size(), size_); }
    std::size_t Read_At(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        if (offset >= size_)
            return 0;
        return file_.Read_At(offset, buffer,
                             static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)));
    }

  private:
    TPositional_File& file_;
    std::uint64_t size_;
};

// The reason of an input/output error without the file's name, which the report gives.
std::string Io_Reason(const TIo_Error& error) {
    const std::string what = error.what();
    const std::size_t colon = what.rfind("\": ");
    return "cannot be read: " + (colon == std::string::npos ? what : what.substr(colon + 3));
}

} // namespace

std::variant<TRead_Ghost, TSkipped_File> Read_Ghost(const std::string& path, TGhost_Kind kind) {
    const auto skip = [&](TSkipped_File::TWhy why, std::string reason) {
        return TSkipped_File{why, path, std::move(reason)};
    };
    try {
        const std::unique_ptr<TPositional_File> file = Open_Positional_File(path);
        if (!file)
            return skip(TSkipped_File::Missing, "no such file");
        const std::uint64_t size = file->Size();
        const std::uint64_t start = Header_Offset(Seq_Offset::Records, kind);
        if (size < start + Record_Size)
            return skip(TSkipped_File::Not_A_Ghost, "too short to be a ghost: " + std::to_string(size) +
                                                        " bytes, and its first record ends at byte " +
                                                        std::to_string(start + Record_Size));
        TRead_Ghost g;
        g.Ghost.Path = path;
        g.Ghost.Size = size;
        g.Ghost.Kind = kind;
        g.Ghost.Records = (size - start) / Record_Size;
        // The header through the ghost's own reader, then only as many records as lap 1 needs.
        const auto read_time = [&](std::uint64_t record) {
            std::uint8_t bytes[4];
            for (std::size_t got = 0; got < 4;) {
                const std::size_t n = file->Read_At(start + record * Record_Size + got, bytes + got, 4 - got);
                if (n == 0)
                    throw TIo_Error(path, "Cannot read file", "it became shorter while it was read");
                got += n;
            }
            return Le32(bytes);
        };
        std::uint64_t keep = 0;
        {
            const TStream_Source source(std::make_unique<TCapped_File>(*file, start), kind, path);
            g.Race = source.Race();
            g.Ghost.Header = g.Race.Header;
        }
        try {
            g.Laps = static_cast<int>(Compared_Range(g.Race, 0, TDelta_Role::Reference).Laps.size());
            const TCompared_Range lap = Compared_Range(g.Race, 1, TDelta_Role::Reference);
            // Records run on in time: the first one well past lap 1's end bounds what is read (a
            // record out of time makes the read longer, or the whole file is read below).
            const std::uint64_t bound = std::uint64_t(lap.End) + Past_Lap_1;
            std::uint64_t lo = 0, hi = g.Ghost.Records;
            while (lo < hi) {
                const std::uint64_t mid = lo + (hi - lo) / 2;
                if (read_time(mid) > bound)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            keep = std::min(g.Ghost.Records, lo + 1);
        } catch (const TDelta_Error& error) {
            return skip(TSkipped_File::Not_A_Ghost, std::string("no track: ") + error.what());
        }
        for (const bool whole : {false, true}) {
            if (whole && keep == g.Ghost.Records)
                break;
            const TStream_Source source(
                std::make_unique<TCapped_File>(*file, whole ? size : start + keep * Record_Size), kind, path);
            auto track = std::make_shared<const TTrack>(Build_Track(source));
            try {
                Check_Records(*track, TDelta_Role::Reference);
                const TReference_Path line =
                    Make_Reference_Path(*track, Compared_Range(g.Race, 1, TDelta_Role::Reference));
                const TVec finish = line.Place_At(line.Length);
                g.Line_Length = line.Length;
                g.Finish_X = finish.X;
                g.Finish_Y = finish.Y;
                g.Lap_Track = std::move(track);
                return g;
            } catch (const TDelta_Error& error) {
                if (whole || keep == g.Ghost.Records)
                    return skip(TSkipped_File::Not_A_Ghost, std::string("no track: ") + error.what());
            }
        }
        return skip(TSkipped_File::Not_A_Ghost, "no track");
    } catch (const TIo_Error& error) {
        return skip(TSkipped_File::Unreadable, Io_Reason(error));
    }
}

// The name as the library keeps it: absolute and normal, a folder without a separator at its end.
std::string Absolute_Name(const std::string& name) {
    std::error_code ignored;
    fs::path path = fs::absolute(sys::Path_Of(name), ignored).lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return sys::Name_Of(path);
}

// The ghost files under a folder, by name, and what is named like a ghost but cannot be one.
// Links to folders are not followed: a link back up would never end.
void Walk(const fs::path& folder, std::vector<std::pair<std::string, TGhost_Kind>>& ghosts,
          std::vector<TSkipped_File>& skipped) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    std::vector<fs::path> entries;
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        entries.push_back(it->path());
    if (error) {
        skipped.push_back(
            {TSkipped_File::Unreadable, sys::Name_Of(folder), "folder cannot be read: " + error.message()});
        return;
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const std::string name = sys::Name_Of(entry);
        const std::optional<TGhost_Kind> kind = Ghost_Kind_Of(name);
        std::error_code link_error, target_error;
        const fs::file_status link = fs::symlink_status(entry, link_error);
        const fs::file_status target = fs::status(entry, target_error);
        if (fs::is_directory(target)) {
            if (kind)
                skipped.push_back({TSkipped_File::Missing, name, "a folder, not a ghost file"});
            if (!fs::is_symlink(link))
                Walk(entry, ghosts, skipped);
        } else if (kind) {
            if (fs::is_symlink(link) && !fs::exists(target))
                skipped.push_back({TSkipped_File::Missing, name, "a link to nothing"});
            else
                ghosts.emplace_back(name, *kind);
        }
    }
}

// Whether the file lies in the folder or below it; both absolute and normal.
bool Under(const std::string& path, const std::string& folder) {
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return sys::Last_Separator(folder) + 1 == folder.size() ||
           sys::Last_Separator(std::string_view(path).substr(0, folder.size() + 1)) == folder.size();
}

// A file's size and modification time, which tell whether it changed since it was indexed.
std::optional<std::pair<std::uint64_t, std::int64_t>> Stamp_Of(const std::string& path) {
    std::error_code error;
    const fs::path p = sys::Path_Of(path);
    const std::uint64_t size = fs::file_size(p, error);
    if (error)
        return std::nullopt;
    const std::int64_t modified = fs::last_write_time(p, error).time_since_epoch().count();
    if (error)
        return std::nullopt;
    return std::pair(size, modified);
}

} // namespace trailscope
