/*
 * Gives the window tests a live main window, driven by mouse clicks, with a fake in place of the
 * dialogs. The main() of the macro makes that fake and sets the shared pointer before it builds
 * the application, and the named test runs last. Before each test, init() resets the fake, writes
 * the ghost, points the settings at an empty folder and only then builds the window; cleanup()
 * destroys the window before the folders. Open() and Cancel() queue an answer and then click the
 * Browse button, which asks for it.
 */
#pragma once

// The main window for each test: a fresh window, folder and settings file, the four-record ghost
// LAP7 in the folder, the dialogs answered by the test.

#include "Application.h"
#include "Fake_Interaction.h"
#include "Ghost_Builder.h"
#include "Qt_Text.h"
#include "Test_Registry.h"
#include "Test_Support.h"
#include "Window_Main.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <memory>

namespace trailscope::test {

namespace fs = std::filesystem;

// Set by main(), which owns the object; null before that, so nothing may use it during static
// initialisation.
inline TFake_Interaction* fake = nullptr;

// The caption as a person reads it: the mnemonic's marker is drawn as an underline.
inline QString Caption(const QAbstractButton* button) {
    return QString(button->text()).remove(QLatin1Char('&'));
}

class TWindow_Fixture : public QObject {
    Q_OBJECT

  protected:
    std::unique_ptr<TSEQ_Reader> w;
    std::unique_ptr<test::TTemp_Dir> dir;
    std::unique_ptr<test::TTemp_Dir> config; // what the window keeps across runs
    QString lap7;                            // a copy of the four-record ghost in the test's folder

    // A new run of the program, as far as the window knows.
    void New_Window() {
        // The old window goes first; assigning alone would build the new one while the old still
        // lived.
        w.reset();
        w = std::make_unique<TSEQ_Reader>(*fake);
        w->show();
        // A failed QVERIFY returns from this helper only: the failure is recorded, but the calling
        // test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void Activate() {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
    }
    QString Ghost_Copy(const std::string& name) {
        const QString copy = Path_To_QString(*dir / name);
        // The name may hold folders, which are made here. copy_file throws if the copy exists
        // already, so a name can be used once a test.
        fs::create_directories(fs::path(copy.toStdString()).parent_path());
        fs::copy_file(lap7.toStdString(), copy.toStdString());
        return copy;
    }
    void Open(const QString& name) {
        // Queued before the click, because the click is handled before mouseClick() returns.
        fake->Answers.push_back(name);
        QTest::mouseClick(w->SEQ_Source_File_Open, Qt::LeftButton);
    }
    void Cancel() {
        fake->Answers.push_back(std::nullopt);
        QTest::mouseClick(w->SEQ_Source_File_Open, Qt::LeftButton);
    }
    // Asks whether the control would be visible if the window were, so hidden parents count but
    // the state of the window itself does not.
    bool Shown(QWidget* control) const { return control->isVisibleTo(w.get()); }
    int Client_Height() const { return w->height(); }
    void Expect_No_Ghost_Shown() {
        QVERIFY(Shown(w->SEQ_Source_File_Panel));
        QVERIFY(!Shown(w->Pilote_Car_GroupBox));
        QVERIFY(!Shown(w->Time_GroupBox));
        QVERIFY(!Shown(w->Exportation_GroupBox));
        QVERIFY(!Shown(w->Show_Export_BitBtn));
        // The tag is 0 while the export panel is closed and 1 while it is open.
        QCOMPARE(Tag_Of(w->Show_Export_BitBtn), 0);
        QCOMPARE(Caption(w->Show_Export_BitBtn), QStringLiteral("Show Export >>"));
        QCOMPARE(Client_Height(), TSEQ_Reader::Collapsed_Height);
    }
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
    QStringList Texts() const {
        QStringList texts;
        for (QLineEdit* e : Value_Fields())
            texts << e->text();
        return texts << w->Base_Layer_Name_MEdit->text();
    }

  private slots:
    void init() {
        fake->Reset();
        dir = std::make_unique<test::TTemp_Dir>();
        lap7 = Path_To_QString(*dir / "LAP7.SEQ");
        ghostgen::Write_File(lap7.toStdString(), ghostgen::Build_Ghost(ghostgen::Lap7_Ghost()));
        config = std::make_unique<test::TTemp_Dir>();
        // Must come before New_Window(): a QSettings object takes its path when it is made.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Path_To_QString(config->Path()));
        New_Window();
    }

    void cleanup() {
        w.reset();
        dir.reset();
        config.reset();
    }
};

} // namespace trailscope::test

// The program of the main window's test classes: the application object and the answering seam.
#define TRAILSCOPE_WINDOW_TEST_PROGRAM()                                                                     \
    int main(int argc, char** argv) {                                                                        \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        trailscope::test::TFake_Interaction interaction;                                                     \
        trailscope::test::fake = &interaction;                                                               \
        trailscope::TTrailscope_Application app(argc, argv, interaction);                                    \
        return trailscope::test::Run_Named_Test(argc, argv);                                                 \
    }
