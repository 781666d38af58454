/*
 * Drives a TSEQ_Reader window with mouse, key and drag events and checks its controls, error
 * boxes, beeps and the files it writes. main makes one TFake_Interaction, which the application
 * and each new window get in place of real dialogs; tests reach it through a global pointer. A
 * test queues the answer, clicks the button that asks for it, then reads the result from the
 * window and the fake. Before each test and each data row init makes new folders, a ghost file and
 * a window, and cleanup removes the window before the folders.
 */
#include "Application.h"
#include "Fake_Interaction.h"
#include "Ghost_Builder.h"
#include "Qt_Text.h"
#include "Status_Line.h"
#include "Test_Support.h"
#include "Window_Arguments.h"
#include "Window_Main.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <deque>
#include <filesystem>
#include <sys/stat.h>

using namespace trailscope;
using test::TFake_Interaction;
namespace fs = std::filesystem;

namespace {

// Points to the object in main, which sets it before a window is made. It lives through the whole
// run, so its counts and answers pass from one test to the next unless init resets them.
TFake_Interaction* fake = nullptr;

// The caption as a person reads it: the mnemonic's marker is drawn as an underline.
QString Caption(const QAbstractButton* button) {
    // Each & is removed, so captions can be compared without regard to the letter chosen for the
    // Alt key.
    return QString(button->text()).remove(QLatin1Char('&'));
}

} // namespace

