// The main window's outputs: the summary's texts, the report on the clipboard, the export.

#include "Export_Command.h"
#include "Ghost_File.h"
#include "Ghost_Summary.h"
#include "Status_Line.h"
#include "Window_Fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QRadioButton>

using namespace trailscope;
using namespace trailscope::test;

// Each slot starts with the new window and folder made by init() of the fixture, so no slot
// depends on what another wrote or clicked. Results are read back from the controls, the
// clipboard, the files in dir and the errors kept by fake.
class Window_Export_Test : public TWindow_Fixture {
    Q_OBJECT

  private slots:
    void export_type_rules() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QTest::mouseClick(w->Section_RadioBtn, Qt::LeftButton);
        // Without_Section_CheckBox means something only for an export by section: selecting that
        // type enables it, unchecked.
        QVERIFY(w->Without_Section_CheckBox->isEnabled());
        QVERIFY(!w->Without_Section_CheckBox->isChecked());
        QTest::mouseClick(w->Without_Section_CheckBox, Qt::LeftButton);
        QVERIFY(w->Without_Section_CheckBox->isChecked());
        QTest::mouseClick(w->Section_RadioBtn, Qt::LeftButton); // already selected: nothing changes
        QVERIFY(w->Without_Section_CheckBox->isChecked());
        QTest::mouseClick(w->One_Ghost_RadioBtn, Qt::LeftButton);
        // Going back to one object both clears and disables the box, so the earlier tick must not
        // come back when Section_RadioBtn is selected again.
        QVERIFY(!w->Without_Section_CheckBox->isChecked());
        QVERIFY(!w->Without_Section_CheckBox->isEnabled());
        QTest::mouseClick(w->Section_RadioBtn, Qt::LeftButton);
        QVERIFY(w->Without_Section_CheckBox->isEnabled());
        QVERIFY(!w->Without_Section_CheckBox->isChecked());
        QTest::mouseClick(w->Max_Ms_RadioBtn, Qt::LeftButton);
        QVERIFY(w->Section_RadioBtn->isChecked()); // the two groups are independent
    }

    void full_time_twice_restores_every_text() {
        auto plan = ghostgen::Demo_Ghost();
        const QString demo = Path_To_QString(*dir / "Demo_Loop.SEQ");
        ghostgen::Write_File(demo.toStdString(), ghostgen::Build_Ghost(plan));
        Open(demo);
        // Texts() ends with the layer base name, so comparing with this list at the end also shows
        // that the name typed in between is replaced.
        const QStringList first = Texts();
        QTest::mouseClick(w->Full_Time_CheckBox, Qt::LeftButton);
        QVERIFY(w->Full_Time);
        // The number in brackets counts 65536ths of a second: 11088267 / 65536 = 169.19, which is
        // 2 minutes 49.19 seconds.
        QCOMPARE(w->Total_Race_Time_Edit->text(), QStringLiteral("02' 49\" 19   (11088267)"));
        QCOMPARE(w->T1S4_Edit->text(), QString());
        QCOMPARE(w->Pilot_Name_Edit->text(), QStringLiteral("Ann"));
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("edited"));
        QTest::mouseClick(w->Full_Time_CheckBox, Qt::LeftButton);
        QVERIFY(!w->Full_Time);
        QCOMPARE(Texts(), first);
        QCOMPARE(w->Base_Layer_Name_MEdit->text(), QStringLiteral("Demo_Loop_Ann"));
    }

    void clipboard_gets_the_report_byte_for_byte() {
        const QString demo = Path_To_QString(*dir / "Demo_Loop.SEQ");
        ghostgen::Write_File(demo.toStdString(), ghostgen::Build_Ghost(ghostgen::Demo_Ghost()));
        Open(demo);
        // The order of the two names follows the clicks: the first pass copies with Full_Time off,
        // the click at its end turns it on for the second.
        for (const char* expected : {"Demo_Loop~report.txt", "Demo_Loop~report-full.txt"}) {
            QTest::mouseClick(w->Copy_Clipboard_Btn, Qt::LeftButton);
            const std::string report = test::Read_Whole(test::Data_Dir() / expected);
            QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), report);
            QCOMPARE(w->Copy_Edit->text().toStdString(), report);
            // Copy_Edit holds the report too, but stays hidden from the user.
            QVERIFY(!Shown(w->Copy_Edit));
            QTest::mouseClick(w->Full_Time_CheckBox, Qt::LeftButton);
        }
    }

    // Qt Test calls this slot for the rows of the slot with the same name less _data, and runs
    // that slot once a row, with its own init() and cleanup(). Column names and types must match
    // the QFETCH lines there.
    void export_writes_both_formats_in_both_modes_beside_the_ghost_data() {
        QTest::addColumn<bool>("max");
        QTest::addColumn<bool>("by_section");
        QTest::addColumn<bool>("without_inter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        // The rows of one format share a file name, made of ghost, pilot and _Ght; the type of
        // export shows only in the contents. without_inter is true only together with by_section,
        // as the box is disabled otherwise.
        QTest::newRow("scr one") << false << false << false << "LAP7_Ann_Ght.Scr"
                                 << "LAP7~one.Scr";
        QTest::newRow("scr section") << false << true << false << "LAP7_Ann_Ght.Scr"
                                     << "LAP7~section.Scr";
        QTest::newRow("scr section, no inter") << false << true << true << "LAP7_Ann_Ght.Scr"
                                               << "LAP7~section-nointer.Scr";
        QTest::newRow("ms one") << true << false << false << "LAP7_Ann_Ght.Ms"
                                << "LAP7~one.Ms";
        QTest::newRow("ms section") << true << true << false << "LAP7_Ann_Ght.Ms"
                                    << "LAP7~section.Ms";
        QTest::newRow("ms section, no inter") << true << true << true << "LAP7_Ann_Ght.Ms"
                                              << "LAP7~section-nointer.Ms";
    }

    void export_writes_both_formats_in_both_modes_beside_the_ghost() {
        QFETCH(bool, max);
        QFETCH(bool, by_section);
        QFETCH(bool, without_inter);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QTest::mouseClick(max ? w->Max_Ms_RadioBtn : w->Autocad_Scr_RadioBtn, Qt::LeftButton);
        QTest::mouseClick(by_section ? w->Section_RadioBtn : w->One_Ghost_RadioBtn, Qt::LeftButton);
        // Must come after the choice of Section_RadioBtn: a click on a disabled check box does
        // nothing.
        if (without_inter)
            QTest::mouseClick(w->Without_Section_CheckBox, Qt::LeftButton);
        // Kept to show that the export reaches the ghost's folder without changing the directory
        // of the process.
        const QString cwd = QDir::currentPath();
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QVERIFY(fake->Errors.isEmpty());
        QCOMPARE(QDir::currentPath(), cwd);
        QCOMPARE(test::Read_Whole(*dir / file.toStdString()),
                 test::Read_Whole(test::Data_Dir() / expected.toStdString()));
    }

    // The script of a ghost whose folder and file names are not UTF-8 lands beside it, named from
    // the bytes of its name as the command line names it.
    void export_beside_a_ghost_whose_names_are_not_utf8() {
        // A lone byte E9 before an ASCII character or the end of a name is not valid UTF-8. The t
        // and the dot after the escapes also end them, since a hex escape takes in every hex digit
        // that follows.
        const fs::path folder = dir->Path() / "lat\xE9";
        fs::create_directory(folder);
        const std::string ghost = (folder / "\xE9t\xE9.SEQ").string();
        fs::copy_file(lap7.toStdString(), ghost);
        // The name goes in as bytes, not through the dialog's QString. The window opens it later,
        // so the next line waits for the time box instead of testing it once.
        w->Open_Ghost_Later(TFile_Name::From_Bytes(ghost));
        QTRY_VERIFY(Shown(w->Time_GroupBox));
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QVERIFY(fake->Errors.isEmpty());

        const TExport_Format& scr = *Find_Export_Format("scr");
        const TExport_Options options{.Base_Name = Default_Layer_Base_Name(ghost, "Ann")};
        const std::string script = Export_File_Path(scr, options, folder.string());
        QCOMPARE(script, folder.string() + "/\xE9t\xE9_Ann_Ght.Scr");
        // The expected script is built without the window and outside folder, so that the count
        // below sees just the ghost and the one script.
        const fs::path by_the_core = dir->Path() / "core.Scr";
        TFlexible_Byte_Array image;
        TGhost_Kind kind = TGhost_Kind::Seq;
        QCOMPARE(Open_Ghost_File(ghost, image, kind), Load_Ok);
        Save_Export(TImage_Source(image, kind), scr, options, by_the_core.string());
        QCOMPARE(test::Read_Whole(script), test::Read_Whole(by_the_core));
        QCOMPARE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    }

    void export_follows_the_edited_name() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        // The folder must exist beforehand: an export does not create it, as
        // failed_save_is_reported_and_leaves_what_was_there shows.
        fs::create_directory(*dir / "sub");
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("sub/LAP7"));
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QVERIFY(fs::exists(*dir / "sub" / "LAP7_Ght.Scr"));
        // An empty name is accepted and leaves the bare suffix as the file name.
        w->Base_Layer_Name_MEdit->clear();
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QVERIFY(fs::exists(*dir / "_Ght.Scr"));
        QVERIFY(fake->Errors.isEmpty());
    }

    void failed_save_is_reported_and_leaves_what_was_there() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("missing/LAP7"));
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Title, QStringLiteral("Trailscope V3.1"));
        QVERIFY2(fake->Errors[0].Text.contains(QStringLiteral("missing/LAP7_Ght.Scr")),
                 qPrintable(fake->Errors[0].Text));

        // A folder where the script would go: it stays, and nothing is left beside it.
        fs::create_directories(*dir / "LAP7_Ann_Ght.Scr" / "kept");
        // The target is now a folder with something in it, which a file cannot replace. Afterwards
        // dir must hold two entries, LAP7.SEQ and that folder; a third would be a leftover of the
        // attempt.
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("LAP7_Ann"));
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 2);
        QVERIFY(fs::exists(*dir / "LAP7_Ann_Ght.Scr" / "kept"));
        QCOMPARE(std::distance(fs::directory_iterator(dir->Path()), fs::directory_iterator()), 2);
        QVERIFY(Shown(w->Exportation_GroupBox)); // the window stays as it was
    }

    void typed_name_is_limited_to_30_characters() {
        auto plan = ghostgen::Lap7_Ghost();
        const QString long_name = Path_To_QString(*dir / "a_file_name_of_forty_characters_long.SEQ");
        ghostgen::Write_File(long_name.toStdString(), ghostgen::Build_Ghost(plan));
        Open(long_name);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        // The 36 characters of the file name and _Ann make 40: the limit of 30 does not cut a name
        // set by the window.
        QCOMPARE(w->Base_Layer_Name_MEdit->text(),
                 QStringLiteral("a_file_name_of_forty_characters_long_Ann"));
        w->Base_Layer_Name_MEdit->setFocus();
        // Moves the cursor without selecting, so that Backspace takes off one character, 40 to 39.
        // The text is still over the limit, so the typed x is refused.
        w->Base_Layer_Name_MEdit->end(false);
        QTest::keyClick(w->Base_Layer_Name_MEdit, Qt::Key_Backspace);
        QCOMPARE(w->Base_Layer_Name_MEdit->text().size(), 39);
        QTest::keyClicks(w->Base_Layer_Name_MEdit, QStringLiteral("x"));
        QCOMPARE(w->Base_Layer_Name_MEdit->text().size(), 39);
        w->Base_Layer_Name_MEdit->clear();
        QTest::keyClicks(w->Base_Layer_Name_MEdit, QString(35, QLatin1Char('n')));
        QCOMPARE(w->Base_Layer_Name_MEdit->text(), QString(30, QLatin1Char('n')));
    }

    void status_says_what_happened() {
        Open(lap7);
        QTest::mouseClick(w->Copy_Clipboard_Btn, Qt::LeftButton);
        QCOMPARE(w->Status_Line->Text(), QStringLiteral("Timing report copied"));
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton); // the next action ends it
        QVERIFY(w->Status_Line->Text().isEmpty());
        const QString file = Path_To_QString(*dir / "LAP7_Ann_Ght.Scr");
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(w->Status_Line->Text(), QStringLiteral("Exported: ") + file);
        // The same file again: the status must tell a replaced script from a new one.
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(w->Status_Line->Text(), QStringLiteral("Exported, replaced: ") + file);
        // a failed export keeps its box and leaves no word of success
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("missing/LAP7"));
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        QVERIFY(w->Status_Line->Text().isEmpty());
    }
};

TRAILSCOPE_REGISTER_TEST(Window_Export_Test)

#include "Window_Export_Test.moc"
