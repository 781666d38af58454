/*
 * Exports one generated ghost in each of the export formats and checks the path returned, then the
 * script bytes against reference files. The later steps reuse the same settings with a non-ASCII
 * base name and with an empty one, so their order matters.
 */
#include "Export_Command.h"
#include "Memory_IO.h"
#include "Test_Support.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace trailscope {
namespace {

using test::Read_Whole;
using test::TTemp_Dir;

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST(Export_Command, names_the_file_from_the_base_name_and_writes_single_bytes) {
    TTemp_Dir dir;
    const auto image = test::Image_Of(ghostgen::Lap7_Ghost());
    TExport_Settings settings;
    settings.Base_Name = QStringLiteral("LAP7_Ann");
    for (const auto& format : Export_Formats) {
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
    // U+00E9 exists in Windows-1252 as the single byte E9, while U+0416 has no place there and
    // becomes a question mark; the file name still holds both.
    EXPECT_NE(Read_Whole(dir / "Ren\u00E9 \u0416_Ght.Ms").find("Ghost_0.Name =  \"Ren\xE9 ?\"\r\n"), std::string::npos);

    settings.Format = Find_Export_Format("scr");
    settings.Base_Name.clear();
    EXPECT_EQ(Export_Ghost(image, false, settings, QDir(Q(dir.Path()))), Q(dir / "_Ght.Scr"));
}

} // namespace
} // namespace trailscope
