// track-view-bench GHOST [DEMO]: how long the track view takes to open a ghost and to redraw
// after a zoom or a pan, painting into an image of a window's size as the screen does. Prints the
// median and the slowest of each, in milliseconds. With DEMO (samples/Demo_Loop.SEQ), also the
// redraws of ghosts with records far off: a wheel notch at a time into the line.

#include "Ghost_File.h"
#include "Ghost_Layout.h"
#include "Ghost_Race.h"
#include "Track_Picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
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
            zooms.push_back(Ms(timer));
        }
        char line[128];
        std::snprintf(line, sizeof line, "%s, %s", what,
                      colouring == TColouring::Speed ? "by speed" : "by sector");
        Report(line, zooms);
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
    return 0;
}
