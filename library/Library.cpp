/*
 * Keeps an index of ghosts in an SQLite file and groups them into tracks by comparing their driven
 * lines. The constructor opens or creates the database and checks it; Scan then reads new and
 * changed ghosts from folders, gives each a track and drops the vanished ones, all in one
 * transaction. Ghost and Ranking rebuild rows through Ghost_Of, whose column numbers have to agree
 * with Ghost_Columns and Bind_Ghost. The best-time searches and the ranking share Faster, which
 * treats a time of 0 as missing.
 */
#include "Library.h"

#include "Compared_Range.h"
#include "Delta.h"
#include "Ghost_Compare.h"
#include "Ghost_File.h"
#include "Ghost_Race.h"
#include "Ghost_Source.h"
#include "Library_Files.h"
#include "Memory_IO.h"
#include "Record_Walk.h"
#include "Reference_Path.h"
#include "Single_Byte_Text.h"
#include "Sqlite.h"
#include "System_File.h"
#include "Track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <variant>

namespace fs = std::filesystem;

namespace trailscope {

namespace {

// The schema's version: a file of another is no library of ours.
constexpr int Schema_Version = 1;
// A second scan, or the window, waits this long for the one that holds the file.
constexpr int Busy_Milliseconds = 120000;

// The header's times as columns, in TGhost_Times' order.
const std::vector<std::string>& Time_Columns() {
    // Six names and then s1_1 to s3_4 make 18, the number that Ghost_Column_Count adds for the
    // times.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c = {"total_ghost", "total_race", "before_race", "lap1", "lap2", "lap3"};
        for (int lap = 1; lap <= 3; ++lap)
            for (int sector = 1; sector <= 4; ++sector)
                c.push_back("s" + std::to_string(lap) + "_" + std::to_string(sector));
        return c;
    }();
    return columns;
}

// The lower-cased labels are the column names, so a changed label in Car_Parameters is a changed
// schema: a library made earlier has no such column, and every statement built from Ghost_Columns
// would fail on it. A changed order does no such thing, since the statements name their columns.
const std::vector<std::string>& Parameter_Columns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c;
        for (const TCar_Parameter& p : Car_Parameters) {
            std::string name = p.Label;
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            c.push_back(name);
        }
        return c;
    }();
    return columns;
}

// The ghosts' columns in the order Ghost_Of reads them.
const std::string& Ghost_Columns() {
    // The SELECTs and the INSERT share this list, so the order of the columns in the table itself
    // does not matter.
    static const std::string columns = [] {
        std::string c =
            "path, size, modified, kind, pilot, car, records, track, line_length, finish_x, finish_y";
        for (const std::string& p : Parameter_Columns())
            c += ", " + p;
        for (const std::string& t : Time_Columns())
            c += ", " + t;
        return c;
    }();
    return columns;
}
// Counted from 0, as SQLite numbers the columns of a result: 0 to 10 are the fixed columns, 11 to
// 15 the parameters and 16 to 33 the times, 34 in all. Bound values are numbered from 1, hence the
// + 1 in Bind_Ghost.
constexpr int First_Parameter_Column = 11;
constexpr int First_Time_Column = First_Parameter_Column + 5;
constexpr int Ghost_Column_Count = First_Time_Column + 18;

// Paths and names are BLOBs, kept and compared byte for byte whatever their encoding. The
// parameter columns may be null because a short header can lack them. A track's id is SQLite's row
// number, without AUTOINCREMENT: once the track with the highest id is deleted, a later one may
// get the same number.
std::string Schema() {
    std::string ghosts =
        "CREATE TABLE IF NOT EXISTS ghosts(path BLOB PRIMARY KEY, size INTEGER NOT NULL, "
        "modified INTEGER NOT NULL, kind INTEGER NOT NULL, pilot BLOB NOT NULL, car BLOB NOT "
        "NULL, records INTEGER NOT NULL, track INTEGER NOT NULL, line_length REAL NOT NULL, "
        "finish_x REAL NOT NULL, finish_y REAL NOT NULL";
    for (const std::string& p : Parameter_Columns())
        ghosts += ", " + p + " INTEGER";
    for (const std::string& t : Time_Columns())
        ghosts += ", " + t + " INTEGER NOT NULL";
    ghosts += ") WITHOUT ROWID;";
    return "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value BLOB);"
           "CREATE TABLE IF NOT EXISTS tracks(id INTEGER PRIMARY KEY, name BLOB, laps INTEGER NOT NULL, "
           "length REAL NOT NULL, finish_x REAL NOT NULL, finish_y REAL NOT NULL, cell_x INTEGER NOT NULL, "
           "cell_y INTEGER NOT NULL, reference BLOB NOT NULL);"
           "CREATE INDEX IF NOT EXISTS tracks_by_place ON tracks(laps, cell_x, cell_y);" +
           ghosts + "CREATE INDEX IF NOT EXISTS ghosts_by_track ON ghosts(track);" +
           "PRAGMA user_version = " + std::to_string(Schema_Version) + ";";
}

