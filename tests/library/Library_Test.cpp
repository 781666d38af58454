#include "Course.h"
#include "Delta.h"
#include "Ghost_Track.h"
#include "Library.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <thread>
#include <unistd.h>

namespace trailscope {
namespace {

namespace fs = std::filesystem;
using ghostgen::TClosed_Run;
using ghostgen::TGhost_Plan;

constexpr double Tick = 1.0 / 65536;

// A stadium of two straights joined by half turns of radius 80: the circuit of the cases, its
// straights as long as asked so that two of them are close and still not one.
ghostgen::TCourse Stadium(double straight) {
    using namespace ghostgen;
    const double pi = std::numbers::pi;
    return TCourse({0, -80, 0},
                   Join({{Straight(straight)}, Bend(80, pi, 60), {Straight(straight)}, Bend(80, pi, 60)}),
                   true, Level(2));
}

// Three laps of the stadium, w to the left of its middle, three sectors a lap; time(p) at place p.
struct TDrive {
    double Straight = 400, Side = 0, Grid = 2;
    std::function<double(double)> Time = [](double p) { return p / 30; };
    std::string Pilot = "Ann";
    bool Ght = false;
};

TGhost_Plan Plan_Of(const TDrive& d) {
    const ghostgen::TCourse course = Stadium(d.Straight);
    const double lap = course.Length();
    TClosed_Run run{.Place = [course, side = d.Side](double p) { return course.Place(p, side); },
                    .Time = d.Time,
                    .Laps = {},
                    .Grid = d.Grid,
                    .Pilot = d.Pilot};
    for (int k = 0; k < 3; ++k)
        run.Laps.push_back({k * lap + lap / 3, k * lap + 2 * lap / 3, (k + 1) * lap});
    TGhost_Plan plan = ghostgen::Closed_Run_Ghost(run);
    plan.Ght = d.Ght;
    return plan;
}

double Lap_Length(double straight) {
    return Stadium(straight).Length();
}

void Write(const fs::path& path, const TGhost_Plan& plan) {
    ghostgen::Write_File(sys::Name_Of(path), ghostgen::Build_Ghost(plan));
}

// The tree's names, sizes and times: what a scan must leave as it was.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& root) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::error_code e;
        files[entry.path().native()] = {entry.is_regular_file(e) ? entry.file_size(e) : 0,
                                        fs::symlink_status(entry.path()).type() == fs::file_type::symlink
                                            ? fs::file_time_type{}
                                            : entry.last_write_time(e)};
    }
    return files;
}

class Library : public ::testing::Test {
  protected:
    std::string Library_File() const { return sys::Name_Of(dir_.Path() / "lib" / "library.sqlite"); }
    fs::path Folder(const std::string& name) const {
        const fs::path folder = dir_ / name;
        fs::create_directories(folder);
        return folder;
    }
    std::string Name(const fs::path& path) const { return sys::Name_Of(path); }
    test::TTemp_Dir dir_;
};

