// The main window's form: its controls at their places, the keyboard, the status line.

#include "Status_Line.h"
#include "Window_Fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>

using namespace trailscope;
using namespace trailscope::test;

// Holds the form to exact places, captions, tab stops and keys, so a deliberate change of the
// layout needs its row here changed as well. Slots that need the ghost's controls shown call
// Open() first, since their boxes are hidden without a ghost.
class Window_Form_Test : public TWindow_Fixture {
    Q_OBJECT

  private slots:
    // A fresh window, no ghost given and no folder kept from an earlier run.
    void starts_with_no_ghost_and_no_folder() {
        Expect_No_Ghost_Shown();
        QVERIFY(w->SEQ_Source_File_Edit->text().isEmpty());
        QVERIFY(!Shown(w->Copy_Edit));
        // Holds because init() gives the window an empty settings folder of its own.
        QVERIFY(w->Last_Directory.Empty());
    }

    void caption_names_the_program_and_its_version() {
        QCOMPARE(w->windowTitle(), QStringLiteral("Trailscope - Velmora (Quintrel) V3.1"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Trailscope V3.1"));
        QVERIFY2(QGuiApplication::applicationDisplayName() == QGuiApplication::applicationName(),
                 "a display name of its own would be appended to the caption");
    }

    // Drawn from the SVG by Qt's SVG icon engine: a wrong resource or a missing engine leaves none.
    void icon_is_drawn_small_and_large() {
        // QIcon gives an empty pixmap when it can draw nothing and does not scale plain images up,
        // so asking for exactly 16 and 256 catches both an absent icon and one that is too small.
        for (const int size : {16, 256})
            QCOMPARE(w->windowIcon().pixmap(size).size(), QSize(size, size));
    }

    void window_has_one_size_centred_on_the_screen() {
        QCOMPARE(w->width(), 600);
        // Equal limits are what keep the user from resizing the window.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QPoint centre = w->screen()->availableGeometry().center();
        // The frame is compared, not the client area, and one pixel is allowed for the halving:
        // QRect puts the centre of 600 columns starting at 0 at column 299.
        QVERIFY(qAbs(w->frameGeometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(w->frameGeometry().center().y() - centre.y()) <= 1);
    }

    // Times without their raw values; an AutoCAD script of one object, inter-sections included,
    // with the layer base name still to come from the ghost.
    void options_start_at_their_defaults() {
        // The box and the window's own Full_Time flag are separate, so both are checked.
        QVERIFY(!w->Full_Time_CheckBox->isChecked());
        QVERIFY(!w->Full_Time);
        QVERIFY(w->Autocad_Scr_RadioBtn->isChecked());
        QVERIFY(w->One_Ghost_RadioBtn->isChecked());
        QVERIFY(!w->Without_Section_CheckBox->isChecked());
        QVERIFY(!w->Without_Section_CheckBox->isEnabled());
        QVERIFY(w->Base_Layer_Name_MEdit->text().isEmpty());
    }

    void export_type_buttons_carry_their_tags() {
        QCOMPARE(Tag_Of(w->One_Ghost_RadioBtn), 0);
        QCOMPARE(Tag_Of(w->Section_RadioBtn), 1);
    }

    // The ghost's values bold and read-only; the fields the user types in neither.
    void values_are_bold_and_read_only_and_typed_fields_are_not() {
        for (QLineEdit* field : Value_Fields()) {
            QVERIFY2(field->font().bold() && field->isReadOnly(), qPrintable(field->objectName()));
        }
        QVERIFY(!w->SEQ_Source_File_Edit->font().bold());
        QVERIFY(!w->Base_Layer_Name_MEdit->isReadOnly());
    }

    void controls_stand_where_described_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        // Inside the lambda w is the width, not the window. Places are relative to the parent
        // widget: Pilot_Name_Edit at 105, 20 stands in Pilote_Car_GroupBox at 5, 55, so at 110, 75
        // in the window.
        const auto row = [](const char* name, int l, int t, int w, int h, const char* caption = "") {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(l, t, w, h)
                                << QString::fromLatin1(caption);
        };
        // The boxes are stacked five pixels apart: the first ends at 5 + 45 = 50 and the next
        // begins at 55, then 135 and 140, then 375 and 380.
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
        auto* control = w->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        // A group box keeps its caption as a title, a button as text with the mnemonic's marker,
        // which Caption() takes out. For other controls, such as the line edits, the caption
        // column stays empty and is not compared.
        if (auto* box = qobject_cast<QGroupBox*>(control))
            QCOMPARE(box->title(), caption);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(Caption(button), caption);
    }

    void labels_fit_their_text() {
        QList<QLabel*> labels;
        for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"})
            labels << w->findChild<QLabel*>(QLatin1String(name));
        // Runs without a ghost, when isVisibleTo() is false for fields in the hidden boxes;
        // Total_Ghost_Time_Edit is named in the condition to be compared all the same. Only
        // children of one parent are compared, as their geometries share one origin.
        for (QLabel* label : labels) {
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
        Open(lap7);
        QPushButton* button = w->Track_View_Btn;
        QVERIFY(Shown(button));
        // Eight pixels are left for the button's frame: at a width of 90 the caption may take at
        // most 82.
        QVERIFY(button->fontMetrics().horizontalAdvance(Caption(button)) + 8 <= button->width());
        for (QWidget* sibling : w->Time_GroupBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (sibling != button && sibling->isVisibleTo(w.get()))
                QVERIFY2(!button->geometry().intersects(sibling->geometry()),
                         qPrintable(sibling->objectName()));
    }

    void keyboard_order_within_panels() {
        // findChildren() gives the children in the order of the parent's list, which is that of
        // creation unless raise() or lower() has moved one. Labels drop out for taking no focus;
        // group boxes are kept in spite of that, to show where their contents come in the order.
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
        // The chain also links widgets that take no focus; the loop steps over them to the first
        // one that does.
        while (next && next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, w->T1_Edit);
    }

    void export_toggle_twice_returns_to_collapsed() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QVERIFY(Shown(w->Exportation_GroupBox));
        QCOMPARE(Caption(w->Show_Export_BitBtn), QStringLiteral("<< Hide Export"));
        QCOMPARE(Tag_Of(w->Show_Export_BitBtn), 1);
        QCOMPARE(Client_Height(), TSEQ_Reader::Expanded_Height);
        // The second click must undo all of the first: panel, caption, tag and height change
        // together.
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        QVERIFY(!Shown(w->Exportation_GroupBox));
        QCOMPARE(Caption(w->Show_Export_BitBtn), QStringLiteral("Show Export >>"));
        QCOMPARE(Tag_Of(w->Show_Export_BitBtn), 0);
        QCOMPARE(Client_Height(), TSEQ_Reader::Collapsed_Height);
    }

    // The note must stand clear of every control shown with it, collapsed and expanded.
    void status_line_stays_in_free_space() {
        Open(lap7);
        // Collapsed comes first, as Open() leaves the panel closed; the click then opens it for
        // the second pass.
        for (bool expanded : {false, true}) {
            if (expanded)
                QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
            const QRect note = w->Status_Line->geometry();
            QVERIFY(QRect(0, 0, w->width(), w->height()).contains(note));
            QVERIFY(note.height() >= w->Status_Line->fontMetrics().height());
            for (QWidget* control : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (control != w->Status_Line && control->isVisibleTo(w.get()))
                    QVERIFY2(!note.intersects(control->geometry()), qPrintable(control->objectName()));
        }
    }

    // Each key acts through the control it names: the control's own signal must fire.
    // Also run on an X server (xcb), whose fields take keys that offscreen ones do not.
    void keys_press_their_controls_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("panel_shown");
        // Here control comes before focus, though the columns are the other way round, so that
        // focus can be left out. An empty focus means that the key is sent to
        // SEQ_Source_File_Edit.
        const auto row = [](const char* name, QKeyCombination key, const char* control,
                            const char* focus = "", bool panel_shown = true) {
            QTest::newRow(name) << key << QString::fromLatin1(focus) << QString::fromLatin1(control)
                                << panel_shown;
        };
        // Each letter belongs to one button. With a letter shared by two, Qt only moves the focus
        // and clicks neither.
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
        // A line edit takes Ctrl+C as its own copy, even with nothing selected; the report must
        // still be copied.
        row("Ctrl+C in a field with nothing selected", Qt::CTRL | Qt::Key_C, "Copy_Clipboard_Btn",
            "Total_Race_Time_Edit");
        // On some platforms Ctrl+E moves to the end of the line in a text field; here it must
        // export from a writable field and from a read-only one.
        row("Ctrl+E", Qt::CTRL | Qt::Key_E, "Export_Ghost_BitBtn", "Base_Layer_Name_MEdit");
        row("Ctrl+E in the path field", Qt::CTRL | Qt::Key_E, "Export_Ghost_BitBtn", "SEQ_Source_File_Edit");
        row("Ctrl+E in a value field", Qt::CTRL | Qt::Key_E, "Export_Ghost_BitBtn", "Total_Race_Time_Edit");
        // With the panel closed the button is hidden, and the key must reach it even so.
        row("Ctrl+E with the export panel closed", Qt::CTRL | Qt::Key_E, "Export_Ghost_BitBtn",
            "SEQ_Source_File_Edit", false);
        row("Return on Browse", Qt::Key_Return, "SEQ_Source_File_Open", "SEQ_Source_File_Open");
        row("Return on Send Clipboard", Qt::Key_Return, "Copy_Clipboard_Btn", "Copy_Clipboard_Btn");
        row("Return on the toggle", Qt::Key_Return, "Show_Export_BitBtn", "Show_Export_BitBtn");
        row("Return on Export ghost", Qt::Key_Return, "Export_Ghost_BitBtn", "Export_Ghost_BitBtn");
    }

    void keys_press_their_controls() {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, focus);
        QFETCH(QString, control);
        QFETCH(bool, panel_shown);
        Open(lap7);
        if (panel_shown) {
            QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
            QTest::mouseClick(w->Max_Ms_RadioBtn, Qt::LeftButton);
            QTest::mouseClick(w->Section_RadioBtn, Qt::LeftButton);
        }
        QCOMPARE(Shown(w->Exportation_GroupBox), panel_shown);
        // Keyboard focus needs an active window; without it focusWidget() would not become the
        // wanted field.
        Activate();
        QWidget* focused = focus.isEmpty() ? w->SEQ_Source_File_Edit : w->findChild<QWidget*>(focus);
        focused->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        QWidget* target = w->findChild<QWidget*>(control);
        // Made after the preparing clicks, so that the click on Show_Export_BitBtn above is not
        // counted for Alt+X.
        QSignalSpy clicked(qobject_cast<QAbstractButton*>(target), &QAbstractButton::clicked);
        QTest::keyClick(focused, key.key(), key.keyboardModifiers());
        // A mnemonic presses the button through a short animation and clicked comes at its end, so
        // the count is awaited.
        QTRY_COMPARE(clicked.size(), 1);
        QVERIFY(fake->Errors.isEmpty());
    }

    void copy_key_copies_a_selection_else_the_report() {
        Open(lap7);
        Activate();
        // Emptied first, so that Ann can only have come from the key below.
        QGuiApplication::clipboard()->clear();
        w->Pilot_Name_Edit->setFocus();
        w->Pilot_Name_Edit->selectAll();
        QTest::keyClick(w->Pilot_Name_Edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ann"));
        // A copied report would have left its note here, so the empty line shows that the field
        // did the copying.
        QVERIFY(w->Status_Line->Text().isEmpty());
        Cancel(); // no ghost shown: nothing to report
        QTest::keyClick(w->SEQ_Source_File_Edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ann"));
    }

    void tab_chain_skips_read_only_values() {
        Open(lap7);
        QTest::mouseClick(w->Show_Export_BitBtn, Qt::LeftButton);
        Activate();
        w->SEQ_Source_File_Edit->setFocus();
        QStringList chain;
        // Walks until the focus is back where it began. chain.isEmpty() lets the first round
        // through, when the focus still stands on the end mark, and 40 bounds a chain that does
        // not return.
        for (int i = 0; i < 40 && (chain.isEmpty() || QApplication::focusWidget() != w->SEQ_Source_File_Edit);
             ++i) {
            // The name is taken before Tab moves on, so the start is the first entry and is not
            // repeated at the end.
            chain << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Tab stops once in a group of radio buttons, at the checked one, so Max_Ms_RadioBtn and
        // Section_RadioBtn are absent; Without_Section_CheckBox is disabled while one object is
        // exported.
        QCOMPARE(chain.join(QLatin1Char(' ')),
                 QStringLiteral("SEQ_Source_File_Edit SEQ_Source_File_Open Copy_Clipboard_Btn "
                                "Full_Time_CheckBox Track_View_Btn "
                                "Autocad_Scr_RadioBtn One_Ghost_RadioBtn Base_Layer_Name_MEdit "
                                "Export_Ghost_BitBtn Show_Export_BitBtn"));
        // a click still gives a value field the focus, to select and copy
        QTest::mouseClick(w->T1_Edit, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->T1_Edit);
    }
};

TRAILSCOPE_REGISTER_TEST(Window_Form_Test)

#include "Window_Form_Test.moc"