std::string Quoted(const std::string& file) {
    return "\"" + Readable_Text(file) + "\"";
}

// The place where lap 1 ends (the start line, crossed at speed) in cells of this size, and the
// tracks in the cells around it, are the candidates that the delta's test then decides among:
// lines several units apart share a cell or lie in the next one.
constexpr double Cell_Size = 64;
// Lap 1 runs from the grid, where cars stand a few units apart: lengths this far apart are
// candidates too.
constexpr double Length_Ratio = 1.25;

// Rounds down rather than towards zero, so that every cell has the same width: -10 falls in cell
// -1, 10 in cell 0 and 130 in cell 2. Truncation would put -10 and 10 into one double-width cell.
std::int64_t Cell(double v) {
    return static_cast<std::int64_t>(std::floor(v / Cell_Size));
}

// Columns 8 to 10, the line's length and its finish, are passed over here; they serve the SQL at
// the end of a scan.
TLibrary_Ghost Ghost_Of(const sqlite::TStatement& row) {
    TLibrary_Ghost g;
    g.Path = row.Bytes(0);
    g.Size = static_cast<std::uint64_t>(row.Integer(1));
    g.Modified = row.Integer(2);
    g.Kind = row.Integer(3) == 1 ? TGhost_Kind::Ght : TGhost_Kind::Seq;
    g.Header.Pilot_Name = row.Bytes(4);
    g.Header.Car_Name = row.Bytes(5);
    g.Records = static_cast<std::uint64_t>(row.Integer(6));
    g.Track = row.Integer(7);
    for (int p = 0; p < 5; ++p)
        if (!row.Is_Null(First_Parameter_Column + p))
            g.Header.Parameters[p] = static_cast<std::uint8_t>(row.Integer(First_Parameter_Column + p));
    const auto time = [&](int k) { return static_cast<std::uint32_t>(row.Integer(First_Time_Column + k)); };
    TGhost_Times& t = g.Header.Times;
    t.Total_Ghost = time(0), t.Total_Race = time(1), t.Before_Race = time(2);
    // The inverse of the order in which Bind_Ghost stores the times: the second sector of lap 3 is
    // time 6 + 4 * 2 + 1 = 15, in column 31.
    for (int lap = 0; lap < 3; ++lap) {
        t.Laps[lap] = time(3 + lap);
        for (int sector = 0; sector < 4; ++sector)
            t.Sectors[lap][sector] = time(6 + 4 * lap + sector);
    }
    return g;
}

// Values go in by position, so their order here must be that of Ghost_Columns. The track must be
// set in the ghost before this call.
void Bind_Ghost(sqlite::TStatement& insert, const TRead_Ghost& r) {
    const TLibrary_Ghost& g = r.Ghost;
    insert.Bind_Bytes(1, g.Path)
        .Bind(2, static_cast<std::int64_t>(g.Size))
        .Bind(3, g.Modified)
        .Bind(4, std::int64_t(g.Kind == TGhost_Kind::Ght ? 1 : 0))
        .Bind_Bytes(5, g.Header.Pilot_Name)
        .Bind_Bytes(6, g.Header.Car_Name)
        .Bind(7, static_cast<std::int64_t>(g.Records))
        .Bind(8, g.Track)
        .Bind(9, r.Line_Length)
        .Bind(10, r.Finish_X)
        .Bind(11, r.Finish_Y);
    // An absent parameter is bound as null outright: the scan uses one statement for all its
    // ghosts, and resetting an SQLite statement does not by itself clear the previous ghost's
    // values.
    for (int p = 0; p < 5; ++p) {
        if (g.Header.Parameters[p])
            insert.Bind(First_Parameter_Column + 1 + p, std::int64_t(*g.Header.Parameters[p]));
        else
            insert.Bind_Null(First_Parameter_Column + 1 + p);
    }
    const TGhost_Times& t = g.Header.Times;
    std::vector<std::uint32_t> times = {t.Total_Ghost, t.Total_Race, t.Before_Race,
                                        t.Laps[0],     t.Laps[1],    t.Laps[2]};
    for (const auto& lap : t.Sectors)
        times.insert(times.end(), lap.begin(), lap.end());
    for (std::size_t k = 0; k < times.size(); ++k)
        insert.Bind(First_Time_Column + 1 + static_cast<int>(k), std::int64_t(times[k]));
}

