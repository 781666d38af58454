// track-view-bench GHOST: how long the track view takes to open a ghost and to redraw after a
// zoom or a pan, painting into an image of a window's size as the screen does. Prints the
// median and the slowest of each, in milliseconds.

#include "Ghost_File.h"
#include "Track_Picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace trailscope;

namespace {

const QSize View_Size(1000, 700);

double Ms(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void Paint(const TTrack_Picture& picture, QImage& image) {
    QPainter painter(&image);
    picture.Paint(painter, View_Size);
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %7.2f ms   slowest %7.2f ms   (%zu runs)\n", what, times[times.size() / 2],
                times.back(), times.size());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: track-view-bench GHOST\n");
        return 64;
    }
    TFlexible_Byte_Array ghost;
    TGhost_Kind kind = TGhost_Kind::Seq;
    if (const TLoad_Result code = Open_Ghost_File(argv[1], ghost, kind); code != Load_Ok) {
        std::fprintf(stderr, "track-view-bench: cannot read %s (code %d)\n", argv[1], int(code));
        return 1;
    }
    QImage image(View_Size, QImage::Format_ARGB32_Premultiplied);

    // Opening: the points, the index for hovering, the fit and the first picture, as Show_Ghost.
    std::vector<double> opens;
    std::size_t records = 0;
    for (const TColouring colouring : {TColouring::Sector, TColouring::Speed}) {
        for (int run = 0; run < 3; ++run) {
            TTrack_Picture picture;
            picture.Colouring = colouring;
            QElapsedTimer timer;
            timer.start();
            picture.Set_Track(Build_Track(TImage_Source(ghost, kind)));
            picture.Fit(View_Size);
            Paint(picture, image);
            opens.push_back(Ms(timer));
            records = picture.Track().Points.size();
        }
    }
    std::printf("%zu records\n", records);
    Report("open (points, index, fit, first picture)", opens);

    for (const TColouring colouring : {TColouring::Sector, TColouring::Speed}) {
        TTrack_Picture picture;
        picture.Colouring = colouring;
        picture.Set_Track(Build_Track(TImage_Source(ghost, kind)));
        picture.Fit(View_Size);
        Paint(picture, image);
        // A wheel notch at a time into a corner of the line and out again, then drags there.
        std::vector<double> zooms, pans;
        const QPointF pointer(View_Size.width() * 0.9, View_Size.height() * 0.5);
        for (int notch = 0; notch < 60; ++notch) {
            QElapsedTimer timer;
            timer.start();
            picture.Zoom(View_Size, pointer, notch < 30 ? 1.25 : 0.8);
            Paint(picture, image);
            zooms.push_back(Ms(timer));
        }
        for (const double factor : {1.0, 1.25 * 1.25 * 1.25, 1.25 * 1.25 * 1.25}) {
            picture.Zoom(View_Size, pointer, factor);
            for (int step = 0; step < 30; ++step) {
                QElapsedTimer timer;
                timer.start();
                picture.Pan(QPointF(step % 2 ? -23 : 17, 11));
                Paint(picture, image);
                pans.push_back(Ms(timer));
            }
        }
        const bool speed = colouring == TColouring::Speed;
        Report(speed ? "redraw after a zoom, by speed" : "redraw after a zoom, by sector", zooms);
        Report(speed ? "redraw after a pan, by speed" : "redraw after a pan, by sector", pans);
    }
    return 0;
}
