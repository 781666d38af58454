// window-open-bench GHOST: what the window costs for one ghost, as a user meets it: the summary
// shown after the open, the track view's points read and made ready in its thread, the lookup
// of the record under the pointer, and the process's peak memory after each.

#include "Application.h"
#include "Track_Window.h"
#include "Window_Bench.h"
#include "Window_Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

using namespace trailscope;

namespace {

double Peak_MiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::TNo_One no_one("window-open-bench");
    TTrailscope_Application app(argc, argv, no_one);
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-open-bench GHOST\n");
        return 64;
    }
    TSEQ_Reader window(no_one);
    window.show();
    QCoreApplication::processEvents();
    std::printf("window shown: peak %.0f MiB\n", Peak_MiB());

    QElapsedTimer timer;
    timer.start();
    window.Open_Ghost(TFile_Name::From_Bytes(argv[1]), &window);
    QCoreApplication::processEvents();
    std::printf("summary shown after %.1f ms (%s, %llu records): peak %.0f MiB\n", bench::Ms(timer),
                qPrintable(window.Pilot_Name_Edit->text()),
                static_cast<unsigned long long>(window.Ghost_Data ? window.Ghost_Data->Record_Count() : 0),
                Peak_MiB());

    timer.restart();
    window.Track_View_BtnClick(&window);
    // The window's loop runs meanwhile: the longest gap between ticks of a 2 ms timer is the
    // longest the window stood still.
    double longest_pause = 0;
    QElapsedTimer since_tick;
    since_tick.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest_pause = std::max(longest_pause, bench::Ms(since_tick));
        since_tick.restart();
        if (!window.Track_Window->Building())
            loop.quit();
    });
    tick.start();
    loop.exec();
    tick.stop();
    QCoreApplication::processEvents();
    const TTrack_Picture& picture = window.Track_Window->View->Picture;
    std::printf("track view ready after %.0f ms (%zu points; longest pause of the window %.1f ms): peak %.0f "
                "MiB\n",
                bench::Ms(timer), picture.Track().Points.size(), longest_pause, Peak_MiB());

    // The pointer across the view, and onto the start line where the records are.
    const QSizeF size = window.Track_Window->View->size();
    std::vector<double> hovers;
    for (int i = 0; i < 200; ++i) {
        const QPointF at(size.width() * (i % 20) / 20.0, size.height() * (i / 20) / 10.0);
        const QPointF start =
            picture.Track().Points.empty()
                ? at
                : picture.To_Screen(size, picture.Track().Points[0].X(), picture.Track().Points[0].Y());
        for (const QPointF where : {at, start}) {
            timer.restart();
            (void)picture.Point_At(size, where, 12);
            hovers.push_back(bench::Ms(timer));
        }
    }
    std::sort(hovers.begin(), hovers.end());
    std::printf("record under the pointer: median %.3f ms, slowest %.3f ms (%zu lookups)\n",
                hovers[hovers.size() / 2], hovers.back(), hovers.size());
    return 0;
}