// Placeholders(3) gives "?, ?, ?".
std::string Placeholders(int count) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += k == 0 ? "?" : ", ?";
    return text;
}

// A time of 0 is none: last.
bool Faster(std::uint32_t a, std::uint32_t b) {
    // Faster(500, 0) is true, Faster(0, 500) and Faster(0, 0) are false. Equal times are not
    // faster than each other, which makes this the strict order that the sort in Ranking needs.
    return a != 0 && (b == 0 || a < b);
}

} // namespace

std::string Scan_Counts_Text(const TScan_Report& report) {
    return std::to_string(report.Added) + " added, " + std::to_string(report.Changed) + " changed, " +
           std::to_string(report.Unchanged) + " unchanged, " + std::to_string(report.Removed) + " removed, " +
           std::to_string(report.Skipped.size()) + " skipped";
}

// A length of 3712.6 with one lap gives "3713 units, 1 lap". Two unnamed tracks can share such a
// name; their numbers still tell them apart.
std::string Default_Track_Name(double length, int laps) {
    return std::to_string(static_cast<long long>(std::llround(length))) + " units, " + std::to_string(laps) +
           (laps == 1 ? " lap" : " laps");
}

std::uint32_t Best_Lap(const TGhost_Times& times) {
    // Starting from 0 lets the first timed lap win, as Faster ranks 0 behind any other time; 0
    // comes back when no lap has a time.
    std::uint32_t best = 0;
    for (const std::uint32_t lap : times.Laps)
        if (Faster(lap, best))
            best = lap;
    return best;
}

// The sector is counted from 1 and must be 1 to 4, since it indexes the array directly.
std::uint32_t Best_Sector(const TGhost_Times& times, int sector) {
    std::uint32_t best = 0;
    for (const auto& lap : times.Sectors)
        if (Faster(lap[sector - 1], best))
            best = lap[sector - 1];
    return best;
}

std::string TLibrary::Default_File() {
#ifdef _WIN32
    // Read as wide characters, so that a folder name outside the system's code page is not lost.
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local != nullptr && *local != 0)
        return sys::Name_Of(fs::path(local) / "trailscope" / "library.sqlite");
    return "library.sqlite";
#else
    // A relative path is passed over in favour of HOME: the XDG base directory rules accept
    // absolute paths alone.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return std::string(data) + "/trailscope/library.sqlite";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/trailscope/library.sqlite";
#endif
}

