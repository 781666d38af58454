// The speed traces and the corners in the track view: the traces under the delta plot sharing its
// range and cursor, the channel chosen for the third plot, the corners banded on the plots and
// numbered on the map, the corner table and its rows, every car marked from any plot.

#include "Corner_Export.h"
#include "Corner_Model.h"
#include "Delta_Plot_View.h"
#include "Qt_Palette.h"
#include "Shown_Number.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Fixture.h"
#include "Track_View.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QTableView>

#include <cmath>

using namespace trailscope;
using namespace trailscope::test;

namespace {

// A curve drawn smooth a pixel and a half wide comes near its colour within a pixel or two.
bool Coloured_Near(const QImage& image, QPointF at, QColor colour, int tolerance) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (image.rect().contains(p) && Near(image.pixelColor(p), colour, tolerance))
                return true;
        }
    return false;
}

bool Coloured_Within(const QImage& image, QPointF at, QColor colour, int tolerance, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            if (image.rect().contains(p) && Near(image.pixelColor(p), colour, tolerance))
                return true;
        }
    return false;
}

bool Same_Place(const TPlane_Point& a, double x, double y) {
    return std::abs(a.X - x) < 1e-9 && std::abs(a.Y - y) < 1e-9;
}

struct TLoaded {
    std::shared_ptr<const TTrack> Track;
    TGhost_Race Race;
};

TLoaded Loaded(const fs::path& file) {
    const TGhost ghost = Load(file);
    const TImage_Source source(ghost.Image, ghost.Kind);
    return {std::make_shared<const TTrack>(Build_Track(source)), source.Race()};
}

} // namespace

class Track_Traces_Test : public TTrack_Fixture {
    Q_OBJECT

    TTrace_Panel* Panel() const { return window->Trace_Panel; }
    const TPrepared_Traces& Traces() const { return *Panel()->Traces(); }
    void Compare_Demo() {
        Show(demo);
        Open_Other(Rival_File);
        QVERIFY(window->Delta() && Panel()->Traces());
    }
    std::vector<TDistance_Plot_View*> Plots() const {
        return {window->Delta_Panel->Plot, Panel()->Speed_Plot, Panel()->Channel_Plot};
    }

