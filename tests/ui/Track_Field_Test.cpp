// Several ghosts compared at once in the track view: the list of them, each one's colour on the
// map, the plots and the tables, hiding and removing without making the others' deltas again, the
// most that can be compared, and the ideal lap of the field against its closed form.

#include "Delta_Panel.h"

#include "Delta_Plot_View.h"
#include "Mini_Sector_Model.h"
#include "Qt_Palette.h"
#include "Replay_Panel.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Fixture.h"
#include "Track_View.h"
#include <QComboBox>
#include <QLabel>

#include <QPushButton>
#include <QTableWidget>

#include <array>
#include <cmath>
#include <numbers>

using namespace trailscope;
using namespace trailscope::test;

namespace {

// Laps of 1000 units round a circle, in five stretches of 200 (five mini-sectors each) at a speed
// of each ghost's own: each ghost is fastest in a stretch of its own, so the best of every
// mini-sector and whose it was are known exactly. Each ghost goes round a little further out,
// so that their lines lie side by side on the map; the places p stay the same angle.
constexpr double Lap = 1000, Stretch = 200, Piece = Lap / 25;
constexpr std::array<std::array<double, 5>, 4> Speeds = {
    {{50, 40, 40, 40, 40}, {40, 50, 40, 40, 45}, {40, 40, 50, 40, 44}, {40, 40, 40, 50, 43}}};
// Whose each stretch's best is: the reference (0), then the others.
constexpr std::array<int, 5> Owners = {0, 1, 2, 3, 1};

ghostgen::TClosed_Run Circle_Run(std::size_t ghost) {
    const std::array<double, 5> speeds = Speeds[ghost];
    double lap_time = 0;
    for (const double speed : speeds)
        lap_time += Stretch / speed;
    ghostgen::TClosed_Run run;
    const double radius = Lap / (2 * std::numbers::pi) + 3.2 * static_cast<double>(ghost);
    run.Place = [radius](double p) -> std::array<double, 3> {
        const double angle = 2 * std::numbers::pi * p / Lap;
        return {radius * std::cos(angle), radius * std::sin(angle), 0};
    };
    run.Time = [speeds, lap_time](double p) {
        if (p <= 0)
            return p / speeds[0];
        const double laps = std::floor(p / Lap);
        double within = p - laps * Lap, time = laps * lap_time;
        for (std::size_t s = 0; s < speeds.size() && within > 0; ++s) {
            time += std::min(within, Stretch) / speeds[s];
            within -= Stretch;
        }
        return time;
    };
    for (int lap = 0; lap < 3; ++lap)
        run.Laps.push_back({lap * Lap + 300, lap * Lap + 600, lap * Lap + Lap});
    run.Pilot = "Driver" + std::to_string(ghost);
    return run;
}

} // namespace

class Track_Field_Test : public TTrack_Fixture {
    Q_OBJECT

    fs::path Write(std::size_t ghost) {
        const fs::path file = *dir / ("CIRCLE" + std::to_string(ghost) + ".SEQ");
        ghostgen::Write_File(file.string(),
                             ghostgen::Build_Ghost(ghostgen::Closed_Run_Ghost(Circle_Run(ghost))));
        return file;
    }
    // The reference and three others, each delta made.
    void Compare_Field() {
        Show(Write(0));
        for (std::size_t ghost = 1; ghost <= 3; ++ghost) {
            window->Open_Added(Name_Of(Write(ghost)));
            Wait_Built();
        }
        QCOMPARE(window->Other_Count(), std::size_t(3));
        QVERIFY2(window->Delta_Panel->Deltas().size() == 3, qPrintable(window->Delta_Panel->Status->text()));
    }
    // The points of the k-th other drawn in its colour on the map, of some sampled along it (the
    // line is dashed).
    int Drawn_In_Colour(std::size_t other) {
        const QImage image = window->View->grab().toImage();
        const TTrack& track = window->View->Picture.Other(other);
        int drawn = 0;
        for (std::size_t i = 0; i < track.Points.size(); i += 13)
            if (Drawn_Near(
                    image,
                    window->View->Picture.To_Screen(View_Size(), track.Points[i].X(), track.Points[i].Y()),
                    Qt_Colour(Ghost_Colour(other + 1))))
                ++drawn;
        return drawn;
    }