// Opens the library and makes sure that it is one. Without create, a missing file is an error of
// its own type and no file is made. Failures of SQLite leave as a damaged library or as a plain
// library error, by what the error says of itself.
TLibrary::TLibrary(const std::string& file, bool create) : file_(file) {
    std::error_code error;
    if (!create && !fs::exists(sys::Path_Of(file), error))
        throw TLibrary_Missing("there is no library " + Quoted(file) +
                               " yet: \"trailscope-cli library scan FOLDER\" makes it");
    if (create) {
        // SQLite creates a file but no folders. A failure here is not reported at once: the open
        // that follows fails if the folder is missing.
        const fs::path folder = sys::Path_Of(file).parent_path();
        if (!folder.empty())
            fs::create_directories(folder, error);
    }
    try {
        db_ = std::make_unique<sqlite::TDatabase>(
            file, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX);
        // Set before the first query, since even the checks below can meet a file locked by
        // another process.
        sqlite3_busy_timeout(db_->Handle(), Busy_Milliseconds);
        const auto number = [&](const char* sql) {
            sqlite::TStatement query(*db_, sql);
            query.Step();
            return query.Integer(0);
        };
        {
            // The argument 1 stops the check at its first finding, which is enough to refuse the
            // file.
            sqlite::TStatement check(*db_, "PRAGMA quick_check(1)");
            if (!check.Step() || check.Bytes(0) != "ok")
                throw sqlite::TError(SQLITE_CORRUPT, "its pages do not hold together");
        }
        // SQLite gives a new file the version 0. So 0 without any table is an empty file to set
        // up, 0 with tables is some other program's database, and any other number than ours is
        // refused too.
        const std::int64_t found = number("PRAGMA user_version");
        if (found == Schema_Version)
            return;
        if (found != 0 || number("SELECT count(*) FROM sqlite_schema") != 0)
            throw sqlite::TError(SQLITE_NOTADB, "a database, but not a ghost library");
        // WAL: a scan never blocks a reader; a new file only, so that a reader never writes.
        db_->Execute("PRAGMA journal_mode = WAL");
        // Two processes may both find the file empty. The second waits here for the first to
        // commit, and its IF NOT EXISTS statements then leave the finished tables as they are.
        db_->Execute("BEGIN IMMEDIATE");
        db_->Execute(Schema());
        db_->Execute("COMMIT");
    } catch (const sqlite::TError& e) {
        if (e.Damaged())
            throw TLibrary_Damaged("the library " + Quoted(file) +
                                   " is damaged or is no library: " + e.what());
        throw TLibrary_Error("cannot open the library " + Quoted(file) + ": " + e.what());
    }
}

// Defined here, where the database type is complete, as deleting it through the pointer requires.
TLibrary::~TLibrary() = default;

// Moves a library and its side files to a free name and returns that name: "x.damaged", then
// "x.damaged.2", "x.damaged.3" and so on. No connection may have the library open meanwhile, since
// SQLite does not expect its files to be renamed under it.
std::string TLibrary::Set_Aside(const std::string& file) {
    std::string aside = file + ".damaged";
    std::error_code error;
    // A leftover "-wal" also makes a name taken; otherwise an older log could end up beside a
    // database that it does not belong to.
    for (int n = 2; fs::exists(sys::Path_Of(aside), error) || fs::exists(sys::Path_Of(aside + "-wal"), error);
         ++n)
        aside = file + ".damaged." + std::to_string(n);
    // The database itself moves last. Were it first and a later rename failed, its old log would
    // stay behind under the name that the next new library takes.
    for (const char* part : {"-wal", "-shm", ""}) {
        const fs::path from = sys::Path_Of(file + part);
        if (!fs::exists(from, error))
            continue;
        fs::rename(from, sys::Path_Of(aside + part), error);
        if (error)
            throw TLibrary_Error("cannot set the damaged library " + Quoted(file) +
                                 " aside: " + error.message());
    }
    return aside;
}

