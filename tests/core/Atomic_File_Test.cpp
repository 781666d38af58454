#include "Atomic_File.h"
#include "Memory_IO.h"
#include "System_File.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trailscope {
namespace {

namespace fs = std::filesystem;
using test::Read_Whole;
using test::TTemp_Dir;

std::vector<std::string> Names_In(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Saves the bytes as the file, atomically; returns whether a file was replaced.
bool Save_Text(std::string_view bytes, const std::string& file_name) {
    TAtomic_File file(file_name);
    file.Write(bytes);
    file.Commit();
    return file.Replaces();
}

// The message of the TIo_Error that saving there throws; empty when it saves.
std::string Save_Error(std::string_view bytes, const fs::path& file) {
    try {
        Save_Text(bytes, file.string());
    } catch (const TIo_Error& error) {
        return error.what();
    }
    return {};
}

// Sees the steps of the saves while it lives and fails the one named, with that error. Named:
// the temporary file has a name from the start, as where the system has no unnamed files.
class TStep_Watch {
  public:
    explicit TStep_Watch(bool named, std::string failing = {}, int error = EIO) {
        sys::Set_Step_Hook([this, named, failing, error](std::string_view step) {
            Steps.emplace_back(step);
            return step == failing ? error : named && step == "create unnamed" ? EOPNOTSUPP : 0;
        });
    }
    ~TStep_Watch() { sys::Set_Step_Hook(nullptr); }
    TStep_Watch(const TStep_Watch&) = delete;
    TStep_Watch& operator=(const TStep_Watch&) = delete;
    std::vector<std::string> Steps;
};

// Linux writes without a name where the file system allows it, with a named file elsewhere.
#ifdef _WIN32
constexpr bool Named_Ways[] = {true};
#else
constexpr bool Named_Ways[] = {false, true};
#endif

#ifndef _WIN32
mode_t Mode_Of(const fs::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_mode;
}
#endif

TEST(Atomic_File, writes_the_bytes_exactly_and_replaces_an_old_file) {
    TTemp_Dir dir;
    const std::string bytes("a\r\n\xE9\0b\r\n", 8);
    EXPECT_FALSE(Save_Text("old content", (dir / "out.Scr").string()));
    EXPECT_TRUE(Save_Text(bytes, (dir / "out.Scr").string())) << "says that it replaced a file";
    EXPECT_EQ(Read_Whole(dir / "out.Scr"), bytes);
    EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"out.Scr"});
}

TEST(Atomic_File, failure_names_the_file_and_leaves_no_partial_file) {
    TTemp_Dir dir;
    const auto missing = dir / "no_such_folder" / "x_Ght.Scr";
    EXPECT_EQ(Save_Error("text", missing),
              "Cannot save file \"" + missing.string() + "\": No such file or directory");
    // A folder in the way.
    fs::create_directory(dir / "busy_Ght.Scr");
    fs::create_directory(dir / "busy_Ght.Scr" / "inside");
    EXPECT_NE(Save_Error("text", dir / "busy_Ght.Scr").find("Is a directory"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir / "busy_Ght.Scr" / "inside"));
    EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"busy_Ght.Scr"})
        << "no temporary file stays behind";
}

TEST(Atomic_File, old_file_stays_intact_when_saving_fails) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder's read-only attribute does not stop writes into it on Windows";
#else
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TTemp_Dir dir;
    Save_Text("old", (dir / "keep.Scr").string());
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(Save_Text("new", (dir / "keep.Scr").string()), TIo_Error);
    fs::permissions(dir.Path(), fs::perms::owner_all);
    EXPECT_EQ(Read_Whole(dir / "keep.Scr"), "old");
#endif
}

TEST(Atomic_File, a_save_given_up_midway_leaves_the_old_file_and_nothing_beside_it) {
    // Runs as root too: a writer that throws part way (out of memory, say) never commits.
    for (const bool named : Named_Ways) {
        TTemp_Dir dir;
        Save_Text("old", (dir / "keep.Scr").string());
        {
            TStep_Watch watch(named);
            TAtomic_File file((dir / "keep.Scr").string());
            file.Write("half of the new script");
        }
        EXPECT_EQ(Read_Whole(dir / "keep.Scr"), "old") << (named ? "named" : "unnamed");
        EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"keep.Scr"})
            << (named ? "named" : "unnamed");
    }
}

TEST(Atomic_File, a_read_only_file_is_refused_even_for_root) {
    TTemp_Dir dir;
    const auto file = dir / "locked.Scr";
    Save_Text("old", file.string());
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Save_Error("new", file), "Cannot save file \"" + file.string() + "\": Permission denied");
    EXPECT_EQ(Read_Whole(file), "old");
    EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"locked.Scr"});
    // Windows deletes no read-only file, nor the folder around it.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