  private slots:
    void each_ghost_has_its_row_colour_line_curve_and_columns() {
        Compare_Field();
        QVERIFY(window->Ghost_List->isVisible());
        QCOMPARE(window->Ghost_List->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QTableWidgetItem* item = window->Ghost_List->item(row, 0);
            QCOMPARE(item->text(), QStringLiteral("CIRCLE%1.SEQ").arg(row + 1));
            QCOMPARE(item->checkState(), Qt::Checked);
            QCOMPARE(item->data(Qt::UserRole).value<QColor>(), Qt_Colour(Ghost_Colour(std::size_t(row) + 1)));
            QVERIFY(qobject_cast<QPushButton*>(window->Ghost_List->cellWidget(row, 1)));
            QVERIFY2(Drawn_In_Colour(std::size_t(row)) > 10, qPrintable(QString::number(row)));
        }
        QCOMPARE(window->View->Picture.Other_Count(), std::size_t(3));
        QCOMPARE(window->Delta_Panel->Plot->Curve_Count(), std::size_t(3));
        QCOMPARE(window->Trace_Panel->Traces()->Traces.size(), std::size_t(4));
        // The compare table: the reference's times, then a time and a delta for each.
        QCOMPARE(window->Compare_Model->columnCount(), TCompare_Model::Other_Time_Column(3));
        for (int other = 0; other < 3; ++other) {
            const int column = TCompare_Model::Other_Time_Column(std::size_t(other));
            QCOMPARE(window->Compare_Model->headerData(column, Qt::Horizontal).toString(),
                     QStringLiteral("CIRCLE%1.SEQ").arg(other + 1));
            QCOMPARE(window->Compare_Model->headerData(column + 1, Qt::Horizontal).toString(),
                     QStringLiteral("\u0394 s"));
        }
        // The race's total: each other's time against the reference's, by its own comparison.
        const QStringList total = Row(0);
        for (int other = 1; other < 3; ++other)
            QVERIFY(total.at(TCompare_Model::Other_Time_Column(std::size_t(other))) !=
                    total.at(TCompare_Model::Other_Time_Column(0)));
        const TMini_Sector_Model& minis = *window->Delta_Panel->Mini_Sector_Model;
        QCOMPARE(minis.columnCount(), TMini_Sector_Model::Reference_Column + 3 + 2);
        QCOMPARE(minis.headerData(minis.Field_Column(), Qt::Horizontal).toString(),
                 QStringLiteral("Best of all"));
        // The pointer on the delta plot marks every car on the map, each in its place among them.
        TDelta_Plot_View* plot = window->Delta_Panel->Plot;
        Move_Over(plot, {plot->X_Of(plot->size(), 1500), plot->height() / 2.0});
        QVERIFY(window->View->Picture.Cars);
        QCOMPARE(window->View->Picture.Cars->Ghosts, (std::vector<std::size_t>{0, 1, 2}));
    }

    // Where each mini-sector's best was made, in closed form: the sum of the best pieces and
    // whose they were, beside each ghost's own ideal lap.
    void the_ideal_lap_of_the_field_takes_each_best_piece() {
        Compare_Field();
        const TMini_Sector_Model& minis = *window->Delta_Panel->Mini_Sector_Model;
        const int field = minis.Field_Column();
        double pieces = 0;
        int checked = 0;
        for (int row = 0; row + 1 < minis.rowCount(); ++row) {
            const int index = minis.index(row, TMini_Sector_Model::Index_Column).data().toInt();
            const auto stretch = static_cast<std::size_t>((index - 1) * Piece / Stretch);
            const double best = Piece / Speeds[std::size_t(Owners[stretch])][stretch];
            const QModelIndex cell = minis.index(row, field);
            QCOMPARE(cell.data(Field_Ghost_Role).toInt(), Owners[stretch]);
            QVERIFY2(std::abs(cell.data(Seconds_Role).toDouble() - best) < 2e-3,
                     qPrintable(QStringLiteral("mini-sector %1: %2").arg(index).arg(cell.data().toString())));
            if (minis.index(row, TMini_Sector_Model::Lap_Column).data().toInt() == 1) {
                pieces += cell.data(Seconds_Role).toDouble();
                ++checked;
            }
        }
        QCOMPARE(checked, 25);
        const int ideal_row = minis.rowCount() - 1;
        QCOMPARE(minis.index(ideal_row, TMini_Sector_Model::Lap_Column).data().toString(),
                 QStringLiteral("Ideal"));
        const double field_time = minis.index(ideal_row, field).data(Seconds_Role).toDouble();
        QVERIFY(std::abs(field_time - pieces) < 1e-9);
        // 20 pieces at 50 units/s, five at 45.
        QVERIFY2(std::abs(field_time - (20 * Piece / 50 + 5 * Piece / 45)) < 0.02,
                 qPrintable(QString::number(field_time)));
        // Each ghost's own ideal lap is its one lap: the same every lap.
        for (std::size_t ghost = 0; ghost < 4; ++ghost) {
            double own = 0;
            for (const double speed : Speeds[ghost])
                own += Stretch / speed;
            const int column =
                ghost == 0 ? int(TMini_Sector_Model::Reference_Column) : minis.Other_Time_Column(ghost - 1);
            QVERIFY2(std::abs(minis.index(ideal_row, column).data(Seconds_Role).toDouble() - own) < 0.02,
                     qPrintable(QString::number(ghost)));
        }
    }

