// What the window meets differently on Windows: names in UTF-16 beyond the ANSI code page, drive
// letters and backslashes, the registry, the icon resource, no Qt SVG. The other classes run on
// Linux; under Wine each window costs seconds, so this class stands for them there.

#include "Export_Command.h"
#include "Export_Formats.h"
#include "Ghost_File.h"
#include "Ghost_Summary.h"
#include "Picture_File.h"
#include "System_File.h"
#include "Window_Arguments.h"
#include "Window_Fixture.h"

#include <QFontInfo>
#include <QPainter>

using namespace trailscope;
using namespace trailscope::test;

namespace {

// Neither Windows-1252 nor any other ANSI code page holds all of these.
const std::string Folder_Name = "Pilotes \xCE\xA9 \xE6\x9D\xB1\xE4\xBA\xAC";      // Ω 東京
const std::string Ghost_Name = "\xC3\x89t\xC3\xA9 \xE2\x98\x83 \xE2\x82\xAC.SEQ"; // Été ☃ €

// Qt's setPath, with which the fixture keeps each test's settings apart, leaves the registry be.
QSettings Stored_Settings() {
    return QSettings(QStringLiteral("trailscope"), QStringLiteral("trailscope"));
}

} // namespace

class Window_Windows_Test : public TWindow_Fixture {
    Q_OBJECT

  private slots:
    void a_ghost_named_beyond_the_code_page_opens_and_exports_beside_it_data() {
        QTest::addColumn<bool>("from_command_line");
        QTest::newRow("chosen in the dialog") << false;
        QTest::newRow("given on the command line") << true;
    }

    void a_ghost_named_beyond_the_code_page_opens_and_exports_beside_it() {
        QFETCH(bool, from_command_line);
        Stored_Settings().clear();
        const fs::path folder = *dir / Folder_Name;
        fs::create_directory(folder);
        const fs::path ghost = folder / sys::Path_Of(Ghost_Name);
        fs::copy_file(sys::Path_Of(lap7.toStdString()), ghost);
        // Qt's dialogs give "/", Explorer and cmd.exe "\" after a drive letter.
        const std::string native = sys::Name_Of(ghost.lexically_normal());
        QVERIFY(native.size() > 3 && native[1] == ':' && native.find('\\') != std::string::npos);
        if (from_command_line) {
            const TWindow_Arguments arguments =
                Parse_Window_Arguments({"trailscope", native}, "Q:\\elsewhere");
            QCOMPARE(arguments.Ghost.Bytes, native);
            w->Open_Ghost_Later(arguments.Ghost);
        } else {
            Open(Path_To_QString(ghost).replace(QLatin1Char('\\'), QLatin1Char('/')));
        }
        QTRY_VERIFY(Shown(w->Time_GroupBox));
        QVERIFY(fake->Errors.isEmpty());
        QCOMPARE(w->Pilot_Name_Edit->text(), QStringLiteral("Ann"));
        QCOMPARE(w->Recent_Ghosts.Shown().value(0).replace(QLatin1Char('\\'), QLatin1Char('/')),
                 Path_To_QString(ghost).replace(QLatin1Char('\\'), QLatin1Char('/')));

        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QVERIFY(fake->Errors.isEmpty());
        // Named and written as the command line does it.
        const TExport_Format& scr = *Find_Export_Format("scr");
        const TExport_Options options{.Base_Name = Default_Layer_Base_Name(native, "Ann")};
        const std::string script = Export_File_Path(scr, options, sys::Name_Of(folder));
        const fs::path by_the_core = *dir / "core.Scr";
        TFlexible_Byte_Array image;
        TGhost_Kind kind = TGhost_Kind::Seq;
        QCOMPARE(Open_Ghost_File(native, image, kind), Load_Ok);
        Save_Export(TImage_Source(image, kind), scr, options, sys::Name_Of(by_the_core));
        QCOMPARE(test::Read_Whole(sys::Path_Of(script)), test::Read_Whole(by_the_core));
        QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    }