// What a player's folder holds besides ghosts: each broken entry is named with its reason and
// the scan goes on; a name that is not UTF-8 is kept as its bytes; nothing there is written.
TEST_F(Library, a_scan_names_each_broken_entry_and_indexes_the_rest) {
    const fs::path root = Folder("ghosts");
    fs::create_directories(root / "deeper" / "folder.SEQ");
    Write(root / "Ann.SEQ", Plan_Of({}));
    Write(root / "deeper" / "bob.ght", Plan_Of({.Side = 5, .Pilot = "Bob", .Ght = true}));
    const std::string latin = Name(root / "deeper") + "/lat\xe9\xff.seq";
    Write(sys::Path_Of(latin), Plan_Of({.Side = -5, .Pilot = "Caf\xe9"}));
    ghostgen::Write_File(Name(root / "short.SEQ"), std::vector<std::uint8_t>(100, 7));
    fs::create_symlink("gone.SEQ", root / "dangling.SEQ");
    ghostgen::Write_File(Name(root / "notes.txt"), {1, 2, 3});
    const bool root_reads_all = geteuid() == 0; // chmod does not stop root's reads: that case is skipped
    if (!root_reads_all) {
        Write(root / "locked.SEQ", Plan_Of({}));
        fs::permissions(root / "locked.SEQ", fs::perms::none);
    }
    const auto before = Snapshot(root);

    TLibrary library(Library_File(), true);
    const TScan_Report report = library.Scan({Name(root)});

    EXPECT_EQ(report.Added, 3u);
    std::map<std::string, std::pair<TSkipped_File::TWhy, std::string>> skipped;
    for (const TSkipped_File& s : report.Skipped)
        skipped[fs::path(s.Path).filename().native()] = {s.Why, s.Reason};
    const std::map<std::string, std::pair<TSkipped_File::TWhy, std::string>> expected = {
        {"short.SEQ",
         {TSkipped_File::Not_A_Ghost,
          "too short to be a ghost: 100 bytes, and its first record ends at byte 380"}},
        {"folder.SEQ", {TSkipped_File::Missing, "a folder, not a ghost file"}},
        {"dangling.SEQ", {TSkipped_File::Missing, "a link to nothing"}},
    };
    for (const auto& [name, why] : expected) {
        ASSERT_TRUE(skipped.contains(name)) << name;
        EXPECT_EQ(skipped[name], why) << name;
    }
    if (!root_reads_all) {
        ASSERT_TRUE(skipped.contains("locked.SEQ"));
        EXPECT_EQ(skipped["locked.SEQ"].first, TSkipped_File::Unreadable);
        EXPECT_EQ(skipped["locked.SEQ"].second, "cannot be read: Permission denied");
        fs::permissions(root / "locked.SEQ", fs::perms::owner_all);
    }
    EXPECT_EQ(report.Skipped.size(), expected.size() + (root_reads_all ? 0 : 1));

    const auto ghost = library.Ghost(latin);
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->Path, latin);
    EXPECT_EQ(ghost->Header.Pilot_Name, "Caf\xe9");
    EXPECT_EQ(library.Tracks().size(), 1u);
    EXPECT_EQ(library.Tracks()[0].Ghosts, 3u);
    const auto after = Snapshot(root);
    for (const auto& [name, stamp] : before) {
        if (name.find("/ghosts") != std::string::npos) {
            ASSERT_TRUE(after.contains(name)) << name;
            EXPECT_EQ(after.at(name), stamp) << name;
        }
    }
    EXPECT_EQ(after.size(), Snapshot(root).size());
}

