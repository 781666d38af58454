// track-view-bench GHOST [DEMO]: how long the track view takes to open a ghost and to redraw
// after a zoom or a pan, painting into an image of a window's size as the screen does. Prints the
// median and the slowest of each, in milliseconds. With DEMO (samples/Demo_Loop.SEQ), also the
// redraws of ghosts with records far off: a wheel notch at a time into the line. Then the delta's
// plot of two ghosts of a million records each, redrawn after a zoom, a drag or a moved cursor,
// and the track view comparing them: the pointer over the plot and over the map.

#include "Delta_Maker.h"
#include "Delta_Plot_View.h"
#include "Ghost_Builder.h"
#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Ghost_Race.h"
#include "Track_Picture.h"
#include "Track_Window.h"
#include "Window_Bench.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace trailscope;

namespace {

const QSize View_Size(1000, 700);

void Paint(const TTrack_Picture& picture, QImage& image) {
    QPainter painter(&image);
    picture.Paint(painter, View_Size);
}

// Two ghosts of a million records on the bench ghost's line at another pace each, their race
// from 0 so that their records cover it, and the delta between them.
struct TDelta_Pair {
    std::shared_ptr<const TTime_Delta> Delta;
    std::size_t Records = 0;
};

std::vector<std::uint8_t> Delta_Ghost(std::size_t k) {
    ghostgen::TGhost_Plan plan = ghostgen::Large_Ghost(k == 0 ? 1000000 : 990000);
    plan.Before_Race = 0;
    plan.Sectors[2][3] -= ghostgen::Seconds(0.1);
    return ghostgen::Build_Ghost(plan);
}

TDelta_Pair Delta_Pair() {
    std::array<std::shared_ptr<const TTrack>, 2> tracks;
    std::array<TGhost_Race, 2> races;
    for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<std::uint8_t> bytes = Delta_Ghost(k);
        const TFlexible_Byte_Array image(bytes.begin(), bytes.end());
        const TImage_Source source(image, TGhost_Kind::Seq);
        tracks[k] = std::make_shared<const TTrack>(Build_Track(source));
        races[k] = source.Race();
    }
    return {std::make_shared<const TTime_Delta>(Compute_Delta(tracks[0], races[0], tracks[1], races[1])),
            tracks[0]->Points.size() + tracks[1]->Points.size()};
}

// The plot as the window shows it: a widget of the window's width, rendered as a paint event does.
void Bench_Delta_Plot() {
    const TDelta_Pair pair = Delta_Pair();
    std::printf("delta of %zu records, %zu samples\n", pair.Records, pair.Delta->Sample_Count());
    TDelta_Plot_View view;
    view.resize(View_Size.width(), 240);
    view.Set_Delta(pair.Delta);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    const auto redraw = [&] { view.render(&image); };
    redraw();
    std::vector<double> zooms, drags, cursors;
    const double length = pair.Delta->Length;
    for (int notch = 0; notch < 40; ++notch) {
        const double span = (view.To() - view.From()) / (notch < 20 ? 1.25 : 0.8);
        const double held = length * 0.3;
        QElapsedTimer timer;
        timer.start();
        view.Set_Range(held - span * 0.3, held + span * 0.7);
        redraw();
        zooms.push_back(bench::Ms(timer));
    }
    for (const double share : {1.0, 0.2, 0.01}) {
        view.Set_Range(0, length * share);
        for (int step = 0; step < 30; ++step) {
            const double shift = (view.To() - view.From()) * (step % 2 ? -0.03 : 0.05);
            QElapsedTimer timer;
            timer.start();
            view.Set_Range(view.From() + shift, view.To() + shift);
            redraw();
            drags.push_back(bench::Ms(timer));
        }
    }
    view.Fit();
    redraw();
    for (int step = 0; step < 200; ++step) {
        QElapsedTimer timer;
        timer.start();
        view.Set_Cursor(length * step / 200);
        redraw();
        cursors.push_back(bench::Ms(timer));
    }
    bench::Report("delta plot: redraw after a zoom", zooms);
    bench::Report("delta plot: redraw after a drag", drags);
    bench::Report("delta plot: redraw after the cursor moved", cursors);
}