    // Hidden: no line, no curve, no car, nothing made again; removed: the others keep their deltas.
    // A ghost of another track added to three: it alone is left out, with its word in the list;
    // the three keep their deltas, curves, mini-sectors and corners; removed, all is as before.
    void a_ghost_of_another_track_is_left_out_alone() {
        Compare_Field();
        const auto deltas = window->Delta_Panel->Deltas();
        const int minis = window->Delta_Panel->Mini_Sector_Model->rowCount();
        window->Open_Added(Name_Of(demo));
        Wait_Built();
        QCOMPARE(window->Other_Count(), std::size_t(4));
        QCOMPARE(window->Delta_Panel->Deltas(),
                 (std::vector{deltas[0], deltas[1], deltas[2], decltype(deltas)::value_type()}));
        QCOMPARE(window->Delta_Panel->Plot->Curve_Count(), std::size_t(3));
        QCOMPARE(window->Delta_Panel->Mini_Sector_Model->rowCount(), minis);
        QCOMPARE(window->Ghost_List->item(3, 0)->text(), QStringLiteral("Demo_Loop.SEQ: not compared"));
        QVERIFY2(window->Ghost_List->item(3, 0)->toolTip().contains(QStringLiteral("another track")),
                 qPrintable(window->Ghost_List->item(3, 0)->toolTip()));
        QVERIFY2(window->Delta_Panel->Status->text().contains(QStringLiteral("Demo_Loop.SEQ not compared")),
                 qPrintable(window->Delta_Panel->Status->text()));
        const std::shared_ptr<const TPrepared_Traces>& traces = window->Trace_Panel->Traces();
        QVERIFY(traces && traces->Traces.size() == 5 && traces->Is_Left_Out(4) && !traces->Is_Left_Out(3));
        QVERIFY(traces->Traces[4].Distance.empty() && !traces->Traces[3].Distance.empty());
        // TRAILSCOPE_TEST_PICTURES=DIR: the window saved there for a person to look at.
        if (const QString folder = qEnvironmentVariable("TRAILSCOPE_TEST_PICTURES"); !folder.isEmpty()) {
            window->resize(1400, 900);
            QApplication::processEvents();
            window->grab().save(folder + QStringLiteral("/track-view-another-track-left-out.png"));
        }
        window->Remove_Other(3);
        Wait_Built();
        QCOMPARE(window->Delta_Panel->Deltas(), deltas);
        QCOMPARE(window->Ghost_List->item(2, 0)->text(), QStringLiteral("CIRCLE3.SEQ"));
    }

    void hiding_and_removing_keep_the_others_deltas() {
        Compare_Field();
        const auto deltas = window->Delta_Panel->Deltas();
        window->Ghost_List->item(1, 0)->setCheckState(Qt::Unchecked);
        QVERIFY(!window->Computing_Delta());
        QVERIFY(!window->View->Picture.Other_Shown(1));
        QCOMPARE(window->Delta_Panel->Deltas(), deltas);
        QCOMPARE(window->Delta_Panel->Plot->Curve_Count(), std::size_t(2));
        QCOMPARE(Drawn_In_Colour(1), 0);
        TDelta_Plot_View* plot = window->Delta_Panel->Plot;
        Move_Over(plot, {plot->X_Of(plot->size(), 1500), plot->height() / 2.0});
        QCOMPARE(window->View->Picture.Cars->Ghosts, (std::vector<std::size_t>{0, 2}));
        window->Ghost_List->item(1, 0)->setCheckState(Qt::Checked);
        QCOMPARE(window->Delta_Panel->Plot->Curve_Count(), std::size_t(3));

        // The first goes: the two left keep their deltas, their colours move up with them.
        qobject_cast<QPushButton*>(window->Ghost_List->cellWidget(0, 1))->click();
        Wait_Built();
        QCOMPARE(window->Other_Count(), std::size_t(2));
        QCOMPARE(window->Ghost_List->item(0, 0)->text(), QStringLiteral("CIRCLE2.SEQ"));
        QCOMPARE(window->Delta_Panel->Deltas(), (std::vector{deltas[1], deltas[2]}));
        QCOMPARE(window->Compare_Model->columnCount(), TCompare_Model::Other_Time_Column(2));
        QVERIFY(Drawn_In_Colour(0) > 10);
        // One left: as a comparison of two, without the list.
        window->Remove_Other(0);
        Wait_Built();
        QVERIFY(!window->Ghost_List->isVisible());
        QCOMPARE(window->Delta_Panel->Deltas(), (std::vector{deltas[2]}));
        QCOMPARE(window->Compare_Model->columnCount(), int(TCompare_Model::Column_Count));
        QCOMPARE(window->Delta_Panel->Plot->Curve_Count(), std::size_t(1));
    }