// Brings the library up to date with the given folders and counts what changed. An unreadable
// ghost or a missing folder is put in the report and the scan goes on; any exception, one from
// progress included, undoes the whole scan.
TScan_Report TLibrary::Scan(const std::vector<std::string>& folders,
                            const std::function<void(std::size_t, std::size_t)>& progress) {
    TScan_Report report;
    sqlite::TDatabase& db = *db_;
    // One transaction for the whole scan: a scan killed half-way leaves the file as it was, and a
    // second one waits here for the first to end.
    db.Execute("BEGIN IMMEDIATE");
    try {
        // The library as it was before this scan. It decides which files are unchanged, which
        // ghosts have vanished, and which files may still stand for their track.
        std::map<std::string, std::pair<std::uint64_t, std::int64_t>> known;
        {
            sqlite::TStatement all(db, "SELECT path, size, modified FROM ghosts");
            while (all.Step())
                known[all.Bytes(0)] = {static_cast<std::uint64_t>(all.Integer(1)), all.Integer(2)};
        }
        std::vector<std::string> roots;
        std::vector<std::pair<std::string, TGhost_Kind>> files;
        for (const std::string& folder : folders) {
            const std::string root = Absolute_Name(folder);
            std::error_code error;
            // A missing folder does not become a root, so its ghosts are not taken for deleted: a
            // drive that is not connected keeps its entries.
            if (!fs::is_directory(sys::Path_Of(root), error)) {
                report.Skipped.push_back(
                    {TSkipped_File::Missing, folder,
                     fs::exists(sys::Path_Of(root), error) ? "not a folder" : "no such folder"});
                continue;
            }
            roots.push_back(root);
            Walk(sys::Path_Of(root), files, report.Skipped);
        }
        // Overlapping folders find the same file twice; sorting brings the copies together for
        // unique to drop. It also numbers new tracks by path, whatever order the file system lists
        // its files in.
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        {
            // Kept in the scan's transaction: a stopped scan adds no folder either.
            std::vector<std::string> kept = Folders();
            // The folders of earlier scans stay in the list; this scan adds its own.
            kept.insert(kept.end(), roots.begin(), roots.end());
            std::sort(kept.begin(), kept.end());
            kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
            std::string joined;
            for (const std::string& folder : kept)
                joined += folder + '\0';
            sqlite::TStatement keep(db, "INSERT OR REPLACE INTO settings(key, value) VALUES('folders', ?)");
            keep.Bind_Bytes(1, joined).Step();
        }

        std::set<std::string> seen;
        // Filled on first need and kept until the scan ends, so each reference is read from disk
        // once however many ghosts are compared with it. The pointers that line_of returns point
        // into these objects.
        std::map<std::int64_t, std::shared_ptr<const TRead_Ghost>> lines; // each track's reference
        sqlite::TStatement candidates(
            db, "SELECT id, reference FROM tracks WHERE laps = ? AND cell_x BETWEEN ? "
                "AND ? AND cell_y BETWEEN ? AND ? AND length BETWEEN ? AND ? ORDER BY id");
        // With the reference itself, at most five files are tried for a track's line before the
        // track is given up as a candidate.
        sqlite::TStatement track_ghosts(db, "SELECT path FROM ghosts WHERE track = ? ORDER BY path LIMIT 4");
        sqlite::TStatement new_track(db,
                                     "INSERT INTO tracks(laps, length, finish_x, finish_y, cell_x, cell_y, "
                                     "reference) VALUES(?, ?, ?, ?, ?, ?, ?)");
        sqlite::TStatement set_reference(db, "UPDATE tracks SET reference = ? WHERE id = ?");
        sqlite::TStatement insert(db, "INSERT OR REPLACE INTO ghosts(" + Ghost_Columns() + ") VALUES(" +
                                          Placeholders(Ghost_Column_Count) + ")");
        // A track's line from its reference, or from another of its ghosts when that one is gone.
        const auto line_of = [&](std::int64_t track, const std::string& reference) -> const TRead_Ghost* {
            // A track made during this scan is found here. Its ghosts may be missing from known,
            // so the search below could not vouch for them.
            if (const auto it = lines.find(track); it != lines.end())
                return it->second.get();
            std::vector<std::string> tried = {reference};
            track_ghosts.Reset();
            track_ghosts.Bind(1, track);
            while (track_ghosts.Step())
                tried.push_back(track_ghosts.Bytes(0));
            for (const std::string& path : tried) {
                // Only a ghost as it was indexed speaks for its track: one rewritten since may be
                // of another circuit now.
                const auto indexed = known.find(path);
                if (indexed == known.end() || Stamp_Of(path) != indexed->second)
                    continue;
                auto read = Read_Ghost(path, Ghost_Kind_Of(path).value_or(TGhost_Kind::Seq));
                if (auto* g = std::get_if<TRead_Ghost>(&read)) {
                    // The ghost that stood in becomes the stored reference, so the next scan tries
                    // it first.
                    if (path != reference) {
                        set_reference.Reset();
                        set_reference.Bind_Bytes(1, path).Bind(2, track).Step();
                    }
                    return (lines[track] = std::make_shared<const TRead_Ghost>(std::move(*g))).get();
                }
            }
            return nullptr;
        };
        // Returns the track that a ghost belongs to, making a new one if no candidate fits. It may
        // write to the tracks table, so it has to run inside the scan's transaction.
        const auto track_of = [&](const TRead_Ghost& g) {
            // The search takes in the neighbouring cells because close points can lie on either
            // side of a border: x = 63 is in cell 0 and x = 65 in cell 1. The length bounds work
            // both ways: a line of 1000 looks for tracks from 800 to 1250 long.
            const std::int64_t cx = Cell(g.Finish_X), cy = Cell(g.Finish_Y);
            candidates.Reset();
            candidates.Bind(1, std::int64_t(g.Laps))
                .Bind(2, cx - 1)
                .Bind(3, cx + 1)
                .Bind(4, cy - 1)
                .Bind(5, cy + 1)
                .Bind(6, g.Line_Length / Length_Ratio)
                .Bind(7, g.Line_Length * Length_Ratio);
            // All candidates are fetched before any is tested, since line_of may update the very
            // table that this query is stepping through.
            std::vector<std::pair<std::int64_t, std::string>> found;
            while (candidates.Step())
                found.emplace_back(candidates.Integer(0), candidates.Bytes(1));
            // The first track that fits wins, and the query sorts by id, so the oldest number is
            // preferred when several would do.
            for (const auto& [id, reference] : found) {
                const TRead_Ghost* line = line_of(id, reference);
                try {
                    if (line != nullptr &&
                        !Another_Track_Of(*line->Lap_Track, line->Race, *g.Lap_Track, g.Race, 1))
                        return id;
                } catch (const TDelta_Error&) {
                    // Not comparable at all: not of this track.
                }
            }
            // The ghost becomes the reference of its own new track. No name is stored, so the
            // track shows its default name until it is renamed.
            new_track.Reset();
            new_track.Bind(1, std::int64_t(g.Laps))
                .Bind(2, g.Line_Length)
                .Bind(3, g.Finish_X)
                .Bind(4, g.Finish_Y)
                .Bind(5, cx)
                .Bind(6, cy)
                .Bind_Bytes(7, g.Ghost.Path)
                .Step();
            const std::int64_t id = db.Last_Row();
            // Kept in memory at once, so that later files of this scan can join the track without
            // this ghost being read again.
            lines[id] = std::make_shared<const TRead_Ghost>(g);
            return id;
        };

        std::size_t done = 0;
        for (const auto& [path, kind] : files) {
            // Taken before the file is read. If the file is rewritten meanwhile, the library holds
            // the earlier time, and the next scan can see the difference and read it again.
            const auto stamp = Stamp_Of(path);
            const auto old = known.find(path);
            const std::int64_t modified = stamp ? stamp->second : 0;
            if (stamp && old != known.end() && old->second == *stamp) {
                seen.insert(path);
                ++report.Unchanged;
            } else {
                auto read = Read_Ghost(path, kind);
                if (auto* skipped = std::get_if<TSkipped_File>(&read)) {
                    // The path does not go into seen, so a ghost from an earlier scan that can no
                    // longer be read is also removed below and counts as both skipped and removed.
                    report.Skipped.push_back(std::move(*skipped));
                } else {
                    TRead_Ghost& g = std::get<TRead_Ghost>(read);
                    g.Ghost.Modified = modified;
                    // A changed ghost is matched afresh and may move to another track; its old
                    // track is deleted at the end if no ghost is left in it.
                    g.Ghost.Track = track_of(g);
                    insert.Reset();
                    Bind_Ghost(insert, g);
                    insert.Step();
                    seen.insert(path);
                    ++(old == known.end() ? report.Added : report.Changed);
                }
            }
            // Called after every file, unchanged and skipped ones included, so the count ends at
            // the total.
            if (progress)
                progress(++done, files.size());
        }

        // Ghosts gone from the folders scanned, or no longer readable there, leave the library.
        sqlite::TStatement remove(db, "DELETE FROM ghosts WHERE path = ?");
        // A known ghost outside all the folders of this scan stays, although it was not seen:
        // scanning one folder does not empty the others.
        for (const auto& entry : known) {
            const std::string& path = entry.first;
            if (!seen.contains(path) && std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
                    return Under(path, root);
                })) {
                remove.Reset();
                remove.Bind_Bytes(1, path).Step();
                ++report.Removed;
            }
        }
        // This order matters. The ghosts must be gone before empty tracks can be told, and the
        // empty tracks must be gone before the next statement: for a track without ghosts its
        // inner SELECT would find no row and put nulls into columns that refuse them. That
        // statement computes the cells in SQL with the same rounding as Cell, so the two have to
        // change together; its floor needs an SQLite built with the math functions.
        db.Execute("DELETE FROM tracks WHERE id NOT IN (SELECT track FROM ghosts)");
        // A track whose reference left takes one of its ghosts as its line.
        db.Execute("UPDATE tracks SET (reference, length, finish_x, finish_y, cell_x, cell_y) = "
                   "(SELECT path, line_length, finish_x, finish_y, CAST(floor(finish_x / " +
                   std::to_string(Cell_Size) + ") AS INTEGER), CAST(floor(finish_y / " +
                   std::to_string(Cell_Size) +
                   ") AS INTEGER) FROM ghosts WHERE ghosts.track = tracks.id ORDER BY path LIMIT 1) "
                   "WHERE reference NOT IN (SELECT path FROM ghosts WHERE ghosts.track = tracks.id)");
        db.Execute("COMMIT");
    } catch (...) {
        // SQLite may have ended the transaction by itself after a grave error, and ROLLBACK then
        // fails. That second error is dropped so that the caller gets the first one.
        try {
            db.Execute("ROLLBACK");
        } catch (const sqlite::TError&) {
        }
        throw;
    }
    return report;
}

