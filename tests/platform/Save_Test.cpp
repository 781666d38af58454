/*
 * Checks that a save either replaces its target whole or leaves the disk as it was, and that a
 * ghost export puts the expected bytes under the expected name. Each test works in a temporary
 * folder of its own and looks at what is on disk afterwards. Failures are provoked by a missing
 * folder, a folder in the file's place, a read-only folder and a writer dropped halfway.
 */
#include "Export_Command.h"
#include "Memory_IO.h"
#include "Test_Support.h"
#include "Text_File.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <unistd.h>

namespace trailscope {
namespace {

using test::Read_Whole;
using test::TTemp_Dir;

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Sorted because directory_iterator gives no fixed order; a leftover temporary file shows up as an
// extra name.
std::vector<std::string> Names_In(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Save_Text, writes_the_bytes_exactly_and_replaces_an_old_file) {
    TTemp_Dir dir;
    // The length is given because the text holds a zero byte: without it the string would end
    // after 4 of its 8 bytes.
    const std::string bytes("a\r\n\xE9\0b\r\n", 8);
    Save_Text("old content", Q(dir / "out.Scr"));
    Save_Text(bytes, Q(dir / "out.Scr"));
    EXPECT_EQ(Read_Whole(dir / "out.Scr"), bytes);
    EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"out.Scr"});
}

TEST(Save_Text, failure_names_the_file_and_leaves_no_partial_file) {
    TTemp_Dir dir;
    const auto missing = dir / "no_such_folder" / "x_Ght.Scr";
    try {
        Save_Text("text", Q(missing));
        FAIL() << "saved into a missing folder";
    } catch (const TIo_Error& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos) << error.what();
    }
    // A folder in the way: the rename fails after everything was written beside it.
    std::filesystem::create_directory(dir / "busy_Ght.Scr");
    // Something inside the blocking folder shows whether the failed save left its contents alone.
    std::filesystem::create_directory(dir / "busy_Ght.Scr" / "inside");
    EXPECT_THROW(Save_Text("text", Q(dir / "busy_Ght.Scr")), TIo_Error);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "busy_Ght.Scr" / "inside"));
    EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"busy_Ght.Scr"}) << "no temporary file stays behind";
}

TEST(Save_Text, old_file_stays_intact_when_saving_fails) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TTemp_Dir dir;
    Save_Text("old", Q(dir / "keep.Scr"));
    // Takes write permission from the folder, not from the file: keep.Scr could still be
    // overwritten in place, but no new file can be created beside it or renamed over it.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(Save_Text("new", Q(dir / "keep.Scr")), TIo_Error);
    // A failed EXPECT_THROW does not end the test, so the permissions come back either way;
    // without them the folder's entries could not be deleted.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(Read_Whole(dir / "keep.Scr"), "old");
}

TEST(Save_Text, a_save_given_up_midway_leaves_the_old_file_and_nothing_beside_it) {
    // Runs as root too: a writer that throws part way never commits.
    TTemp_Dir dir;
    Save_Text("old", Q(dir / "keep.Scr"));
    {
        // The inner block destroys the writer before the checks look at the folder.
        TAtomic_File file(Q(dir / "keep.Scr"));
        file.Write("half of the new script");
    }
    EXPECT_EQ(Read_Whole(dir / "keep.Scr"), "old");
    EXPECT_EQ(Names_In(dir.Path()), std::vector<std::string>{"keep.Scr"});
}

TEST(Export_Command, names_the_file_from_the_base_name_and_writes_single_bytes) {
    TTemp_Dir dir;
    const auto image = test::Image_Of(ghostgen::Lap7_Ghost());
    TExport_Settings settings;
    settings.Base_Name = QStringLiteral("LAP7_Ann");
    for (const auto& format : Export_Formats) {
        // Format holds a pointer, so the loop variable has to be a reference to the table's own
        // entry, not a copy that ends with each pass.
        settings.Format = &format;
        const QString path = Export_Ghost(image, false, settings, QDir(Q(dir.Path())));
        EXPECT_EQ(path, Q(dir / ("LAP7_Ann" + std::string(format.Suffix))));
    }
    EXPECT_EQ(Read_Whole(dir / "LAP7_Ann_Ght.Scr"), Read_Whole(test::Data_Dir() / "LAP7~one.Scr"));
    EXPECT_EQ(Read_Whole(dir / "LAP7_Ann_Ght.Ms"), Read_Whole(test::Data_Dir() / "LAP7~one.Ms"));

    // A name the user typed: the file keeps the characters, the script gets Windows-1252 bytes.
    settings.Format = Find_Export_Format("ms");
    settings.Base_Name = QString::fromUtf8("Ren\u00E9 \u0416");
    Export_Ghost(image, false, settings, QDir(Q(dir.Path())));
    EXPECT_NE(Read_Whole(dir / "Ren\u00E9 \u0416_Ght.Ms").find("Ghost_0.Name =  \"Ren\xE9 ?\"\r\n"), std::string::npos);

    settings.Format = Find_Export_Format("scr");
    settings.Base_Name.clear();
    // With no base name the file name is the format's suffix alone.
    EXPECT_EQ(Export_Ghost(image, false, settings, QDir(Q(dir.Path()))), Q(dir / "_Ght.Scr"));
}

} // namespace
} // namespace trailscope