TEST(Atomic_File, a_replaced_file_keeps_its_permission_bits_and_links_stay_links) {
#ifdef _WIN32
    GTEST_SKIP() << "no permission bits on Windows, and links need privileges there";
#else
    TTemp_Dir dir;
    const auto file = dir / "shared.Scr";
    Save_Text("old", file.string());
    ::chmod(file.c_str(), 0640);
    Save_Text("new", file.string());
    EXPECT_EQ(Mode_Of(file) & 07777, 0640u);

    fs::create_symlink("shared.Scr", dir / "link.Scr");
    Save_Text("through the link", (dir / "link.Scr").string());
    EXPECT_TRUE(fs::is_symlink(dir / "link.Scr"));
    EXPECT_EQ(Read_Whole(file), "through the link");
    EXPECT_EQ(Mode_Of(file) & 07777, 0640u);
#endif
}

TEST(Atomic_File, a_fifo_is_written_in_place_not_replaced) {
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are Linux's; NUL stands for devices on Windows";
#else
    TTemp_Dir dir;
    const auto fifo = dir / "pipe.Scr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(Save_Text("through the pipe", fifo.string()));
    char buffer[64] = {};
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, n > 0 ? std::size_t(n) : 0), "through the pipe");
    EXPECT_TRUE(S_ISFIFO(Mode_Of(fifo))) << "the FIFO is still there";
    EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"pipe.Scr"});
#endif
}

TEST(Atomic_File, the_nul_device_is_written_in_place) {
#ifndef _WIN32
    GTEST_SKIP() << "Windows' NUL; Linux's devices are written in cli/user_cases.sh";
#endif
    // MoveFileExW over it would fail: a device takes the bytes where it is.
    EXPECT_TRUE(Save_Text("into nothing", "NUL"));
}

TEST(Atomic_File, a_full_disk_gives_the_systems_reason) {
#ifdef _WIN32
    GTEST_SKIP() << "/dev/full is Linux's";
#endif
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(Save_Error("text", "/dev/full"), "Cannot save file \"/dev/full\": No space left on device");
}

// The names reach the system as typed: bytes on Linux, UTF-8 turned UTF-16 on Windows.
TEST(Atomic_File, names_with_accents_and_spaces_save_and_load) {
    TTemp_Dir dir;
    const std::string folder = sys::Name_Of(dir.Path()) + "/sortie \u00E9 \u20AC";
    fs::create_directory(sys::Path_Of(folder));
    const std::string file = folder + "/\u00C9t\u00E9 \u20ACuro lap.SEQ";
    EXPECT_FALSE(Save_Text("first", file));
    EXPECT_TRUE(Save_Text("second", file));
    EXPECT_EQ(Read_Whole(sys::Path_Of(file)), "second");
    TFlexible_Byte_Array image;
    ASSERT_EQ(Load_File_To_Array(file, image), Load_Ok);
    EXPECT_EQ(std::string(image.begin(), image.end()), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(sys::Path_Of(folder)), fs::directory_iterator{}), 1)
        << "no temporary file stays behind";
}

// The durable replace: the data on the disk before the rename, the folder's entry after it.
TEST(Atomic_File, data_is_synced_before_the_rename_and_the_folder_after_it) {
    for (const bool named : Named_Ways) {
        TTemp_Dir dir;
        const auto file = dir / "keep.Scr";
        Save_Text("old", file.string());
        const TStep_Watch watch(named);
        Save_Text("new", file.string());
#ifdef _WIN32
        // MOVEFILE_WRITE_THROUGH returns once the new name is on the disk.
        const std::vector<std::string> steps = {"create", "sync data", "rename"};
#else
        const std::vector<std::string> steps =
            named ? std::vector<std::string>{"create unnamed", "create", "sync data", "rename", "sync folder"}
                  : std::vector<std::string>{"create unnamed", "sync data", "link", "rename", "sync folder"};
#endif
        EXPECT_EQ(watch.Steps, steps) << (named ? "named" : "unnamed");
        EXPECT_EQ(Read_Whole(file), "new");
    }
}

TEST(Atomic_File, a_failing_step_keeps_the_old_file_and_leaves_nothing_beside_it) {
    for (const bool named : Named_Ways)
        for (const std::string step : {"sync data", "link", "rename"}) {
            if (named && step == "link")
                continue;
            TTemp_Dir dir;
            const auto file = dir / "keep.Scr";
            Save_Text("old", file.string());
            const TStep_Watch watch(named, step);
            EXPECT_EQ(Save_Error("new", file),
                      "Cannot save file \"" + file.string() + "\": Input/output error")
                << step;
            EXPECT_EQ(Read_Whole(file), "old") << step;
            EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"keep.Scr"}) << step;
        }
}

