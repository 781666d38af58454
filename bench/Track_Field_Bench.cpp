// track-field-bench [RECORDS]: the track view with nine ghosts shown, a reference and eight
// others of RECORDS records each (1,000,000 unless said), every delta made: how long a redraw of
// the map and the plots takes after a zoom (goal: under 30 ms) and how long moving the linked
// cursor takes, the cars marked on the map and every plot's cursor redrawn (goal: under 5 ms).
// Prints the median, nine in ten and the slowest, in milliseconds.

#include "Delta_Panel.h"
#include "Delta_Plot_View.h"
#include "Ghost_Builder.h"
#include "Ghost_File.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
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
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace trailscope;

namespace {

// The bench ghost's line, each other at a pace of its own (as many records over a shorter span),
// the race from 0 so that the records cover it.
std::vector<std::uint8_t> Field_Ghost(std::size_t k, std::size_t records) {
    ghostgen::TGhost_Plan plan = ghostgen::Large_Ghost(records - records / 150 * k);
    plan.Before_Race = 0;
    return ghostgen::Build_Ghost(plan);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t records = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    QTemporaryDir folder;
    std::vector<TFile_Name> files;
    for (std::size_t k = 0; k <= TTrack_Window::Max_Others; ++k) {
        files.push_back(
            TFile_Name::From_Bytes(folder.filePath(QStringLiteral("field-%1.SEQ").arg(k)).toStdString()));
        ghostgen::Write_File(files.back().Bytes, Field_Ghost(k, records));
    }
    bench::TNo_One interaction("track-field-bench");
    TTrack_Window window(interaction, nullptr);
    window.resize(1400, 1000);
    window.show();
    std::unique_ptr<TGhost_Source> ghost;
    if (Open_Ghost_Stream(files[0].Bytes, ghost) != Load_Ok) {
        std::fprintf(stderr, "track-field-bench: cannot read %s\n", files[0].Bytes.c_str());
        return 1;
    }
    const auto wait = [&] {
        while (window.Building() || window.Computing_Delta())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    QElapsedTimer made;
    made.start();
    window.Show_Ghost(std::move(ghost), files[0]);
    wait();
    std::vector<double> adds;
    for (std::size_t k = 1; k < files.size(); ++k) {
        QElapsedTimer timer;
        timer.start();
        window.Open_Added(files[k]);
        wait();
        adds.push_back(bench::Ms(timer));
    }
    if (window.Delta_Panel->Deltas().size() != TTrack_Window::Max_Others) {
        std::fprintf(stderr, "track-field-bench: the deltas were not made\n");
        return 1;
    }
    std::printf("%zu ghosts of %zu records read and their deltas made in %.0f ms\n", files.size(),
                window.View->Picture.Track().Points.size(), bench::Ms(made));
    bench::Report("adding a ghost: read, its delta, the traces", adds);
    window.Colouring_Box->setCurrentIndex(window.Colouring_Box->findText(QStringLiteral("Delta")));
    TDelta_Plot_View* plot = window.Delta_Panel->Plot;
    const std::vector<QWidget*> shown = {window.View, plot, window.Trace_Panel->Speed_Plot,
                                         window.Trace_Panel->Channel_Plot};
    const auto repaint = [&] {
        for (QWidget* widget : shown)
            widget->repaint();
    };
    repaint();

    // A wheel notch on the map and on the plots together, in and then out: all redrawn anew.
    std::vector<double> redraws, maps, delta_plots, plots;
    const double length = window.Delta()->Delta->Length;
    for (int notch = 0; notch < 40; ++notch) {
        const double span = (plot->To() - plot->From()) / (notch < 20 ? 1.25 : 0.8);
        const double held = length * 0.3;
        QElapsedTimer timer;
        timer.start();
        window.View->Picture.Zoom(window.View->size(),
                                  QPointF(window.View->width() * 0.4, window.View->height() * 0.5),
                                  notch < 20 ? 1.25 : 0.8);
        window.Show_Stretch(held - span * 0.3, held + span * 0.7);
        repaint();
        redraws.push_back(bench::Ms(timer));
    }
    bench::Report("redraw of the map and the plots after a zoom", redraws);
    // Each part alone, painted into an image as the screen paints it: a repaint of one widget
    // may flush the window's other dirty widgets with it.
    QImage map_image(window.View->size(), QImage::Format_ARGB32_Premultiplied);
    QImage plot_image(plot->size(), QImage::Format_ARGB32_Premultiplied);
    for (int notch = 0; notch < 20; ++notch) {
        const double span = (plot->To() - plot->From()) / (notch < 10 ? 1.25 : 0.8);
        window.View->Picture.Zoom(window.View->size(),
                                  QPointF(window.View->width() * 0.4, window.View->height() * 0.5),
                                  notch < 10 ? 1.25 : 0.8);
        window.Show_Stretch(length * 0.3 - span * 0.3, length * 0.3 + span * 0.7);
        QElapsedTimer part;
        part.start();
        {
            QPainter painter(&map_image);
            window.View->Picture.Paint(painter, window.View->size());
        }
        maps.push_back(bench::Ms(part));
        part.start();
        plot->render(&plot_image);
        delta_plots.push_back(bench::Ms(part));
        part.start();
        window.Trace_Panel->Speed_Plot->render(&plot_image);
        window.Trace_Panel->Channel_Plot->render(&plot_image);
        plots.push_back(bench::Ms(part));
    }
    // The map again coloured by sector, the line drawn whole rather than step by step.
    window.Colouring_Box->setCurrentIndex(window.Colouring_Box->findText(QStringLiteral("Sector")));
    std::vector<double> sector_maps;
    for (int notch = 0; notch < 20; ++notch) {
        window.View->Picture.Zoom(window.View->size(),
                                  QPointF(window.View->width() * 0.4, window.View->height() * 0.5),
                                  notch < 10 ? 1.25 : 0.8);
        QElapsedTimer part;
        part.start();
        QPainter painter(&map_image);
        window.View->Picture.Paint(painter, window.View->size());
        sector_maps.push_back(bench::Ms(part));
    }
    window.Colouring_Box->setCurrentIndex(window.Colouring_Box->findText(QStringLiteral("Delta")));
    bench::Report("  the map alone", maps);
    bench::Report("  the map alone, coloured by sector", sector_maps);
    bench::Report("  the delta plot alone (8 curves)", delta_plots);
    bench::Report("  the two trace plots alone (9 curves each)", plots);

    const auto move = [](QWidget* widget, QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    for (TDistance_Plot_View* each : std::vector<TDistance_Plot_View*>{plot, window.Trace_Panel->Speed_Plot,
                                                                       window.Trace_Panel->Channel_Plot})
        each->Fit();
    window.View->Fit();
    repaint();
    std::vector<double> cursors;
    const QSizeF size = plot->size();
    for (int step = 0; step < 300; ++step) {
        const double distance = length * (step + 0.5) / 300;
        QElapsedTimer timer;
        timer.start();
        move(plot, {plot->X_Of(size, distance), size.height() / 2});
        repaint();
        cursors.push_back(bench::Ms(timer));
    }
    bench::Report("the linked cursor moved: 9 cars, 3 plots", cursors);
    return 0;
}