// Tracks are told by their lines: drivers apart on one circuit, with other grid times, either
// kind of file and any letter case, are one track; a circuit whose straights are 40 units longer
// (its lines close to the first's) is another.
TEST_F(Library, one_circuit_is_one_track_whatever_line_its_drivers_take) {
    const fs::path root = Folder("mixed");
    struct TCase {
        std::string File;
        TDrive Drive;
        int Track; // 1: the stadium, 2: the longer one
    };
    const std::vector<TCase> cases = {
        {"a_ann.SEQ", {}, 1},
        {"b_bob.GHT", {.Side = 6, .Grid = 5, .Pilot = "Bob", .Ght = true}, 1},
        {"c_carl.seq", {.Side = -6, .Grid = 1, .Time = [](double p) { return p / 27; }, .Pilot = "Carl"}, 1},
        {"d_dana.Ght", {.Side = 3, .Pilot = "Dana", .Ght = true}, 1},
        {"e_long.SEQ", {.Straight = 440}, 2},
        {"f_long_wide.SEQ", {.Straight = 440, .Side = 6, .Pilot = "Bob"}, 2},
    };
    for (const TCase& c : cases)
        Write(root / c.File, Plan_Of(c.Drive));

    TLibrary library(Library_File(), true);
    EXPECT_TRUE(library.Scan({Name(root)}).Skipped.empty());
    const std::vector<TLibrary_Track> tracks = library.Tracks();
    ASSERT_EQ(tracks.size(), 2u);
    for (const TCase& c : cases) {
        const auto ghost = library.Ghost(Name(root / c.File));
        ASSERT_TRUE(ghost) << c.File;
        EXPECT_EQ(ghost->Track, tracks[c.Track - 1].Id) << c.File;
    }
    // The default name from the first ghost's lap 1: from its place on the grid to the line.
    EXPECT_EQ(tracks[0].Laps, 3);
    EXPECT_NEAR(tracks[0].Length, Lap_Length(400), 1);
    EXPECT_EQ(tracks[0].Name, Default_Track_Name(tracks[0].Length, 3));
    EXPECT_EQ(tracks[1].Ghosts, 2u);

    // The rule is the delta's: it refuses the longer circuit against the first, as the library does.
    const auto a = test::Track_Ghost(Plan_Of({}));
    const auto e = test::Track_Ghost(Plan_Of({.Straight = 440}));
    EXPECT_THROW(Compute_Delta(a.Track, a.Race, e.Track, e.Race, {.Lap = 1}), TDelta_Error);
    EXPECT_TRUE(Another_Track_Of(*a.Track, a.Race, *e.Track, e.Race, 1));
}

// Time at place p when sector s (0 to 2, thirds) of lap k (from 0) is driven at speed(k, s).
std::function<double(double)> By_Sector(double lap, std::function<double(int, int)> speed) {
    return [=](double p) {
        const double third = lap / 3;
        if (p < 0)
            return p / speed(0, 0); // on the grid, before the line
        double t = 0;
        for (int k = 0;; ++k)
            for (int s = 0; s < 3; ++s) {
                const double from = k * lap + s * third;
                if (p <= from + third)
                    return t + std::max(0.0, p - from) / speed(k, s);
                t += third / speed(k, s);
            }
    };
}