// The temporary name does not grow with the target's, so any name the system takes saves.
TEST(Atomic_File, names_as_long_as_the_system_takes_save) {
    TTemp_Dir dir;
    for (const std::size_t length : {241, 250, 255}) {
        const auto file = dir / (std::string(length - 4, 'x') + ".Scr");
        EXPECT_EQ(Save_Error("first", file), "") << length;
        EXPECT_EQ(Save_Error("second", file), "") << length;
        EXPECT_EQ(Read_Whole(file), "second") << length;
    }
    EXPECT_EQ(Names_In(dir.Path()).size(), 3u);
#ifndef _WIN32
    const auto too_long = dir / (std::string(252, 'x') + ".Scr");
    EXPECT_EQ(Save_Error("text", too_long),
              "Cannot save file \"" + too_long.string() + "\": File name too long");
#endif
}

TEST(Atomic_File, a_new_file_gets_0666_less_the_umask) {
#ifdef _WIN32
    GTEST_SKIP() << "no permission bits on Windows";
#else
    const struct { mode_t umask, mode; } cases[] = {{022, 0644}, {077, 0600}, {0, 0666}, {027, 0640}};
    for (const bool named : Named_Ways)
        for (const auto& c : cases) {
            TTemp_Dir dir;
            const TStep_Watch watch(named);
            const mode_t before = ::umask(c.umask);
            Save_Text("new", (dir / "new.Scr").string());
            ::umask(before);
            EXPECT_EQ(Mode_Of(dir / "new.Scr") & 07777, c.mode)
                << std::oct << c.umask << (named ? " named" : "");
        }
#endif
}

// A link to nothing is not replaced by a file of its own name, as cp refuses it.
TEST(Atomic_File, a_dangling_link_is_refused_and_stays) {
#ifdef _WIN32
    GTEST_SKIP() << "links need privileges on Windows, where a link is replaced, not followed";
#else
    TTemp_Dir dir;
    const auto link = dir / "dangling.Scr";
    fs::create_symlink("nowhere.Scr", link);
    EXPECT_EQ(Save_Error("text", link),
              "Cannot save file \"" + link.string() + "\": not writing through dangling symlink");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"dangling.Scr"});
    TFlexible_Byte_Array image;
    EXPECT_EQ(Load_File_To_Array(link.string(), image), Load_No_Such_File) << "no ghost either";
#endif
}

// However the process ends while it writes, or before its rename, nothing stays beside the
// old file: Linux's unnamed file goes with the process, a named one is removed on the signal.
// A console event on Windows does what Remove_Live_Temporaries does, then ends the process.
void Write_Then_End(const fs::path& file, bool named, int signal_number, const char* at_step = "") {
    const auto end = [signal_number] {
#ifdef _WIN32
        sys::Remove_Live_Temporaries();
        std::_Exit(signal_number);
#else
        std::raise(signal_number);
#endif
    };
    sys::Set_Step_Hook([=](std::string_view step) {
        if (step == at_step)
            end();
        return named && step == "create unnamed" ? EOPNOTSUPP : 0;
    });
    TAtomic_File saving(file.string());
    saving.Write("half of the new script");
    if (*at_step != '\0')
        saving.Commit();
    end();
}

TEST(Atomic_File, a_process_ended_while_saving_leaves_only_the_old_file) {
    // A folder of fixed name: on Windows a death test's child runs the test again from its
    // start, in a process of its own, and must save where this one looks.
    const fs::path dir = fs::temp_directory_path() / "trailscope-ended-saves";
    fs::remove_all(dir);
    fs::create_directory(dir);
    const auto file = dir / "keep.Scr";
    Save_Text("old", file.string());
    const auto check = [&](const std::string& how) {
        EXPECT_EQ(Read_Whole(file), "old") << how;
        EXPECT_EQ(Names_In(dir), std::vector<std::string>{"keep.Scr"}) << how;
    };
#ifdef _WIN32
    EXPECT_EXIT(Write_Then_End(file, true, 3), testing::ExitedWithCode(3), "");
    check("a console event while writing");
    EXPECT_EXIT(Write_Then_End(file, true, 3, "rename"), testing::ExitedWithCode(3), "");
    check("a console event before the rename");
#else
    for (const int signal_number : {SIGKILL, SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(Write_Then_End(file, false, signal_number), testing::KilledBySignal(signal_number), "");
        check("unnamed, signal " + std::to_string(signal_number));
        // The short moment between the link and the rename.
        if (signal_number != SIGKILL) {
            EXPECT_EXIT(Write_Then_End(file, false, signal_number, "rename"),
                        testing::KilledBySignal(signal_number), "");
            check("linked, signal " + std::to_string(signal_number));
            EXPECT_EXIT(Write_Then_End(file, true, signal_number), testing::KilledBySignal(signal_number),
                        "");
            check("named, signal " + std::to_string(signal_number));
        }
    }
#endif
    fs::remove_all(dir);
}

} // namespace
} // namespace trailscope