// Lists the tracks by number, then goes once through all ghosts to count them and find each
// track's best race.
std::vector<TLibrary_Track> TLibrary::Tracks() const {
    std::vector<TLibrary_Track> tracks;
    std::map<std::int64_t, std::size_t> index;
    sqlite::TStatement all(*db_, "SELECT id, name, length, laps FROM tracks ORDER BY id");
    while (all.Step()) {
        TLibrary_Track t;
        t.Id = all.Integer(0);
        t.Named = !all.Is_Null(1);
        t.Length = all.Real(2);
        t.Laps = static_cast<int>(all.Integer(3));
        t.Name = t.Named ? all.Bytes(1) : Default_Track_Name(t.Length, t.Laps);
        index[t.Id] = tracks.size();
        tracks.push_back(t);
    }
    sqlite::TStatement ghosts(*db_, "SELECT track, path, total_race FROM ghosts ORDER BY path");
    while (ghosts.Step()) {
        // The two queries are not one transaction: a scan in another process may commit between
        // them, and a ghost of a track that was not listed is then passed over.
        const auto it = index.find(ghosts.Integer(0));
        if (it == index.end())
            continue;
        TLibrary_Track& t = tracks[it->second];
        ++t.Ghosts;
        const auto race = static_cast<std::uint32_t>(ghosts.Integer(2));
        // Of equal times the first path keeps the place. A track on which no ghost has a race time
        // is left without a best ghost.
        if (Faster(race, t.Best_Race_Time)) {
            t.Best_Race_Time = race;
            t.Best_Ghost = ghosts.Bytes(1);
        }
    }
    return tracks;
}