// The ranking's numbers against closed-form drives: Ann at 30 units/s throughout, Bob at 25 in
// each first third of a lap and 35 after it, Carl at 28 throughout, Dana at 20 but for lap 3's
// first third at 40.
TEST_F(Library, a_ranking_orders_by_race_lap_or_sector_and_sums_the_best_sectors) {
    const fs::path root = Folder("field");
    const double lap = Lap_Length(400), third = lap / 3;
    Write(root / "ann.SEQ", Plan_Of({}));
    Write(root / "bob.SEQ", Plan_Of({.Side = 4,
                                     .Time = By_Sector(lap, [](int, int s) { return s == 0 ? 25.0 : 35.0; }),
                                     .Pilot = "Bob"}));
    Write(root / "carl.SEQ", Plan_Of({.Side = -4, .Time = [](double p) { return p / 28; }, .Pilot = "Carl"}));
    Write(root / "dana.SEQ",
          Plan_Of({.Side = 2,
                   .Time = By_Sector(lap, [](int k, int s) { return k == 2 && s == 0 ? 40.0 : 20.0; }),
                   .Pilot = "Dana"}));
    TLibrary library(Library_File(), true);
    library.Scan({Name(root)});
    const std::int64_t track = library.Tracks().at(0).Id;
    const auto order = [&](TRank_By by) {
        std::string pilots;
        for (const TLibrary_Ghost& g : library.Ranking(track, by).Ghosts)
            pilots += g.Header.Pilot_Name + " ";
        return pilots;
    };
    // A lap in thirds: Bob 1/25 + 2/35 = 0.0971, Ann 3/30 = 0.1, Carl 3/28 = 0.107, Dana's best
    // 1/40 + 2/20 = 0.125.
    EXPECT_EQ(order({TRank_By::Race}), "Bob Ann Carl Dana ");
    EXPECT_EQ(order({TRank_By::Lap}), "Bob Ann Carl Dana ");
    EXPECT_EQ(order({TRank_By::Sector, 1}), "Dana Ann Carl Bob ");
    EXPECT_EQ(order({TRank_By::Sector, 2}), "Bob Ann Carl Dana ");
    EXPECT_EQ(order({TRank_By::Sector, 3}), "Bob Ann Carl Dana ");

    const TRanking r = library.Ranking(track, {});
    ASSERT_EQ(r.Best_Sectors.size(), 3u);
    const double best[] = {third / 40, third / 35, third / 35};
    const char* whose[] = {"dana.SEQ", "bob.SEQ", "bob.SEQ"};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(r.Best_Sectors[s].Sector, s + 1);
        EXPECT_NEAR(r.Best_Sectors[s].Time * Tick, best[s], 2 * Tick) << s + 1;
        EXPECT_EQ(fs::path(r.Best_Sectors[s].Ghost).filename(), whose[s]) << s + 1;
    }
    EXPECT_EQ(r.Best_Sectors[0].Lap, 3);
    EXPECT_NEAR(r.Ideal_Lap * Tick, third / 40 + 2 * third / 35, 6 * Tick);
    EXPECT_NEAR(r.Ghosts[0].Header.Times.Total_Race * Tick, 3 * (third / 25 + 2 * third / 35), 3 * Tick);

    // The others of Carl's track, fastest first, Carl left out; at most as many as asked.
    const auto carl = library.Ghost(Name(root / "carl.SEQ"));
    ASSERT_TRUE(carl);
    const std::vector<std::string> others = library.Fastest_Others(*carl, 8);
    ASSERT_EQ(others.size(), 3u);
    EXPECT_EQ(fs::path(others[0]).filename(), "bob.SEQ");
    EXPECT_EQ(fs::path(others[1]).filename(), "ann.SEQ");
    EXPECT_EQ(fs::path(others[2]).filename(), "dana.SEQ");
    EXPECT_EQ(library.Fastest_Others(*carl, 1).size(), 1u);
}

// A rescan reads what changed only (a file rewritten with its size and time kept is not read
// again), takes what was added, and drops what was removed, and its track when it was the last.
TEST_F(Library, a_rescan_reads_only_what_changed) {
    const fs::path root = Folder("rescan");
    Write(root / "ann.SEQ", Plan_Of({}));
    Write(root / "bob.SEQ", Plan_Of({.Side = 4, .Pilot = "Bob"}));
    Write(root / "long.SEQ", Plan_Of({.Straight = 440}));
    Write(root / "carl.SEQ", Plan_Of({.Side = -4, .Pilot = "Carl"}));
    TLibrary library(Library_File(), true);
    library.Scan({Name(root)});
    ASSERT_EQ(library.Tracks().size(), 2u);

    const fs::file_time_type bob_time = fs::last_write_time(root / "bob.SEQ");
    Write(root / "bob.SEQ", Plan_Of({.Side = 4, .Pilot = "Rob"}));
    fs::last_write_time(root / "bob.SEQ", bob_time);
    Write(root / "carl.SEQ", Plan_Of({.Side = -4, .Time = [](double p) { return p / 29; }, .Pilot = "Karl"}));
    fs::remove(root / "long.SEQ");
    fs::remove(root / "ann.SEQ"); // the stadium's first ghost, its line: another takes its place
    Write(root / "dana.SEQ", Plan_Of({.Side = 2, .Pilot = "Dana"}));

    const TScan_Report report = library.Scan({Name(root)});
    EXPECT_EQ(report.Added, 1u);
    EXPECT_EQ(report.Changed, 1u);
    EXPECT_EQ(report.Unchanged, 1u);
    EXPECT_EQ(report.Removed, 2u);
    EXPECT_EQ(library.Ghost(Name(root / "bob.SEQ"))->Header.Pilot_Name, "Bob");
    EXPECT_EQ(library.Ghost(Name(root / "carl.SEQ"))->Header.Pilot_Name, "Karl");
    ASSERT_EQ(library.Tracks().size(), 1u);
    EXPECT_EQ(library.Tracks()[0].Ghosts, 3u);
    // And the track still takes its drivers after its first ghost left.
    Write(root / "eve.SEQ", Plan_Of({.Side = -2, .Pilot = "Eve"}));
    library.Scan({Name(root)});
    ASSERT_EQ(library.Tracks().size(), 1u);
    EXPECT_EQ(library.Tracks()[0].Ghosts, 4u);

    // A folder not scanned keeps its ghosts: only the folders scanned are brought up to date.
    const fs::path other = Folder("other");
    Write(other / "far.SEQ", Plan_Of({.Straight = 440}));
    library.Scan({Name(other)});
    EXPECT_EQ(library.Scan({Name(root)}).Removed, 0u);
    EXPECT_EQ(library.Tracks().size(), 2u);
}