// QTest runs the private slots as tests, with init before and cleanup after each one, and for each
// row where a slot has a _data partner. The helpers above them are not slots, so they are not run
// by themselves.
class Main_Window_Test : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TSEQ_Reader> w;
    std::unique_ptr<test::TTemp_Dir> dir;
    std::unique_ptr<test::TTemp_Dir> config; // what the window keeps across runs
    QString lap7;                            // a copy of the four-record ghost in the test's folder

    // A new run of the program, as far as the window knows.
    void New_Window() {
        // The old window goes first. Assigning the new one alone would construct it while the old
        // one still lived, and it would not start from what a finished run left behind. The
        // settings folder stays, which is what makes it a next run.
        w.reset();
        w = std::make_unique<TSEQ_Reader>(*fake);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // Needed before a test relies on the focus: QApplication::focusWidget() and hasFocus() speak
    // of the active window, and showing a window does not promise that it is active.
    void Activate() {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    // The name may hold a subfolder, as in "ghosts/A.SEQ", which is made on the way. copy_file
    // throws if the target exists, so a name can be used once in a test.
    QString Ghost_Copy(const std::string& name) {
        const QString copy = Path_To_QString(*dir / name);
        fs::create_directories(fs::path(copy.toStdString()).parent_path());
        fs::copy_file(lap7.toStdString(), copy.toStdString());
        return copy;
    }
    // The answer is queued before the click, because the window asks for it while the click is
    // handled. The ghost is loaded or refused by the time this returns, so tests check the window
    // at once, without waiting.
    void Open(const QString& name) {
        fake->Answers.push_back(name);
        QTest::mouseClick(w->SEQ_Source_File_Open, Qt::LeftButton);
    }
    // An answer of nullopt is a dialog closed without a file. The fake gives the same when its
    // queue is empty, but queued here it keeps its place in the order of the answers.
    void Cancel() {
        fake->Answers.push_back(std::nullopt);
        QTest::mouseClick(w->SEQ_Source_File_Open, Qt::LeftButton);
    }
    // Tells whether the control would be seen with the window shown: it is false if the control,
    // or a panel between it and the window, is hidden. It does not depend on other windows
    // covering it.
    bool Shown(QWidget* control) const { return control->isVisibleTo(w.get()); }
    // height() leaves out the window's frame, so it can be compared with Collapsed_Height and
    // Expanded_Height.
    int Client_Height() const { return w->height(); }
    // The state shared by a fresh start, a failed open and a cancelled dialog: the file panel
    // alone, with the export part closed. The button's tag, its caption and the window's height
    // must agree, as they all tell whether that part is open.
    void Expect_No_Ghost_Shown() {
        QVERIFY(Shown(w->SEQ_Source_File_Panel));
        QVERIFY(!Shown(w->Pilote_Car_GroupBox));
        QVERIFY(!Shown(w->Time_GroupBox));
        QVERIFY(!Shown(w->Exportation_GroupBox));
        QVERIFY(!Shown(w->Show_Export_BitBtn));
        QCOMPARE(Tag_Of(w->Show_Export_BitBtn), 0);
        QCOMPARE(Caption(w->Show_Export_BitBtn), QStringLiteral("Show Export >>"));
        QCOMPARE(Client_Height(), TSEQ_Reader::Collapsed_Height);
    }
    // The fields filled from the ghost, which the user may read but not edit. The path field and
    // the layer name are left out, since other rules hold for them.
    QList<QLineEdit*> Value_Fields() const {
        return {w->Pilot_Name_Edit,
                w->Used_Car_Edit,
                w->Car_Parameters_Edit,
                w->Total_Ghost_Time_Edit,
                w->Total_Race_Time_Edit,
                w->Time_Before_Race_Edit,
                w->T1_Edit,
                w->T1S1_Edit,
                w->T1S2_Edit,
                w->T1S3_Edit,
                w->T1S4_Edit,
                w->T2_edit,
                w->T2S1_Edit,
                w->T2S2_Edit,
                w->T2S3_edit,
                w->T2S4_edit,
                w->T3_Edit,
                w->T3S1_edit,
                w->T3S2_Edit,
                w->T3S3_edit,
                w->T3S4_Edit};
    }
    // A picture of the window's values as one list, with the layer name last, so that a state can
    // be compared whole before and after an action.
    QStringList Texts() const {
        QStringList texts;
        for (QLineEdit* e : Value_Fields())
            texts << e->text();
        return texts << w->Base_Layer_Name_MEdit->text();
    }

  private slots:
    void init() {
        // The fake outlives the tests, so answers not used, boxes and beeps of the test before
        // must be cleared first.
        fake->Reset();
        dir = std::make_unique<test::TTemp_Dir>();
        lap7 = Path_To_QString(*dir / "LAP7.SEQ");
        ghostgen::Write_File(lap7.toStdString(), ghostgen::Build_Ghost(ghostgen::Lap7_Ghost()));
        config = std::make_unique<test::TTemp_Dir>();
        // Must come before New_Window: setPath has no effect on QSettings objects that exist
        // already. With a new folder for each test the window finds no last folder and no recent
        // ghosts, which start_state relies on.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Path_To_QString(config->Path()));
        New_Window();
    }
    // The window goes first, while the folders it reads from and writes to are still there.
    void cleanup() {
        w.reset();
        dir.reset();
        config.reset();
    }

    void start_state() {
        Expect_No_Ghost_Shown();
        QCOMPARE(w->windowTitle(), QStringLiteral("Trailscope - Velmora (Quintrel) V3.1"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Trailscope V3.1"));
        QVERIFY2(QGuiApplication::applicationDisplayName() == QGuiApplication::applicationName(),
                 "a display name of its own would be appended to the caption");
        QCOMPARE(w->width(), 600);
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w->SEQ_Source_File_Edit->text().isEmpty());
        QVERIFY(!w->Full_Time_CheckBox->isChecked());
        QVERIFY(!w->Full_Time);
        QVERIFY(w->Last_Directory.Empty());
        QVERIFY(w->Autocad_Scr_RadioBtn->isChecked());
        QVERIFY(w->One_Ghost_RadioBtn->isChecked());
        QVERIFY(!w->Without_Section_CheckBox->isChecked());
        QVERIFY(!w->Without_Section_CheckBox->isEnabled());
        QVERIFY(w->Base_Layer_Name_MEdit->text().isEmpty());
        // The tags number the two export types: 0 for one object, 1 for sections.
        QCOMPARE(Tag_Of(w->One_Ghost_RadioBtn), 0);
        QCOMPARE(Tag_Of(w->Section_RadioBtn), 1);
        QVERIFY(!Shown(w->Copy_Edit));
        // The field's name goes into the failure message, as the line alone would not tell which
        // one of the loop failed.
        for (QLineEdit* field : Value_Fields()) {
            QVERIFY2(field->font().bold() && field->isReadOnly(), qPrintable(field->objectName()));
        }
        QVERIFY(!w->SEQ_Source_File_Edit->font().bold());
        QVERIFY(!w->Base_Layer_Name_MEdit->isReadOnly());
        // centred on the screen
        const QPoint centre = w->screen()->availableGeometry().center();
        // One pixel of tolerance, because halving an odd width or height rounds. The frame is
        // counted in, so it is the whole window that is centred.
        QVERIFY(qAbs(w->frameGeometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(w->frameGeometry().center().y() - centre.y()) <= 1);
    }

    // Positions count from the parent's corner, not the window's: T2_edit at 10 lies in GroupBox4,
    // which itself starts at 200 in its box. The panels stand 5 apart: 55 + 80 + 5 = 140 and 140 +
    // 235 + 5 = 380, so a change of one height moves those below.
    void controls_stand_where_described_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        // The caption can be left out for a line edit, which has none to compare. The texts are
        // made QStrings here, as the columns' type asks for.
        const auto row = [](const char* name, int l, int t, int w, int h, const char* caption = "") {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h)
                                << QString::fromLatin1(caption);
        };
        row("SEQ_Source_File_Panel", 5, 5, 590, 45, "Source SEQ and GHT File");
        row("Pilote_Car_GroupBox", 5, 55, 590, 80, "Pilot and Car informations");
        row("Time_GroupBox", 5, 140, 590, 235, "Ghost Time");
        row("Exportation_GroupBox", 5, 380, 485, 185, "Ghost Exportation");
        row("Show_Export_BitBtn", 495, 385, 100, 25, "Show Export >>");
        row("SEQ_Source_File_Edit", 10, 15, 485, 21);
        row("SEQ_Source_File_Open", 505, 16, 75, 20, "Browse ...");
        row("Pilot_Name_Edit", 105, 20, 120, 21);
        row("Car_Parameters_Edit", 105, 48, 475, 21);
        row("Used_Car_Edit", 460, 20, 120, 21);
        row("Total_Race_Time_Edit", 105, 45, 135, 21);
        row("GroupBox3", 5, 75, 190, 155, "Lap 1");
        row("GroupBox4", 200, 75, 190, 155, "Lap 2");
        row("GroupBox5", 395, 75, 190, 155, "Lap 3");
        row("Copy_Clipboard_Btn", 345, 50, 135, 20, "Send Clipboard");
        row("Total_Ghost_Time_Edit", 105, 20, 135, 21);
        row("Time_Before_Race_Edit", 345, 20, 135, 21);
        row("Copy_Edit", 490, 20, 90, 21);
        row("Full_Time_CheckBox", 490, 50, 90, 17, "Full Time");
        row("Track_View_Btn", 250, 50, 90, 20, "Track view");
        row("T2_edit", 10, 25, 170, 21);
        row("T3S4_Edit", 45, 125, 135, 21);
        row("T1S1_Edit", 45, 50, 135, 21);
        row("Exportation_File_Format_GroupBox", 10, 15, 465, 50, "Exportation File Format");
        row("Export_Type_GroupBox", 10, 70, 465, 75, "Exportation Type");
        row("Export_Ghost_BitBtn", 10, 150, 465, 25, "Export ghost");
        row("Autocad_Scr_RadioBtn", 10, 20, 145, 17, "Autocad .Scr file format");
        row("Max_Ms_RadioBtn", 150, 20, 145, 17, "3DSMax .Ms file format");
        row("One_Ghost_RadioBtn", 10, 20, 127, 17, "Export in one object");
        row("Section_RadioBtn", 150, 20, 113, 17, "Export by section");
        row("Without_Section_CheckBox", 290, 20, 167, 17, "Do not include inter-sections");
        row("Base_Layer_Name_MEdit", 140, 45, 181, 21);
    }
    void controls_stand_where_described() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        // Looked up by object name at any depth, so a control that is renamed fails here instead
        // of being skipped.
        auto* control = w->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        // A group box has a title and a button has a text, so the two are asked in different ways.
        // Line edits take neither branch and are checked for their place alone.
        if (auto* box = qobject_cast<QGroupBox*>(control))
            QCOMPARE(box->title(), caption);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(Caption(button), caption);
    }

    void labels_fit_their_text() {
        QList<QLabel*> labels;
        for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"})
            labels << w->findChild<QLabel*>(QLatin1String(name));
        for (QLabel* label : labels) {
            // The width of the text is measured in the label's own font, so the check follows the
            // font of the machine it runs on.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->objectName()));
            // no label runs into the field to its right
            for (QWidget* sibling :
                 label->parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
                if (sibling->isVisibleTo(w.get()) || sibling == w->Total_Ghost_Time_Edit)
                    QVERIFY2(!label->geometry().intersects(sibling->geometry()),
                             qPrintable(label->objectName() + QLatin1String(" / ") + sibling->objectName()));
        }
    }

    // Added beside the original controls: it must cover none of them and show its caption whole.
    void track_button_stands_clear_of_the_others() {
        // The button lies in the time panel, which is hidden until a ghost is open.
        Open(lap7);
        QPushButton* button = w->Track_View_Btn;
        QVERIFY(Shown(button));
        // 8 pixels are kept for the button's edges: at its width of 90 the caption may take up to
        // 82.
        QVERIFY(button->fontMetrics().horizontalAdvance(Caption(button)) + 8 <= button->width());
        // Hidden neighbours, such as Copy_Edit, are passed over. The nearest one beside it is
        // Copy_Clipboard_Btn: the button ends at 250 + 90 = 340 and that one begins at 345.
        for (QWidget* sibling : w->Time_GroupBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (sibling != button && sibling->isVisibleTo(w.get()))
                QVERIFY2(!button->geometry().intersects(sibling->geometry()),
                         qPrintable(sibling->objectName()));
    }

    void keyboard_order_within_panels() {
        // findChildren gives the direct children in the order in which they were added. Labels are
        // dropped, as they take no focus. Group boxes are kept in spite of that, because the place
        // of their contents in the order depends on them.
        const auto order = [](QWidget* parent) {
            QStringList names;
            for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->focusPolicy() != Qt::NoFocus || qobject_cast<QGroupBox*>(child))
                    names << child->objectName();
            return names.join(QLatin1Char(' '));
        };
        QCOMPARE(
            order(w->Time_GroupBox),
            QStringLiteral(
                "Total_Race_Time_Edit GroupBox3 GroupBox4 GroupBox5 Copy_Clipboard_Btn "
                "Total_Ghost_Time_Edit Time_Before_Race_Edit Copy_Edit Full_Time_CheckBox Track_View_Btn"));
        QCOMPARE(order(w->Pilote_Car_GroupBox),
                 QStringLiteral("Pilot_Name_Edit Car_Parameters_Edit Used_Car_Edit"));
        QCOMPARE(order(w->Export_Type_GroupBox),
                 QStringLiteral(
                     "One_Ghost_RadioBtn Section_RadioBtn Without_Section_CheckBox Base_Layer_Name_MEdit"));
        // Qt's focus chain follows creation order; check that Tab really walks it.
        QWidget* next = w->Total_Race_Time_Edit->nextInFocusChain();
        // The chain also holds widgets that take no focus, such as GroupBox3 itself, so these are
        // stepped over. After the race time the next to take it must be the first field inside
        // that box.
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, w->T1_Edit);
    }

    void export_toggle_twice_returns_to_collapsed() {
        // The toggle is shown with a ghost only, so one is opened first.
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QVERIFY(Shown(w->Exportation_GroupBox));
        QCOMPARE(Caption(w->Show_Export_BitBtn), QStringLiteral("<< Hide Export"));
        // Tag 1 stands for the open state. It changes together with the caption and the height,
        // and the second click must bring all three back.
        QCOMPARE(Tag_Of(w->Show_Export_BitBtn), 1);
        QCOMPARE(Client_Height(), TSEQ_Reader::Expanded_Height);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QVERIFY(!Shown(w->Exportation_GroupBox));
        QCOMPARE(Caption(w->Show_Export_BitBtn), QStringLiteral("Show Export >>"));
        QCOMPARE(Tag_Of(w->Show_Export_BitBtn), 0);
        QCOMPARE(Client_Height(), TSEQ_Reader::Collapsed_Height);
    }

    void successful_open_while_expanded_collapses() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        Open(lap7);
        // One beep for each ghost opened, and two were.
        QCOMPARE(fake->Beeps, 2);
        QVERIFY(fake->Errors.isEmpty());
        QVERIFY(Shown(w->Pilote_Car_GroupBox) && Shown(w->Time_GroupBox) && Shown(w->Show_Export_BitBtn));
        QVERIFY(!Shown(w->Exportation_GroupBox));
        QCOMPARE(Client_Height(), TSEQ_Reader::Collapsed_Height);
        QCOMPARE(w->Pilot_Name_Edit->text(), QStringLiteral("Ann"));
        QCOMPARE(w->Used_Car_Edit->text(), QStringLiteral("Velox"));
        QCOMPARE(w->Time_Before_Race_Edit->text(), QStringLiteral("00' 01\" 50"));
        // A sector without a time leaves its field blank.
        QCOMPARE(w->T1S4_Edit->text(), QString());
        // The proposed name is the file's name without its extension, an underscore and the pilot:
        // LAP7 and Ann give LAP7_Ann.
        QCOMPARE(w->Base_Layer_Name_MEdit->text(), QStringLiteral("LAP7_Ann"));
        QCOMPARE(w->SEQ_Source_File_Edit->text(), lap7);
        // A single click opens the export part again, so the second ghost reset the toggle along
        // with the panel. Had its state stayed at open, this click would have closed it.
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QCOMPARE(Client_Height(), TSEQ_Reader::Expanded_Height);
    }

    // Code 1 is for a name that leads to no file, 10 for its extension and 3 for a read that ends
    // early. Neither LAP7 nor LAP7.txt exists in the folder, yet both give 10 and not 1: the
    // extension is judged before the file is looked for. The folder has a fitting extension, so it
    // gets as far as code 1.
    void failed_open_shows_its_code_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("missing file") << QStringLiteral("absent.SEQ") << 1;
        QTest::newRow("folder") << QStringLiteral("folder.ght") << 1;
        QTest::newRow("no extension") << QStringLiteral("LAP7") << 10;
        QTest::newRow("ends in a dot") << QStringLiteral("LAP7.") << 10;
        QTest::newRow("other extension") << QStringLiteral("LAP7.txt") << 10;
        QTest::newRow("a further extension") << QStringLiteral("LAP7.SEQ.bak") << 10;
        QTest::newRow("short read") << QStringLiteral("sysfs.SEQ") << 3;
    }
    void failed_open_shows_its_code() {
        QFETCH(QString, name);
        QFETCH(int, code);
        // Made for each row, though one row needs the folder and another the backup. The backup
        // does exist, so its refusal comes from the last extension alone.
        fs::create_directory(*dir / "folder.ght");
        fs::copy_file(lap7.toStdString(), *dir / "LAP7.SEQ.bak");
        // A sysfs attribute claims 4096 bytes and gives a few: a short block before the end.
        const fs::path sysfs = "/sys/devices/system/cpu/online";
        if (code == 3) {
            // Without an attribute that claims more than 64 bytes the short read cannot be
            // produced, so the row is skipped and not failed.
            if (!fs::exists(sysfs) || fs::file_size(sysfs) <= 64)
                QSKIP("no sysfs attribute to read short");
            // The link gives the attribute a name with a ghost's extension, without which the
            // window would refuse it with code 10 before reading it.
            fs::create_symlink(sysfs, *dir / "sysfs.SEQ");
        }
        // A good ghost is shown and the export part opened first, so that the failure has
        // something to hide and to close.
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        // Drops the beep of the good ghost, so the counts below are those of the failure alone.
        fake->Reset();
        const QString path = Path_To_QString(*dir / name.toStdString());
        Open(path);
        QCOMPARE(fake->Beeps, 1);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Title, QStringLiteral("Error"));
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("Erreur lecture du fichier. Code : %1").arg(code));
        const QString reason = code == 1   ? QStringLiteral("no such file")
                               : code == 3 ? QStringLiteral("could not be read whole")
                                           : QStringLiteral("not a .seq or .ght file");
        QCOMPARE(fake->Errors[0].Informative, path + QStringLiteral(": ") + reason);
        // One beep had been counted when the box came up: the beep precedes it, and is not held
        // back until the user closes the box.
        QCOMPARE(fake->Errors[0].Beeps_Before, 1);
        Expect_No_Ghost_Shown();
        // The refused name stays in the path field, but the data of the ghost before is gone.
        QCOMPARE(w->SEQ_Source_File_Edit->text(), path);
        QVERIFY(w->Ghost_Data.empty());
        // The folder of a name that failed is remembered too, so the next dialog starts there.
        QCOMPARE(w->Last_Directory.Shown, Path_To_QString(dir->Path()) + QLatin1Char('/'));
    }

    // These two are refused by the system or by the kind of file, not by the codes above: they
    // carry the system's reason or the file's kind in their text.
    void io_error_while_loading_is_reported_and_hides_the_ghost_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a link loop") << QStringLiteral("loop.SEQ")
                                     << QStringLiteral("Too many levels of symbolic links");
        QTest::newRow("a FIFO, which must not block")
            << QStringLiteral("pipe.SEQ") << QStringLiteral("not a regular file (a FIFO)");
    }
    void io_error_while_loading_is_reported_and_hides_the_ghost() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        Open(lap7);
        fs::create_symlink("loop.SEQ", *dir / "loop.SEQ"); // the system cannot open it, even for root
        // Opening a FIFO to read normally waits until something writes to it, and nothing ever
        // does here. If the window opened it that way, the test would hang at the click.
        QVERIFY(::mkfifo((*dir / "pipe.SEQ").c_str(), 0600) == 0);
        fake->Reset();
        const QString path = Path_To_QString(*dir / name.toStdString());
        Open(path);
        // No beep here, and the box has the program's name as its title, unlike the failures with
        // a code, which beep once and are titled "Error".
        QCOMPARE(fake->Beeps, 0);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Title, QStringLiteral("Trailscope V3.1"));
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("Cannot open file \"%1\": %2").arg(path, reason));
        Expect_No_Ghost_Shown();
        QVERIFY(w->Ghost_Data.empty());
        // the program goes on
        Open(lap7);
        // A good ghost opened after the failure shows its panels again.
        QVERIFY(Shown(w->Time_GroupBox));
    }

    void cancel_hides_the_ghost_without_a_beep() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        fake->Reset();
        Cancel();
        QCOMPARE(fake->Beeps, 0);
        QVERIFY(fake->Errors.isEmpty());
        Expect_No_Ghost_Shown();
        // Cancelling empties the path field, where a failed open leaves the name in it.
        QVERIFY(w->SEQ_Source_File_Edit->text().isEmpty());
        // The data stays loaded though its panels are hidden. A failed open, in contrast, empties
        // it.
        QVERIFY(!w->Ghost_Data.empty());
        Open(lap7);
        QVERIFY(Shown(w->Time_GroupBox));
    }

    void dialog_opens_in_the_last_folder() {
        fs::create_directory(*dir / "other");
        // Four dialogs follow. The first two start at home, as a cancel teaches the window no
        // folder. The second is answered with an absent file in "other", so the third starts
        // there, and its cancel does not undo that: the fourth starts there as well.
        Cancel();
        Open(Path_To_QString(*dir / "other" / "absent.GHT"));
        Cancel();
        Open(lap7);
        const QString home = QDir::homePath() + QLatin1Char('/');
        const QString other = Path_To_QString(*dir / "other") + QLatin1Char('/');
        QCOMPARE(fake->Dialog_Folders, (QStringList{home, home, other, other}));
        // The last name ended in SEQ, so the kind follows it, whatever the absent GHT before it
        // was.
        QVERIFY(w->Is_GHT_File == TGhost_Kind::Seq);
        QCOMPARE(fake->Dialog_Filters.first(),
                 QStringLiteral("Ghost Files (*.SEQ *.GHT)|SEQ Files (*.SEQ)|GHT Files (*.GHT)"));
    }

    void extension_decides_the_kind() {
        auto plan = ghostgen::Lap7_Ghost();
        // The plan's layout has to match the extension, because the window reads the file by the
        // kind that its name gives.
        plan.Ght = true;
        // Tests two rules at once. The extension's letter case does not matter, and only the last
        // dot starts it: the proposed name keeps "race.final" whole.
        const QString ght = Path_To_QString(*dir / "race.final.gHt");
        ghostgen::Write_File(ght.toStdString(), ghostgen::Build_Ghost(plan));
        Open(ght);
        QVERIFY(w->Is_GHT_File == TGhost_Kind::Ght);
        QCOMPARE(w->Base_Layer_Name_MEdit->text(), QStringLiteral("race.final_Ann"));
        QCOMPARE(w->Time_Before_Race_Edit->text(), QStringLiteral("00' 01\" 50"));
        Open(Path_To_QString(*dir / "x.txt"));
        QVERIFY2(w->Is_GHT_File == TGhost_Kind::Ght, "a refused extension leaves the kind as it was");
    }

    // The box for leaving out the inter-sections belongs to the export by section. It can be
    // ticked in that mode only, and leaving the mode clears it.
    void export_type_rules() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QTest::mouseClick(w->Section_RadioBtn, Qt::LeftButton);
        QVERIFY(w->Without_Section_CheckBox->isEnabled());
        QVERIFY(!w->Without_Section_CheckBox->isChecked());
        QTest::mouseClick(w->Without_Section_CheckBox, Qt::LeftButton);
        QVERIFY(w->Without_Section_CheckBox->isChecked());
        QTest::mouseClick(w->Section_RadioBtn, Qt::LeftButton); // already selected: nothing changes
        QVERIFY(w->Without_Section_CheckBox->isChecked());
        // Going back to one object both unticks and disables the box. Choosing sections again
        // enables it but does not bring the tick back.
        QTest::mouseClick(w->One_Ghost_RadioBtn, Qt::LeftButton);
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
        const QStringList first = Texts();
        QTest::mouseClick(w->Full_Time_CheckBox, Qt::LeftButton);
        QVERIFY(w->Full_Time);
        // With full time on, the field keeps the short form and adds a number in brackets. A blank
        // sector stays blank and the pilot's name is as before.
        QCOMPARE(w->Total_Race_Time_Edit->text(), QStringLiteral("02' 49\" 19   (11088267)"));
        QCOMPARE(w->T1S4_Edit->text(), QString());
        QCOMPARE(w->Pilot_Name_Edit->text(), QStringLiteral("Ann"));
        // The toggle fills in the ghost's values again, and the layer name with them, so a name
        // typed before it is lost. That is why the whole list of texts can equal the first one.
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
        // The click at the end of each pass switches full time: the first pass copies the short
        // report, the second the full one.
        for (const char* expected : {"Demo_Loop~report.txt", "Demo_Loop~report-full.txt"}) {
            QTest::mouseClick(w->Copy_Clipboard_Btn, Qt::LeftButton);
            const std::string report = test::Read_Whole(test::Data_Dir() / expected);
            QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), report);
            // The hidden Copy_Edit gets the same text as the clipboard, and must stay hidden.
            QCOMPARE(w->Copy_Edit->text().toStdString(), report);
            QVERIFY(!Shown(w->Copy_Edit));
            QTest::mouseClick(w->Full_Time_CheckBox, Qt::LeftButton);
        }
    }

    // Two formats in three modes each. The mode does not show in the file's name, so three rows
    // share one name and differ in the contents expected. Leaving out the inter-sections goes with
    // sections alone, so there is no such row for one object.
    void export_writes_both_formats_in_both_modes_beside_the_ghost_data() {
        QTest::addColumn<bool>("max");
        QTest::addColumn<bool>("by_section");
        QTest::addColumn<bool>("without_inter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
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
        // The type is chosen before the checkbox is clicked, because the box is disabled until
        // sections are selected and a click on it would do nothing.
        QTest::mouseClick(by_section ? w->Section_RadioBtn : w->One_Ghost_RadioBtn, Qt::LeftButton);
        if (without_inter)
            QTest::mouseClick(w->Without_Section_CheckBox, Qt::LeftButton);
        // The script must land in the ghost's folder without the program changing its current
        // folder to get there.
        const QString cwd = QDir::currentPath();
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QVERIFY(fake->Errors.isEmpty());
        QCOMPARE(QDir::currentPath(), cwd);
        // Compared whole with the reference file, so a change in a single byte of the output shows
        // here.
        QCOMPARE(test::Read_Whole(*dir / file.toStdString()),
                 test::Read_Whole(test::Data_Dir() / expected.toStdString()));
    }

    void export_follows_the_edited_name() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        // The typed name may hold a folder, which counts from the ghost's own. It has to exist:
        // the next test shows that a missing one is an error.
        fs::create_directory(*dir / "sub");
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("sub/LAP7"));
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QVERIFY(fs::exists(*dir / "sub" / "LAP7_Ght.Scr"));
        // An empty name is no error: the file then is the ending alone, "_Ght.Scr".
        w->Base_Layer_Name_MEdit->clear();
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QVERIFY(fs::exists(*dir / "_Ght.Scr"));
        QVERIFY(fake->Errors.isEmpty());
    }

    void failed_save_is_reported_and_leaves_what_was_there() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        // The folder "missing" is not made for the export, so the save fails and the box names the
        // file it was for.
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("missing/LAP7"));
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Title, QStringLiteral("Trailscope V3.1"));
        QVERIFY2(fake->Errors[0].Text.contains(QStringLiteral("missing/LAP7_Ght.Scr")),
                 qPrintable(fake->Errors[0].Text));

        // A folder where the script would go: it stays, and nothing is left beside it.
        fs::create_directories(*dir / "LAP7_Ann_Ght.Scr" / "kept");
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("LAP7_Ann"));
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 2);
        QVERIFY(fs::exists(*dir / "LAP7_Ann_Ght.Scr" / "kept"));
        // Two entries: the ghost and the folder in the script's place. A temporary file left
        // behind by the failed save would make it three. The iterator does not go into subfolders,
        // so "kept" is not counted, and the settings have a folder of their own.
        QCOMPARE(std::distance(fs::directory_iterator(dir->Path()), fs::directory_iterator()), 2);
        QVERIFY(Shown(w->Exportation_GroupBox)); // the window stays as it was
    }

    // The limit holds for typing, not for the name that the window proposes. The file's name has
    // 36 characters without its extension, and "_Ann" makes it 40. Backspace leaves 39, and as
    // that is still above 30, a further letter is refused.
    void typed_name_is_limited_to_30_characters() {
        auto plan = ghostgen::Lap7_Ghost();
        const QString long_name = Path_To_QString(*dir / "a_file_name_of_forty_characters_long.SEQ");
        ghostgen::Write_File(long_name.toStdString(), ghostgen::Build_Ghost(plan));
        Open(long_name);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QCOMPARE(w->Base_Layer_Name_MEdit->text(),
                 QStringLiteral("a_file_name_of_forty_characters_long_Ann"));
        w->Base_Layer_Name_MEdit->setFocus();
        // Moves the cursor to the end without selecting, so that Backspace takes one character and
        // not a selection.
        w->Base_Layer_Name_MEdit->end(false);
        QTest::keyClick(w->Base_Layer_Name_MEdit, Qt::Key_Backspace);
        QCOMPARE(w->Base_Layer_Name_MEdit->text().size(), 39);
        QTest::keyClicks(w->Base_Layer_Name_MEdit, QStringLiteral("x"));
        QCOMPARE(w->Base_Layer_Name_MEdit->text().size(), 39);
        w->Base_Layer_Name_MEdit->clear();
        // 35 letters typed into the empty field: the first 30 stay and the last 5 are dropped.
        QTest::keyClicks(w->Base_Layer_Name_MEdit, QString(35, QLatin1Char('n')));
        QCOMPARE(w->Base_Layer_Name_MEdit->text(), QString(30, QLatin1Char('n')));
    }

    void command_line_data() {
        using TAction = TWindow_Arguments::TAction;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<TAction>("action");
        QTest::addColumn<QString>("ghost");   // relative to the test's folder
        QTest::addColumn<QString>("message"); // contained in it
        // The arguments are one string cut at the blanks, so no argument in these rows can hold a
        // blank itself. An empty string gives no arguments at all, as empty parts are skipped.
        const auto row = [](const char* name, const char* arguments, TAction action, const char* ghost = "",
                            const char* message = "") {
            QTest::newRow(name) << QString::fromLatin1(arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                << action << QString::fromLatin1(ghost) << QString::fromLatin1(message);
        };
        row("nothing", "", TAction::Run);
        row("a relative name", "./LAP7.SEQ", TAction::Run, "LAP7.SEQ");
        // After "--" a name may begin with a dash. In front of it, "-x.SEQ" would be taken for an
        // option.
        row("a name that looks like an option, after --", "-- -x.SEQ", TAction::Run, "-x.SEQ");
        // The unknown option comes first here, and still help is what is asked for.
        row("help wins over a mistake", "--bogus --help", TAction::Help);
        row("version", "-v", TAction::Version);
        row("an unknown option", "--open a.SEQ", TAction::Usage_Error, "", "unknown option '--open'");
        row("two ghosts", "a.SEQ b.SEQ", TAction::Usage_Error, "", "one ghost at a time");
    }
    void command_line() {
        using TAction = TWindow_Arguments::TAction;
        QFETCH(QStringList, arguments);
        QFETCH(TAction, action);
        QFETCH(QString, ghost);
        QFETCH(QString, message);
        const QString folder = Path_To_QString(dir->Path());
        // The first entry is the program's name, as in argv, and must not be taken for a ghost.
        std::vector<std::string> given{"trailscope"};
        for (const QString& argument : arguments)
            given.push_back(argument.toStdString());
        // The folder for relative names is passed in, so the test need not change the current
        // folder of the process.
        const TWindow_Arguments parsed = Parse_Window_Arguments(given, dir->Path().string());
        QCOMPARE(parsed.Action, action);
        // "./LAP7.SEQ" becomes the folder, a slash and LAP7.SEQ, with the "./" gone. Rows without
        // a ghost expect an empty name.
        QCOMPARE(parsed.Ghost.Shown, ghost.isEmpty() ? QString() : folder + QLatin1Char('/') + ghost);
        // Each text contains the empty one, so rows without a message check nothing here.
        QVERIFY2(parsed.Message.contains(message), qPrintable(parsed.Message));
        // Of the names in the table, LAP7.SEQ is the one that exists in the folder, so that row
        // alone goes on to open it.
        if (action != TAction::Run || ghost != QLatin1String("LAP7.SEQ"))
            return;
        // as main() hands it over: opened once the event loop runs, like a confirmed name
        w->Open_Ghost_Later(parsed.Ghost);
        // The opening is put off until the event loop runs, so it is waited for and not checked at
        // once.
        QTRY_VERIFY(Shown(w->Time_GroupBox));
        QCOMPARE(w->SEQ_Source_File_Edit->text(), lap7);
        QCOMPARE(fake->Beeps, 1);
    }

    // A name given as bytes that are not UTF-8 still opens the file: Qt alone would show and
    // then look for U+FFFD.
    void a_name_that_is_not_utf8_opens() {
        // In UTF-8 the byte E9 opens a sequence of three bytes and a dot cannot continue it, so
        // the name is not valid text. The dot also ends the hex escape in the literal.
        const std::string bytes = (dir->Path() / "lat\xE9.SEQ").string();
        fs::copy_file(lap7.toStdString(), bytes);
        const TFile_Name name = TFile_Name::From_Bytes(bytes);
        // The text shown has a replacement character and no longer leads to the file. It can open
        // only if the window goes by the bytes of the name and not by what it shows.
        QVERIFY(name.Shown.contains(QChar(0xFFFD)));
        w->Open_Ghost_Later(name);
        QTRY_VERIFY(Shown(w->Time_GroupBox));
        QVERIFY(fake->Errors.isEmpty());
    }

    // The notes and the backup are not made on disk: they are refused by their names alone. The
    // two ghosts of the sixth row do exist and are refused for being two.
    void dropped_ghost_opens_and_other_files_are_refused_data() {
        QTest::addColumn<QStringList>("files"); // in the test's folder, unless a URL
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opens");
        const auto row = [](const char* name, const char* files, const char* target, bool opens) {
            QTest::newRow(name) << QString::fromLatin1(files).split(QLatin1Char(' '))
                                << QString::fromLatin1(target) << opens;
        };
        row("a ghost", "LAP7.SEQ", "SEQ_Reader", true);
        row("a ghost on the name field", "LAP7.SEQ", "Base_Layer_Name_MEdit", true);
        row("a GHT in mixed case", "race.gHt", "Pilot_Name_Edit", true);
        row("a text file", "notes.txt", "SEQ_Reader", false);
        row("a ghost's backup", "LAP7.SEQ.bak", "SEQ_Reader", false);
        row("two ghosts", "LAP7.SEQ race.gHt", "SEQ_Reader", false);
        row("not a local file", "https://example.org/LAP7.SEQ", "SEQ_Reader", false);
    }
    void dropped_ghost_opens_and_other_files_are_refused() {
        QFETCH(QStringList, files);
        QFETCH(QString, target);
        QFETCH(bool, opens);
        QList<QUrl> urls;
        // A colon marks an entry that is a URL already. The others are names in the test's folder
        // and become file URLs.
        for (const QString& file : files)
            urls << (file.contains(QLatin1Char(':'))
                         ? QUrl(file)
                         : QUrl::fromLocalFile(Path_To_QString(*dir / file.toStdString())));
        Ghost_Copy("race.gHt");
        Open(lap7); // the panels show, so that a drop on a field of theirs can be tried
        Cancel();
        fake->Reset();
        // findChild searches below the window and never returns the window itself, so its own name
        // is handled apart.
        QWidget* on = target == w->objectName() ? w.get() : w->findChild<QWidget*>(target);
        QVERIFY(on);
        // A mark to find again: a refused drop must leave the field as it was, neither replaced
        // nor with the file's name dropped into it as text.
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("kept"));
        QMimeData mime;
        mime.setUrls(urls);
        // The enter event comes first, as in a real drag, and must already tell whether the drop
        // will be taken. Both events point to the same mime data, which lives until the end of the
        // test.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &enter);
        QCOMPARE(enter.isAccepted(), opens);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(on, &drop);
        QCOMPARE(drop.isAccepted(), opens);
        if (opens) {
            QTRY_VERIFY(Shown(w->Time_GroupBox));
            // Compared as URLs, the form in which the file was dropped.
            QCOMPARE(QUrl::fromLocalFile(w->SEQ_Source_File_Edit->text()), urls[0]);
            QCOMPARE(fake->Beeps, 1);
        } else {
            // An opening that was put off would come with the next events. 20 ms of event loop let
            // it show itself before the checks that nothing happened.
            QTest::qWait(20);
            QVERIFY(w->SEQ_Source_File_Edit->text().isEmpty());
            QCOMPARE(fake->Beeps, 0);
            QCOMPARE(w->Base_Layer_Name_MEdit->text(), QStringLiteral("kept"));
        }
    }

    void dialog_starts_in_the_folder_of_the_last_run() {
        const QString ghosts = Path_To_QString(*dir / "ghosts") + QLatin1Char('/');
        Open(Ghost_Copy("ghosts/A.SEQ"));
        // The new window has nothing but the settings of the old one to know the folder from.
        New_Window();
        Cancel();
        QCOMPARE(fake->Dialog_Folders.last(), ghosts);
        QCOMPARE(w->Last_Directory.Shown, ghosts);
        // within a run the last confirmed name leads, even one that failed
        Open(Path_To_QString(*dir / "absent.SEQ"));
        // Within one run the dialog follows the name confirmed last, though that file does not
        // exist.
        Cancel();
        QCOMPARE(fake->Dialog_Folders.last(), Path_To_QString(dir->Path()) + QLatin1Char('/'));
        // a folder that has gone since gives home again
        fs::remove_all((*dir / "ghosts"));
        Open(Path_To_QString(*dir / "ghosts" / "A.SEQ"));
        // The folder kept in the settings is "ghosts" again, from a name that could not be opened,
        // and it is gone from the disk. The new run must notice this and start at home.
        New_Window();
        Cancel();
        QCOMPARE(fake->Dialog_Folders.last(), QDir::homePath() + QLatin1Char('/'));
    }

    void recent_ghosts_newest_first_and_missing_ones_dropped() {
        QStringList opened;
        // emplaceBack returns the new entry, so each path is stored and opened in one step: G1 is
        // opened[0] and G9 is opened[8].
        for (int i = 1; i <= 9; ++i)
            Open(opened.emplaceBack(Ghost_Copy("G" + std::to_string(i) + ".SEQ")));
        Open(opened[4]);                            // again: to the top, not twice
        Open(Path_To_QString(*dir / "absent.SEQ")); // never opened: not listed
        // The list holds 8. After nine ghosts it is G9 down to G2, with G1 fallen out. Opening G5
        // again moves it to the top, which gives G5, G9, G8, G7, G6, G4, G3, G2, and the absent
        // file is not added.
        const QStringList expected{opened[4], opened[8], opened[7], opened[6],
                                   opened[5], opened[3], opened[2], opened[1]};
        QCOMPARE(w->Recent_Ghosts.Shown(), expected);
        // The list is read back from the settings in the same order.
        New_Window();
        QCOMPARE(w->Recent_Ghosts.Shown(), expected);

        // from the keyboard: the path field's drop-down, its first entry active
        fs::remove(opened[4].toStdString());
        Activate();
        w->SEQ_Source_File_Edit->setFocus();
        // Clears the folders recorded by the dialogs above, so that the check below can show that
        // the menu opens a ghost without a dialog.
        fake->Reset();
        QTest::keyClick(w->SEQ_Source_File_Edit, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(w->Recent_Menu->isVisible());
        QCOMPARE(w->Recent_Menu->actions().size(), 8);
        QTest::keyClick(w->Recent_Menu, Qt::Key_Return);
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("Erreur lecture du fichier. Code : 1"));
        // G5 was deleted from the disk, so choosing it shows the box with code 1 and takes it off
        // the list. The others move up by one.
        QCOMPARE(w->Recent_Ghosts.Shown(), expected.mid(1));
        QVERIFY(fake->Dialog_Folders.isEmpty());

        w->Show_Recent_Menu();
        QTRY_VERIFY(w->Recent_Menu->isVisible());
        w->Recent_Menu->actions()[2]->trigger();
        // The list now begins G9, G8, G7. Action 2 is therefore G7, which is expected[3] in the
        // list from before the removal.
        QCOMPARE(w->SEQ_Source_File_Edit->text(), expected[3]);
        QVERIFY(Shown(w->Time_GroupBox));
        QCOMPARE(w->Recent_Ghosts.Shown().first(), expected[3]);
        // Triggering an action from code does not close its menu as a click would, so it is closed
        // by hand.
        w->Recent_Menu->hide();
    }

    void status_says_what_happened() {
        Open(lap7);
        QTest::mouseClick(w->Copy_Clipboard_Btn, Qt::LeftButton);
        // The note names the last action that succeeded and is cleared by the next one, so an
        // empty line after a click is part of the rule.
        QCOMPARE(w->Status_Line->Text(), QStringLiteral("Timing report copied"));
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton); // the next action ends it
        QVERIFY(w->Status_Line->Text().isEmpty());
        const QString file = Path_To_QString(*dir / "LAP7_Ann_Ght.Scr");
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(w->Status_Line->Text(), QStringLiteral("Exported: ") + file);
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        // The second export finds the file of the first and says so, as the user may not have
        // meant to replace it.
        QCOMPARE(w->Status_Line->Text(), QStringLiteral("Exported, replaced: ") + file);
        // a failed export keeps its box and leaves no word of success
        w->Base_Layer_Name_MEdit->setText(QStringLiteral("missing/LAP7"));
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        // The note of the export before must be gone as well, or it would stand beside the box as
        // if the failed one had worked.
        QVERIFY(w->Status_Line->Text().isEmpty());
    }

    // The note must stand clear of every control shown with it, collapsed and expanded.
    void status_line_stays_in_free_space() {
        Open(lap7);
        for (bool expanded : {false, true}) {
            if (expanded)
                QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
            // Read again in each state, because the note may have another place when the window is
            // expanded.
            const QRect note = w->Status_Line->geometry();
            QVERIFY(QRect(0, 0, w->width(), w->height()).contains(note));
            QVERIFY(note.height() >= w->Status_Line->fontMetrics().height());
            // Direct children are enough: the controls inside a panel lie within the panel's own
            // rectangle.
            for (QWidget* control : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (control != w->Status_Line && control->isVisibleTo(w.get()))
                    QVERIFY2(!note.intersects(control->geometry()), qPrintable(control->objectName()));
        }
    }

    // Each key acts through the control it names: the control's own signal must fire.
    void keys_press_their_controls_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("control");
        // Without a focus given, the key is sent to the path field, so these keys must work while
        // a line edit has the focus.
        const auto row = [](const char* name, QKeyCombination key, const char* control,
                            const char* focus = "") {
            QTest::newRow(name) << key << QString::fromLatin1(focus) << QString::fromLatin1(control);
        };
        row("Alt+B", Qt::ALT | Qt::Key_B, "SEQ_Source_File_Open");
        row("Alt+C", Qt::ALT | Qt::Key_C, "Copy_Clipboard_Btn");
        row("Alt+T", Qt::ALT | Qt::Key_T, "Full_Time_CheckBox");
        row("Alt+X", Qt::ALT | Qt::Key_X, "Show_Export_BitBtn");
        row("Alt+A", Qt::ALT | Qt::Key_A, "Autocad_Scr_RadioBtn");
        row("Alt+M", Qt::ALT | Qt::Key_M, "Max_Ms_RadioBtn");
        row("Alt+O", Qt::ALT | Qt::Key_O, "One_Ghost_RadioBtn");
        row("Alt+S", Qt::ALT | Qt::Key_S, "Section_RadioBtn");
        row("Alt+I", Qt::ALT | Qt::Key_I, "Without_Section_CheckBox");
        row("Alt+E", Qt::ALT | Qt::Key_E, "Export_Ghost_BitBtn");
        row("Alt+V", Qt::ALT | Qt::Key_V, "Track_View_Btn");
        row("Ctrl+O", Qt::CTRL | Qt::Key_O, "SEQ_Source_File_Open");
        row("Ctrl+T", Qt::CTRL | Qt::Key_T, "Track_View_Btn");
        row("Ctrl+C", Qt::CTRL | Qt::Key_C, "Copy_Clipboard_Btn");
        // Here the line edit could take Ctrl+C for itself. With nothing selected it has nothing to
        // copy, and the key must reach the button.
        row("Ctrl+C in a field with nothing selected", Qt::CTRL | Qt::Key_C, "Copy_Clipboard_Btn",
            "Total_Race_Time_Edit");
        row("Ctrl+E", Qt::CTRL | Qt::Key_E, "Export_Ghost_BitBtn", "Base_Layer_Name_MEdit");
        // In these four rows the button pressed is the one that has the focus.
        row("Return on Browse", Qt::Key_Return, "SEQ_Source_File_Open", "SEQ_Source_File_Open");
        row("Return on Send Clipboard", Qt::Key_Return, "Copy_Clipboard_Btn", "Copy_Clipboard_Btn");
        row("Return on the toggle", Qt::Key_Return, "Show_Export_BitBtn", "Show_Export_BitBtn");
        row("Return on Export ghost", Qt::Key_Return, "Export_Ghost_BitBtn", "Export_Ghost_BitBtn");
    }
    void keys_press_their_controls() {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, focus);
        QFETCH(QString, control);
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QTest::mouseClick(w->Max_Ms_RadioBtn, Qt::LeftButton);
        QTest::mouseClick(w->Section_RadioBtn, Qt::LeftButton);
        Activate();
        // findChild reaches the fields inside the panels by their names, so a focus in the table
        // can be a control at any depth.
        QWidget* focused = focus.isEmpty() ? w->SEQ_Source_File_Edit : w->findChild<QWidget*>(focus);
        focused->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        QWidget* target = w->findChild<QWidget*>(control);
        // The spy is connected before the key is sent, and clicked is emitted for a press by key
        // but not for a mere change of state. Exactly one is wanted: a key bound twice would show
        // as two.
        QSignalSpy clicked(qobject_cast<QAbstractButton*>(target), &QAbstractButton::clicked);
        QTest::keyClick(focused, key.key(), key.keyboardModifiers());
        QTRY_COMPARE(clicked.size(), 1);
        // The rows for the file button queue no answer, so the fake cancels that dialog and no box
        // appears.
        QVERIFY(fake->Errors.isEmpty());
    }

    void copy_key_copies_a_selection_else_the_report() {
        Open(lap7);
        Activate();
        // The clipboard is shared by the whole run, so what an earlier test left there must not
        // pass for the result.
        QGuiApplication::clipboard()->clear();
        w->Pilot_Name_Edit->setFocus();
        w->Pilot_Name_Edit->selectAll();
        // With a selection the field copies its own text. The empty status line shows that the
        // report was not copied as well.
        QTest::keyClick(w->Pilot_Name_Edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ann"));
        QVERIFY(w->Status_Line->Text().isEmpty());
        Cancel(); // no ghost shown: nothing to report
        QTest::keyClick(w->SEQ_Source_File_Edit, Qt::Key_C, Qt::ControlModifier);
        // Still the name from before: without a ghost shown, the key leaves the clipboard alone.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ann"));
    }

    void tab_chain_skips_read_only_values() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        Activate();
        w->SEQ_Source_File_Edit->setFocus();
        // Notes the name of the focused widget, then sends it a Tab, until the focus is back at
        // the path field. The test for an empty list lets the first round run, as the walk starts
        // where it ends. The limit of 40 stops a walk that never comes back.
        QStringList chain;
        for (int i = 0; i < 40 && (chain.isEmpty() || QApplication::focusWidget() != w->SEQ_Source_File_Edit);
             ++i) {
            chain << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Of each pair of radio buttons the checked one alone is a stop, as usual for Tab in Qt.
        // The checkbox for the inter-sections is missing because it is disabled while one object
        // is selected.
        QCOMPARE(chain.join(QLatin1Char(' ')),
                 QStringLiteral("SEQ_Source_File_Edit SEQ_Source_File_Open Copy_Clipboard_Btn "
                                "Full_Time_CheckBox Track_View_Btn "
                                "Autocad_Scr_RadioBtn One_Ghost_RadioBtn Base_Layer_Name_MEdit "
                                "Export_Ghost_BitBtn Show_Export_BitBtn"));
        // a click still gives a value field the focus, to select and copy
        QTest::mouseClick(w->T1_Edit, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->T1_Edit);
    }

    // Pictures of the window's states, for people to look at.
    void render_states() {
        // Without the variable the test is skipped, so an ordinary run writes no pictures.
        const QString out = qEnvironmentVariable("TRAILSCOPE_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("set TRAILSCOPE_SCREENSHOTS to a folder to get the pictures");
        QDir().mkpath(out);
        // grab() draws the widget into an image by itself, so nothing that covers it on the screen
        // gets into the picture.
        const auto picture = [&](QWidget* shown, const char* name) {
            QVERIFY(shown->grab().save(out + QLatin1Char('/') + QLatin1String(name)));
        };
        picture(w.get(), "1-no-ghost.png");
        // a copy, so that the exports below land in the test's folder, not in samples/
        const QString demo = Path_To_QString(*dir / "Demo_Loop.SEQ");
        fs::copy_file(fs::path(TRAILSCOPE_SAMPLES) / "Demo_Loop.SEQ", demo.toStdString());
        Open(demo);
        picture(w.get(), "2-ghost-shown.png");
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QTest::mouseClick(w->Section_RadioBtn, Qt::LeftButton);
        picture(w.get(), "3-export-expanded.png");
        QTest::mouseClick(w->Full_Time_CheckBox, Qt::LeftButton);
        picture(w.get(), "4-full-time.png");
        // Exported twice, so that the picture shows the longer note, the one for a file that was
        // replaced.
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        picture(w.get(), "5-exported-expanded.png");
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QTest::mouseClick(w->Export_Ghost_BitBtn, Qt::LeftButton);
        picture(w.get(), "6-exported-collapsed.png");
        QTest::mouseClick(w->Copy_Clipboard_Btn, Qt::LeftButton);
        picture(w.get(), "7-report-copied.png");
        // A second ghost gives the menu of recent ones more than one entry to show.
        Open(lap7);
        w->Show_Recent_Menu();
        QTRY_VERIFY(w->Recent_Menu->isVisible());
        picture(w->Recent_Menu, "8-recent-menu.png");
        w->Recent_Menu->hide();
    }
};

int main(int argc, char** argv) {
    // Qt's standard places are moved to ones meant for tests before anything can ask for them, so
    // a run leaves the user's own files alone.
    QStandardPaths::setTestModeEnabled(true);
    // Declared first, so it is destroyed last: the application and the windows refer to it as long
    // as they live.
    TFake_Interaction interaction;
    fake = &interaction;
    // Must exist before the first widget. The windows are made later, in init, so creating the
    // test object after it is enough.
    TTrailscope_Application app(argc, argv, interaction);
    Main_Window_Test test;
    // The result is the number of failed tests, so the process ends with 0 when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "Main_Window_Test.moc"
