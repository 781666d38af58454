// window-shots FOLDER: pictures of the window and the track view in their states, for people to
// look at (QT_QPA_PLATFORM=offscreen works). The ghosts come from the generator and samples/.

#include "Application.h"
#include "Delta_Plot_View.h"
#include "Gated_Source.h"
#include "Ghost_Builder.h"
#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Replay_Panel.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Window.h"
#include "User_Interaction.h"
#include "Window_Arguments.h"
#include "Window_Main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>

using namespace trailscope;
namespace fs = std::filesystem;

namespace {

// Answers the file dialogs from a list; an error is printed, as no one is there to read a box.
class TScripted_Interaction final : public TUser_Interaction {
  public:
    std::deque<QString> Answers;
    int Errors = 0;

    std::optional<QString> Choose_File(QFileDialog&) override {
        if (Answers.empty())
            return std::nullopt;
        const QString answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void Show_Error(QWidget*, const QString& title, const QString& text,
                    const QString& informative) override {
        std::fprintf(stderr, "window-shots: %s: %s %s\n", qPrintable(title), qPrintable(text),
                     qPrintable(informative));
        ++Errors;
    }
    void Beep() override {}
};

// The demo with its record 1000 at the far corner of what a record holds.
ghostgen::TGhost_Plan Demo_With_A_Far_Record() {
    ghostgen::TGhost_Plan plan = ghostgen::Demo_Ghost();
    plan.Records.at(1000).X = plan.Records.at(1000).Y = INT32_MAX;
    return plan;
}

class TShots {
  public:
    explicit TShots(QString folder) : folder_(std::move(folder)) {}
    void operator()(QWidget* shown, const char* name) {
        QCoreApplication::processEvents();
        if (!shown->grab().save(folder_ + QLatin1Char('/') + QLatin1String(name))) {
            std::fprintf(stderr, "window-shots: cannot write %s/%s\n", qPrintable(folder_), name);
            failed_ = true;
        }
    }
    bool Failed() const { return failed_; }
    // Where a picture the window saves itself goes.
    TFile_Name File(const char* name) const {
        return TFile_Name::From_Bytes(
            QFile::encodeName(folder_ + QLatin1Char('/') + QLatin1String(name)).toStdString());
    }