// A scan stopped by its progress (the window's Cancel) leaves the ghosts and the folders as they
// were; one that ends keeps its folders, which the window shows and watches.
TEST_F(Library, a_scan_stopped_half_way_leaves_the_library_as_it_was) {
    const fs::path first = Folder("first"), second = Folder("second");
    Write(first / "ann.SEQ", Plan_Of({}));
    for (const std::string pilot : {"Bob", "Carl", "Dana"})
        Write(second / (pilot + ".SEQ"), Plan_Of({.Side = 3, .Pilot = pilot}));
    TLibrary library(Library_File(), true);
    library.Scan({Name(first)});
    struct TStop {};
    EXPECT_THROW(library.Scan({Name(first), Name(second)},
                              [](std::size_t done, std::size_t) {
                                  if (done == 3)
                                      throw TStop{};
                              }),
                 TStop);
    EXPECT_EQ(library.Folders(), std::vector<std::string>{Name(first)});
    ASSERT_EQ(library.Tracks().size(), 1u);
    EXPECT_EQ(library.Tracks()[0].Ghosts, 1u);

    library.Scan({Name(second)});
    EXPECT_EQ(library.Folders(), (std::vector<std::string>{Name(first), Name(second)}));
    EXPECT_EQ(library.Tracks()[0].Ghosts, 4u);
}

// A track's first ghost rewritten as another circuit no longer speaks for the track: a new ghost
// of the first circuit, read before it, still joins its track.
TEST_F(Library, a_track_whose_first_ghost_became_another_keeps_its_line) {
    const fs::path root = Folder("changed");
    Write(root / "b_first.SEQ", Plan_Of({}));
    Write(root / "c_second.SEQ", Plan_Of({.Side = 4, .Pilot = "Bob"}));
    TLibrary library(Library_File(), true);
    library.Scan({Name(root)});
    const std::int64_t track = library.Ghost(Name(root / "c_second.SEQ"))->Track;

    Write(root / "b_first.SEQ", Plan_Of({.Straight = 440, .Pilot = "Long"}));
    fs::last_write_time(root / "b_first.SEQ",
                        fs::last_write_time(root / "b_first.SEQ") + std::chrono::seconds(5));
    Write(root / "a_new.SEQ", Plan_Of({.Side = -4, .Pilot = "Carl"}));
    library.Scan({Name(root)});
    EXPECT_EQ(library.Ghost(Name(root / "a_new.SEQ"))->Track, track);
    EXPECT_NE(library.Ghost(Name(root / "b_first.SEQ"))->Track, track);
    EXPECT_EQ(library.Tracks().size(), 2u);
}