    // The replay has a car for the reference and each shown other, in its ghost's colour; by place
    // each other is where its own delta puts it.
    void the_replay_has_a_car_for_each_shown_ghost() {
        Compare_Field();
        window->Ghost_List->item(1, 0)->setCheckState(Qt::Unchecked);
        window->Replay_Panel->Mode_Box->setCurrentIndex(1); // by place
        window->Replay_Panel->Set_Time(12);
        QVERIFY(window->Replay_Panel->Active());
        const std::vector<TTrack_Picture::TReplay_Mark>& cars = window->View->Picture.Replay_Cars;
        QCOMPARE(cars.size(), std::size_t(3));
        const std::vector<std::size_t> ghosts{cars[0].Ghost, cars[1].Ghost, cars[2].Ghost};
        QCOMPARE(ghosts, (std::vector<std::size_t>{0, 1, 3}));
        const std::optional<double> distance = window->Replay_Panel->Frame().Distance;
        QVERIFY(distance);
        for (const std::size_t car : {1u, 2u}) {
            const TDelta_Sample at = window->Delta_Panel->Deltas()[cars[car].Ghost - 1]->Delta->At(*distance);
            QVERIFY2(std::hypot(cars[car].At.X - at.Other_Place[0], cars[car].At.Y - at.Other_Place[1]) <
                         0.01,
                     qPrintable(QStringLiteral("car %1").arg(car)));
        }
    }