  private:
    QString folder_;
    bool failed_ = false;
};

TFile_Name Write_Ghost(const QTemporaryDir& work, const char* name, const ghostgen::TGhost_Plan& plan) {
    const std::string file = QFile::encodeName(work.filePath(QLatin1String(name))).toStdString();
    ghostgen::Write_File(file, ghostgen::Build_Ghost(plan));
    return TFile_Name::From_Bytes(file);
}

void Main_Window_Shots(TScripted_Interaction& interaction, const QTemporaryDir& work, TShots& picture) {
    TSEQ_Reader w(interaction);
    w.show();
    picture(&w, "1-no-ghost.png");
    // Copies in the work folder, so that the exports below land there, not in samples/.
    const TFile_Name demo = Write_Ghost(work, "Demo_Loop.SEQ", ghostgen::Demo_Ghost());
    const TFile_Name lap7 = Write_Ghost(work, "LAP7.SEQ", ghostgen::Lap7_Ghost());
    interaction.Answers.push_back(demo.Shown);
    QTest::mouseClick(w.SEQ_Source_File_Open, Qt::LeftButton);
    picture(&w, "2-ghost-shown.png");
    QTest::mouseClick(w.Show_Export_BitBtn, Qt::LeftButton);
    QTest::mouseClick(w.Section_RadioBtn, Qt::LeftButton);
    picture(&w, "3-export-expanded.png");
    QTest::mouseClick(w.Full_Time_CheckBox, Qt::LeftButton);
    picture(&w, "4-full-time.png");
    QTest::mouseClick(w.Export_Ghost_BitBtn, Qt::LeftButton);
    QTest::mouseClick(w.Export_Ghost_BitBtn, Qt::LeftButton);
    picture(&w, "5-exported-expanded.png");
    QTest::mouseClick(w.Show_Export_BitBtn, Qt::LeftButton);
    QTest::mouseClick(w.Export_Ghost_BitBtn, Qt::LeftButton);
    picture(&w, "6-exported-collapsed.png");
    QTest::mouseClick(w.Copy_Clipboard_Btn, Qt::LeftButton);
    picture(&w, "7-report-copied.png");
    interaction.Answers.push_back(lap7.Shown);
    QTest::mouseClick(w.SEQ_Source_File_Open, Qt::LeftButton);
    w.Show_Recent_Menu();
    (void)QTest::qWaitForWindowExposed(w.Recent_Menu);
    picture(w.Recent_Menu, "8-recent-menu.png");
    w.Recent_Menu->hide();
}

void Track_View_Shots(TScripted_Interaction& interaction, const QTemporaryDir& work, TShots& picture) {
    TTrack_Window window(interaction, nullptr);
    window.resize(1100, 700);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    const fs::path samples = TRAILSCOPE_SAMPLES;
    const auto wheel = [&](QPointF at, int notches) {
        QWheelEvent event(at, window.View->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.View, &event);
    };
    const auto screen_of = [&](std::size_t index) {
        const TTrack_Point& p = window.View->Picture.Track().Points[index];
        return window.View->Picture.To_Screen(window.View->size(), p.X(), p.Y());
    };
    const auto built = [&] {
        while (window.Building() || window.Computing_Delta())
            QTest::qWait(10);
    };
    const auto show = [&](const TFile_Name& file) {
        std::unique_ptr<TGhost_Source> ghost;
        if (Open_Ghost_Stream(file.Bytes, ghost) == Load_Ok)
            window.Show_Ghost(std::move(ghost), file);
        built();
    };
    const auto compare = [&](const TFile_Name& file) {
        window.Open_Other(file);
        built();
    };

    show(TFile_Name::From_Bytes((samples / "Demo_Loop.SEQ").string()));
    picture(&window, "track-1-sectors.png");
    picture(window.View, "track-view-sectors.png");
    window.Colouring_Box->setCurrentIndex(1);
    picture(&window, "track-2-speed.png");
    window.Colouring_Box->setCurrentIndex(0);
    QTest::mouseClick(window.Lap_Alone_Buttons[1], Qt::LeftButton);
    picture(&window, "track-3-lap2-alone.png");
    QTest::mouseClick(window.All_Laps_Button, Qt::LeftButton);
    const TTrack& track = window.View->Picture.Track();
    // The tightest bend: the leftmost point of the loop.
    std::size_t corner = 0;
    for (std::size_t i = 0; i < track.Points.size(); ++i)
        if (track.Points[i].Lap == 2 && track.Points[i].X() < track.Points[corner].X())
            corner = i;
    wheel(screen_of(corner), 8);
    QTest::mouseMove(window.View, screen_of(corner).toPoint());
    picture(&window, "track-4-zoomed-hover.png");
    window.Colouring_Box->setCurrentIndex(1);
    picture(&window, "track-5-zoomed-speed.png");
    window.Colouring_Box->setCurrentIndex(0);
    window.View->Fit();
    QTest::mouseMove(window.View, QPoint(1, 1)); // no record marked in the pictures below
    compare(Write_Ghost(work, "RIVAL.SEQ", ghostgen::Lap7_Rival()));
    picture(&window, "track-6-compare.png");
    picture(window.View, "track-view-compare.png");
    compare(TFile_Name::From_Bytes((samples / "Demo_Rival.SEQ").string()));
    picture(&window, "track-7-compare-demo-rival.png");
    picture(window.View, "track-view-compare-demo-rival.png");
    // The delta: the line by slip, the pointer on the plot in sector 1 marking both cars.
    window.Colouring_Box->setCurrentIndex(window.Colouring_Box->findText(QStringLiteral("Delta")));
    if (const auto& delta = window.Delta_Panel->Plot->Delta(); delta && !delta->Anchors.empty()) {
        const double distance = delta->Anchors.front().Distance * 0.6;
        const QPoint at(int(window.Delta_Panel->Plot->X_Of(window.Delta_Panel->Plot->size(), distance)),
                        window.Delta_Panel->Plot->height() / 2);
        QTest::mouseMove(window.Delta_Panel->Plot, at);
    }
    picture(&window, "track-view-delta.png");
    window.Save_Picture_To(picture.File("track-view-saved.png"));
    // The speed traces and the corners: T2 as its row shows it, then the lateral acceleration below.
    window.Show_Corner(1);
    picture(&window, "track-view-corner.png");
    window.Trace_Panel->Channel_Box->setCurrentIndex(1);
    picture(&window, "track-view-corner-lateral.png");
    window.Trace_Panel->Channel_Box->setCurrentIndex(0);
    QTest::mouseMove(window.View, QPoint(1, 1));
    // The replay mid-race where the rival has lost most, following the cars zoomed in, both by
    // time with their trails, the plots whole.
    for (TDistance_Plot_View* plot : std::initializer_list<TDistance_Plot_View*>{
             window.Delta_Panel->Plot, window.Trace_Panel->Speed_Plot, window.Trace_Panel->Channel_Plot})
        plot->Set_Pinned(false);
    if (const auto& delta = window.Delta())
        window.Show_Stretch(0, delta->Delta->Length);
    // Tall enough for the map to show more than a strip above the plots.
    window.resize(1300, 1000);
    QCoreApplication::processEvents();
    window.View->Fit();
    wheel(QPointF(window.View->width() / 2.0, window.View->height() / 2.0), 4);
    window.Replay_Panel->Follow_Box->setChecked(true);
    window.Replay_Panel->Set_Time(20.6);
    picture(&window, "track-view-replay.png");
    window.Replay_Panel->Follow_Box->setChecked(false);
    window.Replay_Panel->Reset();
    // A field of four: the rival and two more drivers added, T2 in the plots and on the map.
    window.View->Fit();
    for (const auto& plan : {ghostgen::Demo_Third(), ghostgen::Demo_Fourth()}) {
        window.Open_Added(Write_Ghost(work, plan.Pilot == "Carl" ? "Demo_Carl.SEQ" : "Demo_Dana.SEQ", plan));
        built();
    }
    window.Show_Corner(1);
    picture(&window, "track-view-field.png");
    window.resize(1100, 700);
    QCoreApplication::processEvents();
    window.View->Fit();
    show(Write_Ghost(work, "large.SEQ", ghostgen::Large_Ghost(200000)));
    window.Clear_Comparison();
    picture(&window, "track-8-large.png");

    // Reading a large ghost: the progress, then a cancel.
    auto gated = std::make_unique<test::TGated_Source>(ghostgen::Large_Ghost(200000), 20000);
    const std::shared_ptr<QSemaphore> gate = gated->Gate;
    window.Show_Ghost(std::move(gated), TFile_Name::From_Bytes("large.SEQ"));
    gate->release(4);
    while (window.Progress_Bar->value() < 40)
        QTest::qWait(20);
    picture(&window, "track-9-reading.png");
    window.Cancel_Reading();
    gate->release(100);
    picture(&window, "track-10-cancelled.png");

    // A record far off, the view zoomed into the start line.
    const TFile_Name far = Write_Ghost(work, "far.SEQ", Demo_With_A_Far_Record());
    show(far);
    const TTrack& demo = window.View->Picture.Track();
    const std::size_t start = demo.Sections.at(1).First;
    wheel(screen_of(start), 12);
    picture(&window, "track-11-far-record-zoomed.png");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TScripted_Interaction interaction;
    TTrailscope_Application app(argc, argv, interaction);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-shots FOLDER\n");
        return Exit_Usage;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir work, settings;
    if (!QDir().mkpath(folder) || !work.isValid() || !settings.isValid()) {
        std::fprintf(stderr, "window-shots: cannot make %s or a work folder\n", argv[1]);
        return Exit_Io;
    }
    // The pictures show a first run, and the user's own settings stay as they are.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    TShots picture(folder);
    Main_Window_Shots(interaction, work, picture);
    Track_View_Shots(interaction, work, picture);
    return picture.Failed() || interaction.Errors > 0 ? Exit_Io : Exit_Ok;
}