// The track view comparing those two ghosts, by slip: the pointer over the plot marks both cars
// on the map, the pointer over the map moves the plot's cursor. Each time: the mouse event, its
// handlers, and both widgets painted as the screen paints them.
void Bench_Hover_Link() {
    QTemporaryDir folder;
    std::array<TFile_Name, 2> files;
    for (std::size_t k = 0; k < 2; ++k) {
        files[k] =
            TFile_Name::From_Bytes(folder.filePath(QStringLiteral("delta-%1.SEQ").arg(k)).toStdString());
        ghostgen::Write_File(files[k].Bytes, Delta_Ghost(k));
    }
    bench::TNo_One interaction("track-view-bench");
    TTrack_Window window(interaction, nullptr);
    window.show();
    std::unique_ptr<TGhost_Source> ghost;
    if (Open_Ghost_Stream(files[0].Bytes, ghost) != Load_Ok) {
        std::fprintf(stderr, "track-view-bench: cannot read %s\n", files[0].Bytes.c_str());
        return;
    }
    QElapsedTimer made;
    made.start();
    window.Show_Ghost(std::move(ghost), files[0]);
    window.Open_Other(files[1]);
    while (window.Building() || window.Computing_Delta())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!window.Delta()) {
        std::fprintf(stderr, "track-view-bench: no delta\n");
        return;
    }
    std::printf("window: both ghosts read and their delta made in %.0f ms\n", bench::Ms(made));
    window.Colouring_Box->setCurrentIndex(window.Colouring_Box->findText(QStringLiteral("Delta")));
    window.View->repaint();
    window.Delta_Panel->Plot->repaint();
    const auto move = [](QWidget* widget, QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    std::vector<double> from_plot, from_map;
    const QSizeF plot = window.Delta_Panel->Plot->size();
    for (int step = 0; step < 300; ++step) {
        const double distance = window.Delta()->Delta->Length * (step + 0.5) / 300;
        QElapsedTimer timer;
        timer.start();
        move(window.Delta_Panel->Plot, {window.Delta_Panel->Plot->X_Of(plot, distance), plot.height() / 2});
        window.Delta_Panel->Plot->repaint();
        window.View->repaint();
        from_plot.push_back(bench::Ms(timer));
    }
    const TTrack& track = window.View->Picture.Track();
    for (int step = 0; step < 300; ++step) {
        const std::size_t record = track.Points.size() * static_cast<std::size_t>(step) / 300;
        const TTrack_Point& p = track.Points[record];
        const QPointF at = window.View->Picture.To_Screen(window.View->size(), p.X(), p.Y());
        QElapsedTimer timer;
        timer.start();
        move(window.View, at);
        window.View->repaint();
        window.Delta_Panel->Plot->repaint();
        from_map.push_back(bench::Ms(timer));
    }
    bench::Report("hover on the plot: cars on the map", from_plot);
    bench::Report("hover on the map: the plot's cursor", from_map);
}

// A ghost image of the demo's header with these records, x and y as stored.
TFlexible_Byte_Array With_Records(const TFlexible_Byte_Array& demo,
                                  const std::vector<std::array<std::int32_t, 3>>& records) {
    TFlexible_Byte_Array image(demo.begin(), demo.begin() + Seq_Offset::Records);
    for (const auto& [time, x, y] : records) {
        std::uint8_t record[Record_Size] = {};
        const auto put = [&](std::uint32_t at, std::int32_t value) {
            const auto v = static_cast<std::uint32_t>(value);
            for (int byte = 0; byte < 4; ++byte)
                record[at + byte] = static_cast<std::uint8_t>(v >> (8 * byte));
        };
        put(0, time);
        put(Record_X, x);
        put(Record_Y, y);
        image.insert(image.end(), record, record + Record_Size);
    }
    return image;
}