    // Where the window keeps what it remembers: the registry, as Windows programs do.
    void settings_are_kept_in_the_registry() {
        Open(lap7);
        QCOMPARE(Stored_Settings().format(), QSettings::NativeFormat);
        QCOMPARE(Stored_Settings().fileName(),
                 QStringLiteral("\\HKEY_CURRENT_USER\\Software\\trailscope\\trailscope"));
        QVERIFY(Stored_Settings().contains(QStringLiteral("window/recent_ghosts")));
    }

    void arguments_name_files_as_windows_does_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("ghost");
        const auto row = [](const char* name, const char* argument, const char* ghost) {
            QTest::newRow(name) << QString::fromUtf8(argument) << QString::fromUtf8(ghost);
        };
        row("a drive and backslashes", "C:\\Ghosts\\A.SEQ", "C:\\Ghosts\\A.SEQ");
        row("slashes", "C:/Ghosts/./x/../A.SEQ", "C:\\Ghosts\\A.SEQ");
        row("in the current folder", "sub\\B.SEQ", "D:\\Work\\sub\\B.SEQ");
        row("up a folder", "..\\C.SEQ", "D:\\C.SEQ");
        row("from the drive's root", "\\Ghosts\\E.SEQ", "D:\\Ghosts\\E.SEQ");
        row("a share", "\\\\server\\share\\D.SEQ", "\\\\server\\share\\D.SEQ");
        row("beyond the code page", "\xE2\x98\x83 \xE6\x9D\xB1.SEQ",
            "D:\\Work\\\xE2\x98\x83 \xE6\x9D\xB1.SEQ");
    }

    void arguments_name_files_as_windows_does() {
        QFETCH(QString, argument);
        QFETCH(QString, ghost);
        const TWindow_Arguments parsed =
            Parse_Window_Arguments({"trailscope", argument.toStdString()}, "D:\\Work");
        QCOMPARE(int(parsed.Action), int(TWindow_Arguments::TAction::Run));
        QCOMPARE(parsed.Ghost.Shown, ghost);
    }

    // No Qt SVG here: PNG and JPEG (a plugin) under any name, and SVG refused with the way to one.
    void pictures_save_as_png_and_jpeg_and_refuse_svg() {
        const auto paint = [](QPainter& painter) { painter.fillRect(QRect(0, 0, 40, 30), Qt::darkGreen); };
        for (const auto& [suffix, signature] :
             {std::pair{".png", "\x89PNG"}, std::pair{".jpg", "\xFF\xD8\xFF"}}) {
            const fs::path picture = *dir / (std::string("Bild \xE2\x98\x83 \xE6\x9D\xB1") + suffix);
            QCOMPARE(Save_Picture_File(TFile_Name::From_Bytes(sys::Name_Of(picture)), QSize(40, 30),
                                       QString(), paint),
                     std::nullopt);
            QVERIFY2(test::Read_Whole(picture).starts_with(signature), suffix);
        }
        const fs::path svg = *dir / "Bild.svg";
        const std::optional<QString> refused =
            Save_Picture_File(TFile_Name::From_Bytes(sys::Name_Of(svg)), QSize(40, 30), QString(), paint);
        QVERIFY(refused && refused->contains(QStringLiteral("trailscope-cli export --format svg")));
        QVERIFY(!fs::exists(svg));
        QFileDialog dialog;
        Offer_Picture_Formats(dialog);
        QVERIFY(!dialog.nameFilters().join(QLatin1Char(' ')).contains(QStringLiteral("svg")));
    }

    // The icon from the program's resource (Explorer's too), the font Windows has for Liberation Sans.
    void icon_and_font_are_windows_own() {
        for (const int size : {16, 32, 256})
            QCOMPARE(w->windowIcon().pixmap(size).size(), QSize(size, size));
        QCOMPARE(QApplication::font().family(), QStringLiteral("Arial"));
        QCOMPARE(QFontInfo(w->Pilot_Name_Edit->font()).pixelSize(), 11);
    }
};

TRAILSCOPE_REGISTER_TEST(Window_Windows_Test)

#include "Window_Windows_Test.moc"
