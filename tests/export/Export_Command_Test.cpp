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
    TExport_Settings settings;
    settings.Base_Name = "LAP7_Ann";
    for (const auto& format : Export_Formats) {
        settings.Format = &format;
        const std::string path = Export_File_Path(settings, folder);
        EXPECT_EQ(path, folder + "/LAP7_Ann" + std::string(format.Suffix));
        EXPECT_FALSE(Save_Export(ghost, settings, path));
    }
    EXPECT_EQ(Read_Whole(dir / "LAP7_Ann_Ght.Scr"), Read_Whole(test::Data_Dir() / "LAP7~one.Scr"));
    EXPECT_EQ(Read_Whole(dir / "LAP7_Ann_Ght.Ms"), Read_Whole(test::Data_Dir() / "LAP7~one.Ms"));
    EXPECT_TRUE(Save_Export(ghost, settings, Export_File_Path(settings, folder)))
        << "a replaced file says so";

    // A name the user typed: the file keeps the characters, the script gets Windows-1252 bytes.
    settings.Format = Find_Export_Format("ms");
    settings.Base_Name = "Ren\u00E9 \u0416";
    Save_Export(ghost, settings, Export_File_Path(settings, folder));
    EXPECT_NE(Read_Whole(dir / "Ren\u00E9 \u0416_Ght.Ms").find("Ghost_0.Name =  \"Ren\xE9 ?\"\r\n"),
              std::string::npos);

    settings.Format = Find_Export_Format("scr");
    settings.Base_Name.clear();
    EXPECT_EQ(Export_File_Path(settings, folder), folder + "/_Ght.Scr");
    settings.Base_Name = "/abs/name";
    EXPECT_EQ(Export_File_Path(settings, folder), "/abs/name_Ght.Scr") << "an absolute name keeps its folder";
}

} // namespace
} // namespace trailscope