std::optional<TLibrary_Track> TLibrary::Track(const std::string& number_or_name) const {
    // Digits alone are a track's number, anything else its name; Rename refuses names made of
    // digits, so the two cannot be confused. The number is compared as text: "7" finds track 7,
    // "007" does not. Unnamed tracks answer to their default name, the lowest number first.
    const bool number = !number_or_name.empty() && std::all_of(number_or_name.begin(), number_or_name.end(),
                                                               [](char c) { return c >= '0' && c <= '9'; });
    for (const TLibrary_Track& t : Tracks())
        if (number ? std::to_string(t.Id) == number_or_name : t.Name == number_or_name)
            return t;
    return std::nullopt;
}

std::optional<TLibrary_Ghost> TLibrary::Ghost(const std::string& file) const {
    sqlite::TStatement find(*db_, "SELECT " + Ghost_Columns() + " FROM ghosts WHERE path = ?");
    // The key is compared byte for byte, so the name has to take the same absolute form that Scan
    // gives its folders.
    find.Bind_Bytes(1, Absolute_Name(file));
    if (!find.Step())
        return std::nullopt;
    return Ghost_Of(find);
}

// Sorts a track's ghosts by the chosen time and gathers the best sectors among them. An unknown
// track gives no ghosts and no best sectors rather than an error.
TRanking TLibrary::Ranking(std::int64_t track, const TRank_By& by) const {
    TRanking r;
    for (const TLibrary_Track& t : Tracks())
        if (t.Id == track)
            r.Track = t;
    sqlite::TStatement all(*db_, "SELECT " + Ghost_Columns() + " FROM ghosts WHERE track = ? ORDER BY path");
    all.Bind(1, track);
    while (all.Step())
        r.Ghosts.push_back(Ghost_Of(all));
    const auto key = [&](const TLibrary_Ghost& g) {
        const TGhost_Times& t = g.Header.Times;
        switch (by.What) {
        case TRank_By::Race:
            return t.Total_Race;
        case TRank_By::Lap:
            return Best_Lap(t);
        case TRank_By::Sector:
            break;
        }
        return Best_Sector(t, by.Sector_Number);
    };
    // The rows arrive in path order and the sort is stable, so equal times keep that order. Ghosts
    // without the chosen time come last.
    std::stable_sort(r.Ghosts.begin(), r.Ghosts.end(), [&](const TLibrary_Ghost& a, const TLibrary_Ghost& b) {
        return Faster(key(a), key(b));
    });

    // The field's best of each sector; its sum is a ghost's ideal lap of those sectors.
    TGhost_Times best;
    for (int sector = 1; sector <= 4; ++sector) {
        // Each sector is searched over all laps of all ghosts: times of 900, 0 and 850 give 850
        // from lap 3. On a tie the ghost ranked higher, or its earlier lap, stays.
        TRanking::TBest_Sector b{.Sector = sector};
        for (const TLibrary_Ghost& g : r.Ghosts)
            for (int lap = 1; lap <= 3; ++lap)
                if (const std::uint32_t time = g.Header.Times.Sectors[lap - 1][sector - 1];
                    Faster(time, b.Time))
                    b = {lap, sector, time, g.Path};
        // A sector that no ghost has timed gets no entry and stays 0 in the times passed to
        // Ideal_Lap.
        if (b.Time != 0) {
            // The best sectors are put together as lap 1 of an invented ghost, so that Ideal_Lap
            // can treat them like the times of a real one.
            best.Sectors[0][sector - 1] = b.Time;
            r.Best_Sectors.push_back(b);
        }
    }
    r.Ideal_Lap = Ideal_Lap(best);
    return r;
}