  private slots:
    void a_comparison_shows_both_speed_traces_in_their_colours_and_the_corners() {
        Compare_Demo();
        QVERIFY(Panel()->isVisible() && Panel()->Speed_Plot->isVisible() &&
                Panel()->Channel_Plot->isVisible());
        // Made with the delta: its traces, the reference's and the other's.
        QCOMPARE(Panel()->Traces(), window->Delta()->Traces);
        QCOMPARE(Traces().Traces.size(), std::size_t(2));
        const std::vector<TCorner>& corners = Traces().Corners.Corners;
        QVERIFY(corners.size() >= 3);

        // Zoomed onto each corner: it is banded on every plot with its number low in the band, and
        // each ghost's speed shows in its colour where the two curves lie apart.
        TTrace_Plot_View* plot = Panel()->Speed_Plot;
        const QSizeF size = plot->size();
        std::size_t apart = 0;
        for (std::size_t c = 0; c < corners.size(); ++c) {
            const TCorner& corner = corners[c];
            window->Show_Corner(int(c));
            for (TDistance_Plot_View* view : Plots()) {
                QCOMPARE(view->Corners().size(), corners.size());
                view->Set_Cursor(std::nullopt); // its readout would hide what lies behind it
                const QImage shot = view->grab().toImage();
                const QRectF area = TDistance_Plot_View::Plot_Area(view->size());
                const int entry = int(view->X_Of(view->size(), corner.Entry)) + 1,
                          exit = int(view->X_Of(view->size(), corner.Exit)) - 1;
                int banded = 0, numbered = 0;
                for (int x = entry; x < exit; ++x) {
                    bool band = false; // in its upper half, which the sectors' labels and lines leave
                    for (int y = int(area.top() + 2); y < int(area.center().y()) && !band; ++y)
                        band = Near(shot.pixelColor(QPoint(x, y)), Qt_Colour(Corner_Band_Colour), 2);
                    banded += band;
                    for (int y = int(area.bottom() - 24); y < int(area.bottom() - 6); ++y)
                        numbered += Near(shot.pixelColor(QPoint(x, y)), Qt_Colour(Corner_Text_Colour), 40);
                }
                const QString what = view->objectName() + QStringLiteral(" T%1").arg(corner.Number);
                QVERIFY2(exit - entry > 40, qPrintable(what));
                QVERIFY2(banded > (exit - entry) * 8 / 10, qPrintable(what));
                QVERIFY2(numbered > 5, qPrintable(what));
            }
            const QImage image = plot->grab().toImage();
            for (const double d : Traces().Traces[0].Distance) {
                if (d < plot->From() || d > plot->To())
                    continue;
                const double mine = Trace_Value_At(Traces().Traces[0], TTrace_Channel::Speed, d),
                             theirs = Trace_Value_At(Traces().Traces[1], TTrace_Channel::Speed, d);
                if (std::isnan(mine) || std::isnan(theirs) ||
                    std::abs(plot->Y_Of(size, mine) - plot->Y_Of(size, theirs)) < 8)
                    continue;
                const double x = plot->X_Of(size, d);
                QVERIFY2(Coloured_Near(image, {x, plot->Y_Of(size, mine)}, Qt_Colour(Ghost_Colour(0)), 40),
                         qPrintable(QStringLiteral("the reference at %1").arg(d)));
                QVERIFY2(Coloured_Near(image, {x, plot->Y_Of(size, theirs)}, Qt_Colour(Ghost_Colour(1)), 40),
                         qPrintable(QStringLiteral("the other at %1").arg(d)));
                ++apart;
            }
        }
        QVERIFY(apart > 5);
        window->View->Fit();
        window->View->Picture.Cars.reset(); // the ring of the last would hide its apex
        // And numbered on the map at its apex, once: every lap's T3 is the same bend.
        const auto first_lap = static_cast<std::size_t>(std::count_if(
            corners.begin(), corners.end(), [&](const TCorner& c) { return c.Lap == corners.front().Lap; }));
        QVERIFY(first_lap < corners.size());
        QCOMPARE(window->View->Picture.Corner_Labels.size(), first_lap);
        const QImage map = window->View->grab().toImage();
        for (std::size_t i = 0; i < first_lap; ++i) {
            const TChannel_Sample apex = Traces().Reference->At(corners[i].Apex);
            QCOMPARE(window->View->Picture.Corner_Labels[i].Text,
                     QStringLiteral("T%1").arg(corners[i].Number));
            QVERIFY(Same_Place(window->View->Picture.Corner_Labels[i].At, apex.X, apex.Y));
            // Outside the bend, where it hides no part of the line.
            const TPlane_Point out = window->View->Picture.Corner_Labels[i].Outward;
            const QPointF at = window->View->Picture.To_Screen(View_Size(), apex.X, apex.Y);
            QVERIFY(
                Coloured_Within(map, at + QPointF(out.X, -out.Y) * 14, Qt_Colour(Corner_Text_Colour), 30, 6));
        }
    }