// A library file that is not one is named, set aside whole (never deleted), and built anew.
TEST_F(Library, a_damaged_library_is_named_and_set_aside) {
    const fs::path root = Folder("ghosts");
    Write(root / "ann.SEQ", Plan_Of({}));
    for (const std::string& garbage :
         {std::string(5000, '\x5a'), std::string("SQLite format 3") + '\0' + std::string(4000, '\x01')}) {
        fs::create_directories(dir_.Path() / "lib");
        ghostgen::Write_File(Library_File(), std::vector<std::uint8_t>(garbage.begin(), garbage.end()));
        try {
            TLibrary library(Library_File(), false);
            ADD_FAILURE() << "a damaged library opened";
        } catch (const TLibrary_Damaged& error) {
            EXPECT_NE(std::string(error.what()).find("\"" + Library_File() + "\" is damaged"),
                      std::string::npos)
                << error.what();
        }
        const std::string aside = TLibrary::Set_Aside(Library_File());
        EXPECT_EQ(test::Read_Whole(aside), garbage);
        TLibrary library(Library_File(), true);
        EXPECT_EQ(library.Scan({Name(root)}).Added, 1u);
    }
    EXPECT_TRUE(fs::exists(Library_File() + ".damaged"));
    EXPECT_TRUE(fs::exists(Library_File() + ".damaged.2"));
    // A library that is missing is said so, and made only by a scan.
    EXPECT_THROW(TLibrary(Name(dir_.Path() / "none.sqlite"), false), TLibrary_Error);
    EXPECT_FALSE(fs::exists(dir_.Path() / "none.sqlite"));
}

// Two scans at once (two connections, as two processes have) leave one whole library: the second
// waits for the first and finds its ghosts unchanged.
TEST_F(Library, two_scans_at_once_leave_the_library_whole) {
    const fs::path a = Folder("a"), b = Folder("b");
    for (int k = 0; k < 12; ++k) {
        Write(a / ("a" + std::to_string(k) + ".SEQ"),
              Plan_Of({.Side = k % 5 - 2.0, .Pilot = "A" + std::to_string(k)}));
        Write(b / ("b" + std::to_string(k) + ".SEQ"),
              Plan_Of({.Straight = 440, .Pilot = "B" + std::to_string(k)}));
    }
    { TLibrary make(Library_File(), true); }
    std::vector<TScan_Report> reports(4);
    std::vector<std::thread> scans;
    const std::vector<std::vector<std::string>> folders = {
        {Name(a)}, {Name(a), Name(b)}, {Name(b)}, {Name(a)}};
    for (std::size_t k = 0; k < folders.size(); ++k)
        scans.emplace_back([&, k] {
            TLibrary library(Library_File(), true);
            reports[k] = library.Scan(folders[k]);
        });
    for (std::thread& t : scans)
        t.join();
    std::size_t added = 0;
    for (const TScan_Report& r : reports)
        added += r.Added;
    EXPECT_EQ(added, 24u);
    TLibrary library(Library_File(), false);
    const auto tracks = library.Tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].Ghosts + tracks[1].Ghosts, 24u);
}

TEST_F(Library, a_track_keeps_the_name_a_player_gives_it) {
    const fs::path root = Folder("ghosts");
    Write(root / "ann.SEQ", Plan_Of({}));
    Write(root / "long.SEQ", Plan_Of({.Straight = 440}));
    TLibrary library(Library_File(), true);
    library.Scan({Name(root)});
    const auto tracks = library.Tracks();
    library.Rename(tracks[0].Id, "Oval \xe9");
    EXPECT_EQ(library.Track("Oval \xe9")->Id, tracks[0].Id);
    EXPECT_EQ(library.Track(std::to_string(tracks[1].Id))->Name, tracks[1].Name);
    for (const std::string refused : {"", "12", "Oval \xe9"})
        EXPECT_THROW(library.Rename(tracks[1].Id, refused), TLibrary_Error) << refused;
    library.Scan({Name(root)});
    EXPECT_EQ(library.Tracks()[0].Name, "Oval \xe9");
    EXPECT_TRUE(library.Tracks()[0].Named);
    library.Set_Me("Ann");
    EXPECT_EQ(TLibrary(Library_File(), false).Me(), "Ann");
}

} // namespace
} // namespace trailscope
