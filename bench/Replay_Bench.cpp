// replay-bench [GHOST OTHER]: a frame of the track view's replay with two ghosts of a million
// records each (made here with make-ghost's large and large-rival unless given): the model's step
// alone (every car and its trail), then a whole frame in the window (the step, the cars and trails
// on the map, the plots' cursor, the map and the plots repainted as the screen paints them) fitted,
// zoomed in, and zoomed in following the car (a frame that moves the map redraws the whole line:
// the slowest). Prints the median, 9 in 10 and the slowest of each, in milliseconds; a frame has
// 16 ms.

#include "Delta_Panel.h"
#include "Delta_Plot_View.h"
#include "Ghost_Builder.h"
#include "Ghost_File.h"
#include "Replay_Panel.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Window.h"
#include "Window_Bench.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace trailscope;

namespace {

// Frames as ×8 at 60 frames a second asks for them, 8/60 s of race apart: four runs of them spread
// over the race.
std::vector<double> Frame_Times(const TReplay& replay, int count) {
    std::vector<double> times;
    const double from = std::max(0.0, replay.Start()) + 10;
    for (int run = 0; run < 4; ++run)
        for (int i = 0; i < count / 4; ++i)
            times.push_back(std::min(replay.End(), from + (replay.End() - from) * run / 4 + i * 8.0 / 60));
    return times;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: replay-bench [GHOST OTHER]\n");
        return 64;
    }
    QTemporaryDir folder;
    std::array<TFile_Name, 2> files;
    if (argc == 3) {
        files = {TFile_Name::From_Bytes(argv[1]), TFile_Name::From_Bytes(argv[2])};
    } else {
        for (std::size_t k = 0; k < 2; ++k) {
            files[k] =
                TFile_Name::From_Bytes(folder.filePath(QStringLiteral("large-%1.SEQ").arg(k)).toStdString());
            ghostgen::Write_File(files[k].Bytes,
                                 ghostgen::Build_Ghost(k == 0 ? ghostgen::Large_Ghost(1000000)
                                                              : ghostgen::Large_Rival(1000000)));
        }
    }
    bench::TNo_One interaction("replay-bench");
    TTrack_Window window(interaction, nullptr);
    window.resize(1180, 820);
    window.show();
    std::unique_ptr<TGhost_Source> ghost;
    if (Open_Ghost_Stream(files[0].Bytes, ghost) != Load_Ok) {
        std::fprintf(stderr, "replay-bench: cannot read %s\n", files[0].Bytes.c_str());
        return 1;
    }
    window.Show_Ghost(std::move(ghost), files[0]);
    window.Open_Other(files[1]);
    while (window.Building() || window.Computing_Delta())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    TReplay_Panel& panel = *window.Replay_Panel;
    if (!window.Delta() || !panel.Replay()) {
        std::fprintf(stderr, "replay-bench: no delta of these ghosts\n");
        return 1;
    }
    const TReplay& replay = *panel.Replay();
    std::printf("%zu + %zu records, replay of %.0f s\n", window.View->Picture.Track().Points.size(),
                window.View->Picture.Other().Points.size(), replay.End() - replay.Start());

    for (const TReplay_Mode mode : {TReplay_Mode::By_Time, TReplay_Mode::By_Place}) {
        std::vector<double> steps;
        for (const double t : Frame_Times(replay, 300)) {
            QElapsedTimer timer;
            timer.start();
            const TReplay_Frame frame = replay.At(t, mode);
            for (std::size_t k = 0; k < replay.Car_Count(); ++k)
                if (replay.Trail(k, t, mode).empty())
                    std::fprintf(stderr, "replay-bench: no trail\n");
            steps.push_back(bench::Ms(timer));
        }
        bench::Report(mode == TReplay_Mode::By_Time ? "model: cars, gaps and trails, by time"
                                                    : "model: cars, gaps and trails, by place",
                      steps);
    }

    // A frame as the timer's: the panel moved on, the window's answer, the screen painted.
    const auto frames = [&](const char* what) {
        std::vector<double> times;
        for (const double t : Frame_Times(replay, 200)) {
            QElapsedTimer timer;
            timer.start();
            panel.Set_Time(t);
            window.View->repaint();
            window.Delta_Panel->Plot->repaint();
            window.Trace_Panel->Speed_Plot->repaint();
            window.Trace_Panel->Channel_Plot->repaint();
            times.push_back(bench::Ms(timer));
        }
        bench::Report(what, times);
    };
    window.Colouring_Box->setCurrentIndex(window.Colouring_Box->findText(QStringLiteral("Delta")));
    panel.Set_Time(0);
    window.View->repaint();
    frames("window frame, fitted, by slip");
    panel.Mode_Box->setCurrentIndex(1);
    frames("window frame, fitted, by slip, by place");
    panel.Mode_Box->setCurrentIndex(0);
    for (int i = 0; i < 6; ++i)
        window.View->Step(TView_Step::Zoom_In);
    frames("window frame, zoomed in, by slip");
    panel.Follow_Box->setChecked(true);
    frames("window frame, zoomed in following the car, by slip");
    window.Colouring_Box->setCurrentIndex(1);
    frames("window frame, zoomed in following the car, by speed");
    return 0;
}