    // The gaps under the replay name each shown other by its own name. At 12.75 s the reference
    // is 550 units into lap 1: by place CIRCLE1 passed there level with it, CIRCLE2 0.25 s and
    // CIRCLE3 1 s behind; by time CIRCLE1 is there too and CIRCLE3 at 510, which the reference
    // passed 1 s before.
    void the_gaps_name_each_shown_other_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("hidden"); // a row of the list, or -1
        QTest::addColumn<QString>("gaps");
        QTest::newRow("by place, all shown")
            << 1 << -1 << QStringLiteral("CIRCLE1.SEQ: 0.00 s · CIRCLE2.SEQ: +0.25 s · CIRCLE3.SEQ: +1.00 s");
        QTest::newRow("by place, the first hidden")
            << 1 << 0 << QStringLiteral("CIRCLE2.SEQ: +0.25 s · CIRCLE3.SEQ: +1.00 s");
        QTest::newRow("by place, the second hidden")
            << 1 << 1 << QStringLiteral("CIRCLE1.SEQ: 0.00 s · CIRCLE3.SEQ: +1.00 s");
        QTest::newRow("by time, the second hidden")
            << 0 << 1 << QStringLiteral("CIRCLE1.SEQ: 0 units, 0.00 s · CIRCLE3.SEQ: +40 units, +1.00 s");
    }
    void the_gaps_name_each_shown_other() {
        QFETCH(int, mode);
        QFETCH(int, hidden);
        QFETCH(QString, gaps);
        Compare_Field();
        if (hidden >= 0)
            window->Ghost_List->item(hidden, 0)->setCheckState(Qt::Unchecked);
        window->Replay_Panel->Mode_Box->setCurrentIndex(mode);
        window->Replay_Panel->Set_Time(12.75);
        QCOMPARE(window->Replay_Panel->Gaps_Label->text(), gaps);
    }

    // The line under the map at the plot's cursor gives the chosen other's delta, then each other
    // shown by its name and delta, none of a hidden one: at 550 units CIRCLE1 is level with the
    // reference, CIRCLE2 0.25 s and CIRCLE3 1 s behind.
    void the_info_line_gives_the_shown_others_deltas_data() {
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QString>("ending");
        QTest::newRow("all shown") << -1
                                   << QStringLiteral(
                                          "(CIRCLE1.SEQ) · CIRCLE2.SEQ +0.25 s · CIRCLE3.SEQ +1.00 s");
        QTest::newRow("the second hidden") << 1 << QStringLiteral("(CIRCLE1.SEQ) · CIRCLE3.SEQ +1.00 s");
        QTest::newRow("the third hidden") << 2 << QStringLiteral("(CIRCLE1.SEQ) · CIRCLE2.SEQ +0.25 s");
    }
    void the_info_line_gives_the_shown_others_deltas() {
        QFETCH(int, hidden);
        QFETCH(QString, ending);
        Compare_Field();
        if (hidden >= 0)
            window->Ghost_List->item(hidden, 0)->setCheckState(Qt::Unchecked);
        emit window->Delta_Panel->Cursor_Moved(550);
        const QString line = window->Info_Line->text();
        QVERIFY2(line.startsWith(QStringLiteral("At 550 (Lap 1 · S2): delta 0.00 s")), qPrintable(line));
        QVERIFY2(line.endsWith(ending), qPrintable(line));
    }

    // Adding makes only the new ghost's delta; "Compare with…" puts one in place of them all.
    void adding_makes_one_delta_and_compare_with_replaces_all() {
        Show(Write(0));
        window->Open_Added(Name_Of(Write(1)));
        Wait_Built();
        const auto first = window->Delta_Panel->Deltas();
        QCOMPARE(first.size(), std::size_t(1));
        window->Open_Added(Name_Of(Write(2)));
        Wait_Built();
        QCOMPARE(window->Delta_Panel->Deltas().front(), first.front());
        Open_Other(Write(3));
        QCOMPARE(window->Other_Count(), std::size_t(1));
        QCOMPARE(window->View->Picture.Other_Count(), std::size_t(1));
        QCOMPARE(window->Compare_Model->columnCount(), int(TCompare_Model::Column_Count));
        QVERIFY(window->Delta());
    }

    // The lap box is the chosen ghost's: each keeps its own, only the changed one made again.
    void each_ghost_has_its_own_lap() {
        Compare_Field();
        window->Delta_Panel->Reference_Lap_Box->setCurrentIndex(2);
        Wait_Built();
        for (const auto& delta : window->Delta_Panel->Deltas())
            QCOMPARE(delta->Delta->Other_Lap, 2);
        const auto before = window->Delta_Panel->Deltas();
        window->Ghost_List->selectRow(1);
        QCOMPARE(window->Delta_Panel->Chosen_Other(), std::size_t(1));
        QCOMPARE(window->Delta(), before[1]);
        window->Delta_Panel->Other_Lap_Box->setCurrentIndex(3);
        Wait_Built();
        const auto after = window->Delta_Panel->Deltas();
        QCOMPARE(after[1]->Delta->Other_Lap, 3);
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[2], before[2]);
        window->Ghost_List->selectRow(0);
        QCOMPARE(window->Delta_Panel->Other_Lap_Box->currentIndex(), 2);
        // A race goes with a race: every ghost's.
        window->Delta_Panel->Other_Lap_Box->setCurrentIndex(0);
        Wait_Built();
        QCOMPARE(window->Delta_Panel->Reference_Lap_Box->currentIndex(), 0);
        for (const auto& delta : window->Delta_Panel->Deltas())
            QCOMPARE(delta->Delta->Other_Lap, 0);
    }

    void a_ninth_other_is_refused() {
        Show(Write(0));
        const fs::path other = Write(1);
        for (std::size_t k = 0; k < TTrack_Window::Max_Others; ++k)
            window->Open_Added(Name_Of(other));
        Wait_Built();
        QCOMPARE(window->Other_Count(), TTrack_Window::Max_Others);
        QVERIFY(fake->Errors.isEmpty());
        window->Open_Added(Name_Of(other));
        QCOMPARE(window->Other_Count(), TTrack_Window::Max_Others);
        QCOMPARE(fake->Errors.size(), 1);
        QVERIFY(fake->Errors.front().Text.contains(QStringLiteral("remove one")));
        QCOMPARE(window->Delta_Panel->Deltas().size(), TTrack_Window::Max_Others);
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Field_Test)

#include "Track_Field_Test.moc"
