// The delta of a comparison in the track view: Delta in "Colour by", the plot under the map and
// its cursor linked with the map, the laps compared, the tables and their stretches, the picture.

#include "Delta_Drawing.h"
#include "Delta_Maker.h"
#include "Delta_Plot_View.h"
#include "Delta_Text.h"
#include "Loss_Model.h"
#include "Mini_Sector_Model.h"
#include "Qt_Palette.h"
#include "Slip_Colouring.h"
#include "Track_Fixture.h"
#include "Track_View.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>

#include <cmath>

using namespace trailscope;
using namespace trailscope::test;

namespace {

bool Same_Place(const TPlane_Point& a, const TPlace& b) {
    return std::abs(a.X - b[0]) < 1e-9 && std::abs(a.Y - b[1]) < 1e-9;
}

} // namespace

class Track_Delta_Test : public TTrack_Fixture {
    Q_OBJECT

    const TTime_Delta& Made() const { return *window->Delta()->Delta; }
    void Compare_Demo() {
        Show(demo);
        Open_Other(Rival_File);
        QVERIFY(window->Delta());
    }
    void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        Wait_Built();
    }

  private slots:
    void a_comparison_brings_the_delta_and_clearing_takes_it_away() {
        Show(demo);
        QCOMPARE(window->Colouring_Box->findText(QStringLiteral("Delta")), -1);
        QVERIFY(!window->Delta_Panel->isVisible());
        Open_Other(Rival_File);
        QVERIFY(window->Delta());
        QVERIFY(window->Delta_Panel->isVisible() && window->Delta_Panel->Mini_Sector_Table->isVisible());
        QCOMPARE(Made().Reference_Lap, 0);
        // The whole race ends where the comparison's total says.
        QCOMPARE(window->Delta_Panel->Status->text(), QStringLiteral("Whole race: +0.12 s at the end"));
        QCOMPARE(window->Delta_Panel->Mini_Sector_Model->rowCount(), int(Made().Mini_Sectors.size()));
        // Where the rival loses most (T1 and the straight after it, every lap) and gains most (the
        // straight out of T7, where its top speed is higher), corners and straights with why.
        QCOMPARE(window->Delta_Panel->Loss_Model->rowCount(), int(TLoss_Model::Most));
        QVERIFY(window->Delta_Panel->Loss_Model->index(0, 0).data().toString().contains(
            QStringLiteral(", T1: +0.05 s, entry ")));
        QCOMPARE(window->Delta_Panel->Gain_Model->rowCount(), int(TLoss_Model::Most));
        QVERIFY(window->Delta_Panel->Gain_Table->isVisible());
        QVERIFY(window->Delta_Panel->Gain_Model->index(0, 0).data().toString().contains(
            QStringLiteral(", T7 exit to T8: -0.06 s, exit of T7 ")));
        QCOMPARE(window->Delta_Panel->Plot->Delta(), window->Delta()->Delta);
        window->Colouring_Box->setCurrentIndex(window->Colouring_Box->findText(QStringLiteral("Delta")));
        QCOMPARE(window->View->Picture.Colouring, TColouring::Delta);
        QCOMPARE(window->View->Picture.Slip(), window->Delta()->Slip);

        window->Clear_Comparison();
        QVERIFY(!window->Delta() && !window->View->Picture.Slip());
        QCOMPARE(window->Colouring_Box->findText(QStringLiteral("Delta")), -1);
        QCOMPARE(window->View->Picture.Colouring, TColouring::Sector);
        QVERIFY(!window->Delta_Panel->isVisible());
        QCOMPARE(window->Delta_Panel->Mini_Sector_Model->rowCount(), 0);
        QVERIFY(!window->Delta_Panel->Plot->Delta());
    }

    // Lap 2's records in the colour of their slip step, the compared line under them.
    void delta_colouring_draws_each_records_slip_step() {
        Compare_Demo();
        window->Colouring_Box->setCurrentIndex(window->Colouring_Box->findText(QStringLiteral("Delta")));
        const QImage image = window->View->grab().toImage();
        const TSlip_Colouring& slip = *window->Delta()->Slip;
        const TTrack& track = window->View->Picture.Track();
        int checked = 0;
        for (std::size_t i = 2; i + 2 < track.Points.size(); i += 7) {
            // Amid a run of one step, away from the start marker and where the rival runs close by.
            if (track.Points[i].Lap != 2 || slip.Steps[i - 2] != slip.Steps[i] ||
                slip.Steps[i + 2] != slip.Steps[i])
                continue;
            const QPointF at = Screen_Of(window->View->Picture, View_Size(), i);
            QVERIFY2(Drawn_Near(image, at, Slip_Step_QColor(slip.Steps[i], slip.Scale)),
                     qPrintable(QStringLiteral("record %1, step %2").arg(i).arg(slip.Steps[i])));
            ++checked;
        }
        QVERIFY(checked > 20);
    }

    void the_plots_cursor_and_the_map_point_at_one_place() {
        Compare_Demo();
        const QSizeF plot = window->Delta_Panel->Plot->size();
        // On the plot in sector 1: both cars marked on the map where the delta puts them.
        Move_Over(window->Delta_Panel->Plot, {window->Delta_Panel->Plot->X_Of(plot, 600), plot.height() / 2});
        QVERIFY(window->Delta_Panel->Plot->Cursor());
        const TDelta_Sample at = Made().At(*window->Delta_Panel->Plot->Cursor());
        QVERIFY(window->View->Picture.Cars);
        QVERIFY(Same_Place(window->View->Picture.Cars->Reference, at.Reference_Place));
        QVERIFY(Same_Place(window->View->Picture.Cars->Others.at(0), at.Other_Place));
        QVERIFY(window->Info_Line->text().startsWith(QStringLiteral("At ")));
        // its times from the race's start, as the delta counts them, and said so
        QVERIFY(window->Info_Line->text().contains(
            QStringLiteral("the reference %1 s into the race").arg(at.Reference_Time, 0, 'f', 3)));
        const QPointF ring =
            window->View->Picture.To_Screen(View_Size(), at.Reference_Place[0], at.Reference_Place[1]);
        QVERIFY(Drawn_Near(window->View->grab().toImage(), ring + QPointF(8, 0), QColor(0x15, 0x65, 0xc0)));
        Leave(window->Delta_Panel->Plot);
        QVERIFY(!window->View->Picture.Cars && !window->Delta_Panel->Plot->Cursor());

        // On the map, a record of lap 2: the plot's cursor at its distance, and the cars there.
        const TTrack& track = window->View->Picture.Track();
        std::size_t record = 0;
        while (track.Points[record].Lap != 2)
            ++record;
        record += 40;
        Move_Over(window->View, Screen_Of(window->View->Picture, View_Size(), record));
        QCOMPARE(window->View->Picture.Hovered, record);
        // the distance the demo's plan drove from its record at the start to this one, in 3D
        const ghostgen::TGhost_Plan plan = ghostgen::Demo_Ghost();
        std::size_t k = 0;
        while (k < record && plan.Records[k].Time != plan.Before_Race)
            ++k;
        QVERIFY2(k < record, "the demo's plan has a record at the race's start");
        double distance = 0;
        for (; k < record; ++k) {
            const ghostgen::TRecord &a = plan.Records[k], &b = plan.Records[k + 1];
            distance += std::hypot(b.X - a.X, b.Y - a.Y, b.Z - a.Z) / 65536.0;
        }
        QVERIFY(window->Delta_Panel->Plot->Cursor());
        QVERIFY2(std::abs(*window->Delta_Panel->Plot->Cursor() - distance) < 1e-6,
                 qPrintable(
                     QStringLiteral("%1 m, not %2").arg(*window->Delta_Panel->Plot->Cursor()).arg(distance)));
        QVERIFY(window->View->Picture.Cars);
        QVERIFY(Same_Place(window->View->Picture.Cars->Reference,
                           Made().At(*window->Delta_Panel->Plot->Cursor()).Reference_Place));
        QVERIFY(window->Info_Line->text().contains(QStringLiteral(" · delta +")));
        // Off the line: no place on the plot.
        Move_Over(window->View, {2, 2});
        QVERIFY(!window->Delta_Panel->Plot->Cursor() && !window->View->Picture.Cars);
    }

    void laps_chosen_are_compared_and_what_cannot_be_says_why() {
        Compare_Demo();
        Choose(window->Delta_Panel->Reference_Lap_Box, 2);
        // A lap against a lap: the other's follows the reference's from the whole race.
        QCOMPARE(window->Delta_Panel->Other_Lap_Box->currentIndex(), 2);
        QCOMPARE(Made().Reference_Lap, 2);
        QCOMPARE(Made().Other_Lap, 2);
        Choose(window->Delta_Panel->Other_Lap_Box, 3);
        QCOMPARE(Made().Reference_Lap, 2);
        QCOMPARE(Made().Other_Lap, 3);
        QCOMPARE(window->Delta_Panel->Status->text().left(23), QStringLiteral("Lap 2 against lap 3: +0"));
        // In a narrow window the status still shows whole, the delta at its end included.
        window->resize(900, window->height());
        QTRY_COMPARE(window->width(), 900);
        const QRect room = window->Delta_Panel->Status->contentsRect();
        QVERIFY(room.contains(window->Delta_Panel->Status->fontMetrics().boundingRect(
            room, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, window->Delta_Panel->Status->text())));
        QCOMPARE(
            window->Delta_Panel->Mini_Sector_Model->index(0, TMini_Sector_Model::Lap_Column).data().toInt(),
            2);
        Choose(window->Delta_Panel->Other_Lap_Box, 0);
        QCOMPARE(window->Delta_Panel->Reference_Lap_Box->currentIndex(), 0);
        QCOMPARE(Made().Reference_Lap, 0);

        // A rival without a time for its third lap: said under the map, no box, nothing drawn.
        ghostgen::TGhost_Plan two_laps = ghostgen::Demo_Rival();
        two_laps.Sectors[2] = {};
        ghostgen::Write_File((*dir / "two_laps.SEQ").string(), ghostgen::Build_Ghost(two_laps));
        Choose(window->Delta_Panel->Reference_Lap_Box, 1);
        Open_Other(*dir / "two_laps.SEQ");
        QVERIFY(window->Delta());
        Choose(window->Delta_Panel->Other_Lap_Box, 3);
        QVERIFY(!window->Delta());
        QCOMPARE(window->Delta_Panel->Status->text(),
                 QStringLiteral("No delta: the other ghost's header has no time for lap 3"));
        QVERIFY(fake->Errors.isEmpty());
        QVERIFY(!window->Delta_Panel->Plot->Delta() && !window->View->Picture.Slip());
        QCOMPARE(window->Delta_Panel->Mini_Sector_Model->rowCount(), 0);
        Choose(window->Delta_Panel->Other_Lap_Box, 2);
        QVERIFY(window->Delta());
    }

    // While a delta is made the plot says so, not how to get one; once made, it is drawn.
    void the_plot_says_while_the_delta_is_made() {
        Show(demo);
        QCOMPARE(window->Delta_Panel->Plot->Note(),
                 QStringLiteral("Compare with a second ghost to see the delta"));
        Compare_Demo();
        window->Delta_Panel->Reference_Lap_Box->setCurrentIndex(2); // starts a delta of lap 2
        QVERIFY(window->Computing_Delta());
        QVERIFY(!window->Delta_Panel->Plot->Delta());
        QCOMPARE(window->Delta_Panel->Plot->Note(), QStringLiteral("Making the delta\u2026"));
        Wait_Built();
        QCOMPARE(window->Delta_Panel->Plot->Delta(), window->Delta()->Delta);
    }

    // A ghost of another track: why there is no delta, under the map and in the plot; no
    // numbers of it anywhere.
    void a_ghost_of_another_track_gives_no_numbers() {
        Compare_Demo();
        const ghostgen::TDelta_Fixture eight = [] {
            for (const ghostgen::TDelta_Fixture& f : ghostgen::Delta_Fixtures())
                if (f.Name == "figure_eight_bridge")
                    return f;
            return ghostgen::TDelta_Fixture{};
        }();
        ghostgen::Write_File((*dir / "eight.SEQ").string(),
                             ghostgen::Build_Ghost(ghostgen::Closed_Run_Ghost(eight.Reference)));
        Open_Other(*dir / "eight.SEQ");
        QVERIFY(!window->Delta());
        const QString why =
            QStringLiteral("No delta: the other ghost is off the reference's line over 100% of "
                           "the race: it is of another track or route, and the two cannot be "
                           "compared");
        QCOMPARE(window->Delta_Panel->Status->text(), why);
        QCOMPARE(window->Delta_Panel->Plot->Note(), why);
        QVERIFY(!window->Delta_Panel->Plot->Delta() && !window->View->Picture.Slip());
        QCOMPARE(window->Delta_Panel->Loss_Model->rowCount() +
                     window->Delta_Panel->Mini_Sector_Model->rowCount(),
                 0);
        QVERIFY(fake->Errors.isEmpty());
    }

    // A row's stretch fills the plot and the map; with "Map follows the plot", so does the plot's
    // own range.
    void a_row_shows_its_stretch_and_the_map_can_follow_the_plot() {
        Compare_Demo();
        const double fitted = window->View->Picture.Scale();
        const QModelIndex row = window->Delta_Panel->Mini_Sector_Model->index(30, 0);
        window->Delta_Panel->Mini_Sector_Table->scrollTo(row);
        QTest::mouseClick(window->Delta_Panel->Mini_Sector_Table->viewport(), Qt::LeftButton, {},
                          window->Delta_Panel->Mini_Sector_Table->visualRect(row).center());
        const TMini_Sector& mini = Made().Mini_Sectors[30];
        QCOMPARE(window->Delta_Panel->Plot->From(), mini.From);
        QCOMPARE(window->Delta_Panel->Plot->To(), mini.To);
        const auto shown = [&](double distance) {
            const TDelta_Sample at = Made().At(distance);
            const QPointF p =
                window->View->Picture.To_Screen(View_Size(), at.Reference_Place[0], at.Reference_Place[1]);
            return QRectF(QPointF(0, 0), View_Size()).contains(p);
        };
        QVERIFY(window->View->Picture.Scale() > 3 * fitted);
        for (const double at : {mini.From, (mini.From + mini.To) / 2, mini.To})
            QVERIFY(shown(at));
        QVERIFY(!shown(mini.From - 300) || !shown(mini.To + 300));

        // Following: a wheel notch out on the plot widens the map with it.
        window->Delta_Panel->Map_Follows_Box->setChecked(true);
        const double zoomed = window->View->Picture.Scale();
        const QPointF middle(
            window->Delta_Panel->Plot->X_Of(window->Delta_Panel->Plot->size(), (mini.From + mini.To) / 2),
            60);
        QWheelEvent out(middle, window->Delta_Panel->Plot->mapToGlobal(middle), {}, {0, -120 * 6},
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->Delta_Panel->Plot, &out);
        QVERIFY(window->View->Picture.Scale() < zoomed);
        QVERIFY(shown(window->Delta_Panel->Plot->From()) && shown(window->Delta_Panel->Plot->To()));
        // Not following: the map stays.
        window->Delta_Panel->Map_Follows_Box->setChecked(false);
        const double kept = window->View->Picture.Scale();
        QApplication::sendEvent(window->Delta_Panel->Plot, &out);
        QCOMPARE(window->View->Picture.Scale(), kept);

        // A loss's row likewise.
        const QModelIndex loss = window->Delta_Panel->Loss_Model->index(0, 0);
        QTest::mouseClick(window->Delta_Panel->Loss_Table->viewport(), Qt::LeftButton, {},
                          window->Delta_Panel->Loss_Table->visualRect(loss).center());
        const QPointF piece = loss.data(Distance_Range_Role).toPointF();
        QCOMPARE(window->Delta_Panel->Plot->From(), piece.x());
        QCOMPARE(window->Delta_Panel->Plot->To(), piece.y());
        // One row marked, the one shown.
        QVERIFY(!window->Delta_Panel->Mini_Sector_Table->selectionModel()->hasSelection());
        QVERIFY(window->Delta_Panel->Loss_Table->selectionModel()->isSelected(loss));
    }

    // On the whole map the three laps lie within a pixel of one another: the pointer takes the
    // lap the plot shows, so that the plot's cursor stays within its range.
    void the_map_under_the_pointer_is_the_lap_the_plot_shows() {
        Compare_Demo();
        for (int lap = 1; lap <= 3; ++lap) {
            const auto mini =
                std::find_if(Made().Mini_Sectors.begin(), Made().Mini_Sectors.end(),
                             [&](const TMini_Sector& m) { return m.Lap == lap && m.Index == 12; });
            QVERIFY(mini != Made().Mini_Sectors.end());
            window->Show_Stretch(mini->From, mini->To);
            window->View->Fit();
            for (const double share : {0.25, 0.5, 0.75}) {
                const TDelta_Sample at = Made().At(mini->From + (mini->To - mini->From) * share);
                Move_Over(window->View, window->View->Picture.To_Screen(View_Size(), at.Reference_Place[0],
                                                                        at.Reference_Place[1]));
                const QString where = QStringLiteral("lap %1 at %2").arg(lap).arg(at.Distance);
                QVERIFY2(window->View->Picture.Hovered, qPrintable(where));
                QVERIFY2(window->View->Picture.Track().Points[*window->View->Picture.Hovered].Lap == lap,
                         qPrintable(where));
                const std::optional<double> cursor = window->Delta_Panel->Plot->Cursor();
                QVERIFY2(cursor && *cursor >= mini->From && *cursor <= mini->To, qPrintable(where));
            }
        }
        // Away from the plot's range (lap 3's mini-sector 12) a record is still found: near the
        // start, the nearest.
        const TTrack& track = window->View->Picture.Track();
        std::size_t record = 0;
        while (track.Points[record].Lap != 1)
            ++record;
        record += 40;
        Move_Over(window->View, Screen_Of(window->View->Picture, View_Size(), record));
        QVERIFY(window->View->Picture.Hovered);
    }

    // Under a heading naming the ghosts, the laps and the delta: the map as the screen shows it, and
    // the plot as wide under it.
    void the_saved_picture_has_a_heading_the_map_and_the_plot_under_it() {
        Compare_Demo();
        const TFile_Name file = Name_Of(*dir / "delta.png");
        window->Save_Picture_To(file);
        const QImage saved = QImage(file.Shown).convertToFormat(QImage::Format_RGB32);
        const QSize map = window->View->size(), plot(map.width(), window->Delta_Panel->Plot->height());
        const int top = saved.height() - map.height() - plot.height();
        QCOMPARE(saved.width(), map.width());
        QVERIFY2(top >= 30, qPrintable(QString::number(top)));
        // The heading has text on white.
        const QImage heading = saved.copy(QRect(0, 0, map.width(), top));
        QCOMPARE(heading.pixelColor(0, 0), QColor(Qt::white));
        int inked = 0;
        for (int y = 0; y < heading.height(); ++y)
            for (int x = 0; x < heading.width(); ++x)
                inked += heading.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(inked > 100);
        QCOMPARE(saved.copy(QRect(QPoint(0, top), map)),
                 window->View->grab().toImage().convertToFormat(QImage::Format_RGB32));
        // The plot drawn as wide as the map: its zero line where the plot's own mapping puts it.
        QImage alone(plot, QImage::Format_RGB32);
        {
            QPainter painter(&alone);
            window->Delta_Panel->Plot->Paint(painter, plot);
        }
        QCOMPARE(saved.copy(QRect(QPoint(0, top + map.height()), plot)), alone);
    }

    // An SVG's heading is text: the ghosts, the laps compared and the delta at the end, as the
    // command line's picture of the delta names them, for a lap and for the race.
    void the_saved_svg_names_the_ghosts_the_laps_and_the_delta() {
        Compare_Demo();
        for (const int lap : {0, 2}) {
            Choose(window->Delta_Panel->Reference_Lap_Box, lap);
            const TFile_Name file = Name_Of(*dir / ("delta" + std::to_string(lap) + ".svg"));
            window->Save_Picture_To(file);
            const std::string svg = test::Read_Whole(file.Bytes);
            const std::string heading =
                lap == 0 ? "Where Demo_Rival.SEQ gains and loses against Demo_Loop.SEQ, the whole race"
                         : "Where Demo_Rival.SEQ gains and loses against Demo_Loop.SEQ, lap 2 against lap 2";
            QVERIFY2(svg.find(heading) != std::string::npos, heading.c_str());
            const std::string status = QString_To_Utf8(window->Delta_Panel->Status->text());
            QVERIFY2(status.find(" s at the end") != std::string::npos &&
                         svg.find(status) != std::string::npos,
                     status.c_str());
        }
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Delta_Test)
#include "Track_Delta_Test.moc"