// Takes the paths in ranking order, without the ghost itself and those with no race time. The list
// is shorter than count when the track has too few.
std::vector<std::string> TLibrary::Fastest_Others(const TLibrary_Ghost& ghost, std::size_t count) const {
    std::vector<std::string> others;
    for (const TLibrary_Ghost& g : Ranking(ghost.Track, {}).Ghosts)
        if (g.Path != ghost.Path && g.Header.Times.Total_Race != 0 && others.size() < count)
            others.push_back(g.Path);
    return others;
}

void TLibrary::Rename(std::int64_t track, const std::string& name) {
    if (name.empty() || std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw TLibrary_Error(
            "a track's name is not empty and not a number (numbers name the tracks already)");
    // Compared with the names as shown, so the default name of an unnamed track is taken as well.
    // A track may be given the name it already has.
    for (const TLibrary_Track& t : Tracks())
        if (t.Id != track && t.Name == name)
            throw TLibrary_Error("track " + std::to_string(t.Id) + " is named \"" + Readable_Text(name) +
                                 "\" already");
    // A number that no track has changes nothing and raises no error.
    sqlite::TStatement rename(*db_, "UPDATE tracks SET name = ? WHERE id = ?");
    rename.Bind_Bytes(1, name).Bind(2, track).Step();
}

std::vector<std::string> TLibrary::Folders() const {
    sqlite::TStatement folders(*db_, "SELECT value FROM settings WHERE key = 'folders'");
    std::vector<std::string> list;
    if (!folders.Step())
        return list;
    // No file name holds a NUL byte: it separates them.
    const std::string joined = folders.Bytes(0);
    // Each stored folder ends with a NUL, so "a", NUL, "b", NUL gives two entries and no empty
    // third. If the last NUL were missing, the rest of the text would still count as a folder.
    for (std::size_t from = 0; from < joined.size();) {
        const std::size_t end = joined.find('\0', from);
        list.push_back(joined.substr(from, end - from));
        from = end == std::string::npos ? joined.size() : end + 1;
    }
    return list;
}

// An empty text means that no pilot has been set, or that an empty one was.
std::string TLibrary::Me() const {
    sqlite::TStatement me(*db_, "SELECT value FROM settings WHERE key = 'me'");
    return me.Step() ? me.Bytes(0) : std::string();
}

void TLibrary::Set_Me(const std::string& pilot) {
    // The key is the table's primary key, so a new pilot replaces the one before.
    sqlite::TStatement me(*db_, "INSERT OR REPLACE INTO settings(key, value) VALUES('me', ?)");
    me.Bind_Bytes(1, pilot).Step();
}

} // namespace trailscope