// Fitted, then a wheel notch at a time towards the pointer: the redraw after each.
void Far_Off(const char* what, const TFlexible_Byte_Array& ghost, const TFlexible_Byte_Array* compared,
             bool onto_start, QImage& image) {
    for (const TColouring colouring : {TColouring::Sector, TColouring::Speed}) {
        TTrack_Picture picture;
        picture.Colouring = colouring;
        picture.Set_Track(Build_Track(TImage_Source(ghost, TGhost_Kind::Seq)));
        if (compared)
            picture.Set_Other(Build_Track(TImage_Source(*compared, TGhost_Kind::Seq)), QStringLiteral("far"));
        picture.Fit(View_Size);
        QPointF pointer(View_Size.width() / 2.0, View_Size.height() / 2.0);
        if (onto_start) {
            const TTrack& track = picture.Track();
            const TTrack_Point& start = track.Points[track.Sections.at(1).First];
            pointer = picture.To_Screen(View_Size, start.X(), start.Y());
        }
        std::vector<double> zooms;
        for (int notch = 0; notch < 40; ++notch) {
            QElapsedTimer timer;
            timer.start();
            picture.Zoom(View_Size, pointer, 1.25);
            Paint(picture, image);
            zooms.push_back(bench::Ms(timer));
        }
        char line[128];
        std::snprintf(line, sizeof line, "%s, %s", what,
                      colouring == TColouring::Speed ? "by speed" : "by sector");
        bench::Report(line, zooms);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: track-view-bench GHOST [DEMO]\n");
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
            opens.push_back(bench::Ms(timer));
            records = picture.Track().Points.size();
        }
    }
    std::printf("%zu records\n", records);
    bench::Report("open (points, index, fit, first picture)", opens);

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
            zooms.push_back(bench::Ms(timer));
        }
        for (const double factor : {1.0, 1.25 * 1.25 * 1.25, 1.25 * 1.25 * 1.25}) {
            picture.Zoom(View_Size, pointer, factor);
            for (int step = 0; step < 30; ++step) {
                QElapsedTimer timer;
                timer.start();
                picture.Pan(QPointF(step % 2 ? -23 : 17, 11));
                Paint(picture, image);
                pans.push_back(bench::Ms(timer));
            }
        }
        const bool speed = colouring == TColouring::Speed;
        bench::Report(speed ? "redraw after a zoom, by speed" : "redraw after a zoom, by sector", zooms);
        bench::Report(speed ? "redraw after a pan, by speed" : "redraw after a pan, by sector", pans);
    }
    if (argc == 3) {
        TFlexible_Byte_Array demo;
        if (Open_Ghost_File(argv[2], demo, kind) != Load_Ok || kind != TGhost_Kind::Seq ||
            demo.size() < Seq_Offset::Records + Record_Size * 1001) {
            std::fprintf(stderr, "track-view-bench: %s is not the demo ghost\n", argv[2]);
            return 1;
        }
        // The demo's record 1000 at the far corner: into the start line, as the ghost and compared.
        TFlexible_Byte_Array far = demo;
        for (const std::uint32_t field : {Record_X, Record_Y}) {
            const std::int32_t most = INT32_MAX;
            std::memcpy(far.data() + Seq_Offset::Records + Record_Size * 1000 + field, &most, 4);
        }
        Far_Off("far record, into the start line", far, nullptr, true, image);
        Far_Off("far record compared, into the start line", demo, &far, true, image);
        const TFlexible_Byte_Array corners =
            With_Records(demo, {{0, INT32_MIN, INT32_MIN}, {65536, INT32_MAX, INT32_MAX}});
        Far_Off("two records at the corners", corners, nullptr, false, image);
        Far_Off("two records at the corners compared", demo, &corners, true, image);
        std::vector<std::array<std::int32_t, 3>> zig_zag;
        for (int i = 0; i < 100; ++i)
            zig_zag.push_back({i << 16, i % 2 ? INT32_MAX : INT32_MIN, (i - 50) << 16});
        Far_Off("100 records zig-zag across", With_Records(demo, zig_zag), nullptr, false, image);
    }
    Bench_Delta_Plot();
    Bench_Hover_Link();
    return 0;
}