    // Every number of the table from the track library's own functions on the same files.
    void the_corner_table_says_what_the_track_library_finds() {
        Compare_Demo();
        const TLoaded reference = Loaded(demo), other = Loaded(Rival_File);
        const TChannels ours = Compute_Channels(reference.Track, reference.Race);
        const TTime_Delta delta = Compute_Delta(reference.Track, reference.Race, other.Track, other.Race);
        const TChannels theirs = Compute_Channels(other.Track, other.Race, delta.Other_Lap);
        const std::vector<TCorner> corners = Find_Corners(ours);
        const std::vector<TCorner_Run> runs[] = {Reference_Runs(ours, corners),
                                                 Other_Runs(theirs, delta, corners)};
        const TCorner_Model& model = *Panel()->Corner_Model;
        QCOMPARE(model.rowCount(), int(corners.size() * 2));
        const auto cell = [&](int row, int column) { return model.index(row, column).data().toString(); };
        // The window shows each number with the command line's digits.
        const TCorner_Table table{0, corners, {runs[0], runs[1]}};
        const auto text = [](const std::string& shown) { return QString::fromStdString(shown); };
        for (std::size_t c = 0; c < corners.size(); ++c) {
            const TCorner& corner = corners[c];
            const int first = int(c * 2);
            QCOMPARE(cell(first, TCorner_Model::Corner_Column), QStringLiteral("T%1").arg(corner.Number));
            QCOMPARE(cell(first, TCorner_Model::Lap_Column), QString::number(corner.Lap));
            QCOMPARE(cell(first, TCorner_Model::Turn_Column),
                     corner.Left ? QStringLiteral("left") : QStringLiteral("right"));
            QCOMPARE(cell(first, TCorner_Model::Radius_Column),
                     text(Shown_Text(corner.Radius, TQuantity::Distance)));
            QVERIFY(cell(first + 1, TCorner_Model::Corner_Column).isEmpty());
            for (int g = 0; g < 2; ++g) {
                const std::vector<std::string> shown = Corner_Cells(table, c, std::size_t(g));
                const int row = first + g;
                QCOMPARE(model.index(row, 0).data(Corner_Role).toInt(), int(c));
                QCOMPARE(cell(row, TCorner_Model::Lift_Column), text(shown[Lift_Cell]));
                QCOMPARE(cell(row, TCorner_Model::Braking_Column), text(shown[Braking_Cell]));
                QCOMPARE(cell(row, TCorner_Model::Entry_Column), text(shown[Entry_Cell]));
                QCOMPARE(cell(row, TCorner_Model::Min_Column),
                         text(shown[Slowest_Cell]) + QStringLiteral(" at ") + text(shown[Slowest_At_Cell]));
                QCOMPARE(cell(row, TCorner_Model::Exit_Column), text(shown[Exit_Cell]));
                QCOMPARE(cell(row, TCorner_Model::Time_Column), text(shown[Time_Cell]));
            }
            QCOMPARE(cell(first + 1, TCorner_Model::Delta_Column),
                     text(Corner_Cells(table, c, 1)[Delta_Cell]));
            QCOMPARE(cell(first + 1, TCorner_Model::Words_Column),
                     QString::fromStdString(Corner_Text(corner, runs[0][c], runs[1][c], true)));
            QVERIFY(cell(first, TCorner_Model::Words_Column).isEmpty());
        }
        QCOMPARE(cell(0, TCorner_Model::Ghost_Column), QStringLiteral("Demo_Loop.SEQ"));
        QCOMPARE(cell(1, TCorner_Model::Ghost_Column), QStringLiteral("Demo_Rival.SEQ"));
    }

    // A corner's row: every plot zoomed onto it with the cursor pinned at its apex, the map fitted
    // to it and both cars marked there.
    void a_click_on_a_corner_row_shows_that_corner_everywhere() {
        Compare_Demo();
        const double fitted = window->View->Picture.Scale();
        QTableView* table = Panel()->Corner_Table;
        const QModelIndex row =
            Panel()->Corner_Model->index(2 * 1 + 1, TCorner_Model::Ghost_Column); // T2, the other's
        table->scrollTo(row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(row).center());
        const TCorner& corner = Traces().Corners.Corners[1];
        QCOMPARE(corner.Number, 2);
        for (TDistance_Plot_View* plot : Plots()) {
            QVERIFY2(plot->From() <= corner.Entry && plot->To() >= corner.Exit,
                     qPrintable(plot->objectName()));
            QVERIFY(plot->To() - plot->From() < 3 * (corner.Exit - corner.Entry) + 41);
            QCOMPARE(plot->Cursor(), std::optional<double>(corner.Apex));
            QVERIFY(plot->Pinned());
        }
        QVERIFY(window->View->Picture.Scale() > fitted * 1.5);
        const TDelta_Sample at = window->Delta()->Delta->At(corner.Apex);
        QVERIFY(window->View->Picture.Cars);
        QVERIFY(
            Same_Place(window->View->Picture.Cars->Reference, at.Reference_Place[0], at.Reference_Place[1]));
        QVERIFY(Same_Place(window->View->Picture.Cars->Others.at(0), at.Other_Place[0], at.Other_Place[1]));
        // The apex in sight on the map.
        const QPointF apex =
            window->View->Picture.To_Screen(View_Size(), at.Reference_Place[0], at.Reference_Place[1]);
        QVERIFY(QRectF(QPointF(0, 0), View_Size()).contains(apex));
    }

