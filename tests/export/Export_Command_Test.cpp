/*
 * Checks where an export is saved and what name it carries. Export_File_Path joins the folder, the
 * base name and the format's suffix, and Save_Export writes to that path and tells whether it
 * replaced a file. The base name also goes into the script's text, separately from the path, so a
 * change made to suit the file system must not show there. Windows_File_Name is tested directly
 * and so on every system.
 */
#include "Export_Command.h"
#include "Test_Support.h"

#include <gtest/gtest.h>

namespace trailscope {
namespace {

using test::Read_Whole;
using test::TTemp_Dir;

TEST(Export_Command, names_the_file_from_the_base_name_and_writes_single_bytes) {
    TTemp_Dir dir;
    const std::string folder = dir.Path().string();
    const auto image = test::Image_Of(ghostgen::Lap7_Ghost());
    const TImage_Source ghost(image, TGhost_Kind::Seq);
    TExport_Options options{.Base_Name = "LAP7_Ann"};
    for (const auto& format : Export_Formats) {
        const std::string path = Export_File_Path(format, options, folder);
        EXPECT_EQ(path, folder + "/LAP7_Ann" + std::string(format.Suffix));
        // False means that no file was there before. This also needs a different suffix for each
        // format, as all of them share one folder and base name.
        EXPECT_FALSE(Save_Export(ghost, format, options, path));
    }
    // Compared byte for byte with the stored samples, so even a changed line end fails.
    EXPECT_EQ(Read_Whole(dir / "LAP7_Ann_Ght.Scr"), Read_Whole(test::Data_Dir() / "LAP7~one.Scr"));
    EXPECT_EQ(Read_Whole(dir / "LAP7_Ann_Ght.Ms"), Read_Whole(test::Data_Dir() / "LAP7~one.Ms"));
    const TExport_Format &scr = *Find_Export_Format("scr"), &ms = *Find_Export_Format("ms");
    EXPECT_TRUE(Save_Export(ghost, scr, options, Export_File_Path(scr, options, folder)))
        << "a replaced file says so";

    // A name the user typed: the file keeps the characters, the script gets Windows-1252 bytes.
    options.Base_Name = "Ren\u00E9 \u0416";
    Save_Export(ghost, ms, options, Export_File_Path(ms, options, folder));
    EXPECT_NE(Read_Whole(dir / "Ren\u00E9 \u0416_Ght.Ms").find("Ghost_0.Name =  \"Ren\xE9 ?\"\r\n"),
              std::string::npos);

    options.Base_Name.clear();
    EXPECT_EQ(Export_File_Path(scr, options, folder), folder + "/_Ght.Scr");
    options.Base_Name = "/abs/name";
    EXPECT_EQ(Export_File_Path(scr, options, folder), "/abs/name_Ght.Scr")
        << "an absolute name keeps its folder";
}

TEST(Export_Command, windows_file_names_hold_no_character_or_name_that_windows_refuses) {
    // Each refused or control character becomes one underscore, as do dots and spaces at the end,
    // so "name. ." gets three. A device name gets an underscore in front, whatever its case.
    const struct {
        const char* name;
        const char* windows;
    } cases[] = {
        {"a\\b/c:d*e?f\"g<h>i|j_Ght.Scr", "a_b_c_d_e_f_g_h_i_j_Ght.Scr"},
        {"tab\there\x1B_Ght.csv", "tab_here__Ght.csv"},
        {"CON", "_CON"},
        {"con.x_Ann_Ght.Scr", "_con.x_Ann_Ght.Scr"}, // a device with any extension
        {"Nul .txt", "_Nul .txt"},
        {"com1.a.b", "_com1.a.b"},
        {"LPT9", "_LPT9"},
        {"COM\u00B2.txt", "_COM\u00B2.txt"},
        {"COM10.txt", "COM10.txt"},
        {"CONSOLE_Ght.Scr", "CONSOLE_Ght.Scr"},
        {"AUX_Ann_Ght.Scr", "AUX_Ann_Ght.Scr"}, // the stem runs to the first dot
        {"name. .", "name___"},
        {"Ren\u00E9 \u20AC_Ght.Ms", "Ren\u00E9 \u20AC_Ght.Ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Windows_File_Name(c.name), c.windows) << c.name;
}

// The default name on Windows: the file name as Windows can hold it, the names inside the file
// as they were.
TEST(Export_Command, the_file_name_suits_the_system_and_the_names_inside_stay) {
    TTemp_Dir dir;
    const std::string folder = sys::Name_Of(dir.Path());
    const auto image = test::Image_Of(ghostgen::Lap7_Ghost());
    const TExport_Format& ms = *Find_Export_Format("ms");
    TExport_Options options;
#ifdef _WIN32
    options.Base_Name = "C:\\ghosts\\a:b";
    EXPECT_EQ(Export_File_Path(ms, options, folder), "C:\\ghosts\\a_b_Ght.Ms")
        << "a drive's path keeps its folder";
    // The underscore goes before the last part of the path, where the device name stands, and not
    // before the folder.
    options.Base_Name = "sub\\con.x";
    EXPECT_EQ(Export_File_Path(ms, options, folder), folder + "/sub\\_con.x_Ght.Ms");
#endif
    options.Base_Name = "Ann: \"Ace\" <1>?";
    const std::string path = Export_File_Path(ms, options, folder);
#ifdef _WIN32
    // The colon, both quotes, both angle brackets and the question mark each become an underscore;
    // the last one before Ght is the suffix's own.
    EXPECT_EQ(path, folder + "/Ann_ _Ace_ _1___Ght.Ms");
#else
    EXPECT_EQ(path, folder + "/Ann: \"Ace\" <1>?_Ght.Ms") << "Linux takes any name";
#endif
    Save_Export(TImage_Source(image, TGhost_Kind::Seq), ms, options, path);
    // The name inside comes from options.Base_Name, so the colon and brackets stay on Windows too.
    // Only the quotes change, escaped with a backslash so that they do not end the script's
    // string.
    EXPECT_NE(Read_Whole(sys::Path_Of(path)).find("Ghost_0.Name =  \"Ann: \\\"Ace\\\" <1>?\""),
              std::string::npos);
}

} // namespace
} // namespace trailscope
