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
        EXPECT_FALSE(Save_Export(ghost, format, options, path));
    }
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

} // namespace
} // namespace trailscope