    void the_third_plot_shows_the_channel_chosen() {
        Compare_Demo();
        struct TCase {
            int index;
            TTrace_Channel channel;
        } cases[] = {
            {1, TTrace_Channel::Lat_Accel}, {2, TTrace_Channel::Elevation}, {0, TTrace_Channel::Long_Accel}};
        TTrace_Plot_View* plot = Panel()->Channel_Plot;
        const QSizeF size = plot->size();
        window->Show_Corner(0);
        for (const TCase& c : cases) {
            Panel()->Channel_Box->setCurrentIndex(c.index);
            QCOMPARE(plot->Channel(), c.channel);
            const TPlot& shown = plot->Plot(size);
            QCOMPARE(shown.Y.Label, Trace_Label(c.channel));
            // The range and cursor stay; the curve is the channel's.
            QCOMPARE(plot->Cursor(), std::optional<double>(Traces().Corners.Corners[0].Apex));
            QVERIFY(!shown.Runs.empty());
            for (const TPlot_Run& run : shown.Runs)
                for (const TPlot_Point& p : run.Points)
                    QCOMPARE(p.Y, Trace_Value_At(Traces().Traces[run.Series], c.channel, p.X));
        }
        // The speed plot keeps its speed.
        QCOMPARE(Panel()->Speed_Plot->Channel(), TTrace_Channel::Speed);
    }

    // The pointer on a trace puts the cursor on every plot and every car on the map; a click pins
    // it on all of them.
    void the_pointer_on_a_trace_marks_every_car() {
        Compare_Demo();
        TTrace_Plot_View* plot = Panel()->Channel_Plot;
        Move_Over(plot, {plot->X_Of(plot->size(), 900), plot->height() / 2.0});
        QVERIFY(plot->Cursor());
        const double d = *plot->Cursor();
        for (TDistance_Plot_View* view : Plots())
            QCOMPARE(view->Cursor(), std::optional<double>(d));
        const TDelta_Sample at = window->Delta()->Delta->At(d);
        QVERIFY(window->View->Picture.Cars);
        QVERIFY(
            Same_Place(window->View->Picture.Cars->Reference, at.Reference_Place[0], at.Reference_Place[1]));
        QVERIFY(Same_Place(window->View->Picture.Cars->Others.at(0), at.Other_Place[0], at.Other_Place[1]));
        Leave(plot);
        for (TDistance_Plot_View* view : Plots())
            QVERIFY(!view->Cursor());
        QVERIFY(!window->View->Picture.Cars);

        QTest::mouseClick(Panel()->Speed_Plot, Qt::LeftButton, {},
                          QPoint(int(plot->X_Of(plot->size(), 700)), 60));
        for (TDistance_Plot_View* view : Plots())
            QVERIFY(view->Pinned() && view->Cursor());
        // Pinned: the pointer over another plot leaves the cursor where it is.
        const double pinned = *window->Delta_Panel->Plot->Cursor();
        Move_Over(window->Delta_Panel->Plot, {window->Delta_Panel->Plot->X_Of(plot->size(), 1200), 60.0});
        QCOMPARE(window->Delta_Panel->Plot->Cursor(), std::optional<double>(pinned));
    }

    // Alone, the reference's traces and corners; its car from the plots.
    void without_a_comparison_the_reference_is_traced_alone() {
        Show(demo);
        // The map keeps the window's width: the tables come with a comparison.
        QVERIFY(!window->Delta_Panel->isVisible() && Panel()->isVisible() &&
                !window->Side_Splitter->isVisible());
        QVERIFY(Panel()->Traces());
        QCOMPARE(Traces().Traces.size(), std::size_t(1));
        QCOMPARE(Panel()->Corner_Model->rowCount(), int(Traces().Corners.Corners.size()));
        TTrace_Plot_View* plot = Panel()->Speed_Plot;
        Move_Over(plot, {plot->X_Of(plot->size(), 500), plot->height() / 2.0});
        QVERIFY(plot->Cursor() && window->View->Picture.Cars);
        const TChannel_Sample at = Traces().Reference->At(*plot->Cursor());
        QVERIFY(Same_Place(window->View->Picture.Cars->Reference, at.X, at.Y));
        QVERIFY(window->View->Picture.Cars->Others.empty());
        QVERIFY(window->Info_Line->text().contains(QStringLiteral("units/s")));
        // A corner alone too: the plots and the map on it.
        window->Show_Corner(1);
        QCOMPARE(plot->Cursor(), std::optional<double>(Traces().Corners.Corners[1].Apex));

        // Compared, then cleared: the reference's own again.
        Open_Other(Rival_File);
        QCOMPARE(Traces().Traces.size(), std::size_t(2));
        window->Clear_Comparison();
        Wait_Built();
        QCOMPARE(Traces().Traces.size(), std::size_t(1));
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Traces_Test)

#include "Track_Traces_Test.moc"
