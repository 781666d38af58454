// The replay under the track view's map: its cars where the model puts them, its clock, its keys
// and its links with the plots, the tables and the map.

#include "Delta_Panel.h"
#include "Mini_Sector_Model.h"
#include "Qt_Palette.h"
#include "Replay_Panel.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Fixture.h"
#include "Track_View.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTableView>

using namespace trailscope;
using namespace trailscope::test;

namespace {

void Click(QWidget* widget, QPointF at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

bool Near_Place(TPlane_Point a, TPlane_Point b) {
    return std::abs(a.X - b.X) < 1e-9 && std::abs(a.Y - b.Y) < 1e-9;
}

} // namespace

class Track_Replay_Test : public TTrack_Fixture {
    Q_OBJECT

    TReplay_Panel* panel() const { return window->Replay_Panel; }
    void Compare_Demo() {
        Show(demo);
        Open_Other(Rival_File);
        QVERIFY(window->Delta());
        QVERIFY(panel()->isVisible() && panel()->Replay());
    }
    void Focus(QWidget* widget) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        widget->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
    // A clock the test moves by hand.
    qint64 now = 0;
    void Own_Clock() {
        now = 0;
        panel()->Clock = [this] { return now; };
    }
    // Each car on the map where the model puts it at the panel's time, in its ghost's colour.
    void Check_Cars(TReplay_Mode mode) {
        const TReplay_Frame frame = panel()->Replay()->At(panel()->Time(), mode);
        const std::vector<TTrack_Picture::TReplay_Mark>& cars = window->View->Picture.Replay_Cars;
        QCOMPARE(cars.size(), frame.Cars.size());
        const QImage image = window->View->grab().toImage();
        for (std::size_t k = 0; k < cars.size(); ++k) {
            QVERIFY(Near_Place(cars[k].At, frame.Cars[k].Place));
            QVERIFY(!cars[k].Trail.empty());
            QVERIFY(Near_Place(cars[k].Trail.back(), frame.Cars[k].Place));
            const QPointF at = window->View->Picture.To_Screen(View_Size(), cars[k].At.X, cars[k].At.Y);
            // The reference's car is drawn over the others where they meet.
            if (k == 0 || (at - window->View->Picture.To_Screen(View_Size(), cars[0].At.X, cars[0].At.Y))
                                  .manhattanLength() > 14)
                QVERIFY(Near(image.pixelColor(at.toPoint()), Qt_Colour(Ghost_Colour(k)), 24));
        }
    }

  private slots:
    void the_slider_puts_each_car_where_the_model_says_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("time");
        QTest::newRow("on the grid, by time") << 0 << -1.5;
        QTest::newRow("in lap 1, by time") << 0 << 21.3;
        QTest::newRow("in lap 2, by place") << 1 << 80.25;
        QTest::newRow("in lap 3, by place") << 1 << 150.0;
    }
    void the_slider_puts_each_car_where_the_model_says() {
        QFETCH(int, mode);
        QFETCH(double, time);
        Compare_Demo();
        // Nothing on the map until the replay is used.
        QVERIFY(window->View->Picture.Replay_Cars.empty() && !panel()->Active());
        panel()->Mode_Box->setCurrentIndex(mode);
        panel()->Time_Slider->setValue(static_cast<int>(std::lround(time * 1000)));
        QVERIFY(panel()->Active());
        QCOMPARE(panel()->Time(), time);
        Check_Cars(mode == 1 ? TReplay_Mode::By_Place : TReplay_Mode::By_Time);
        QCOMPARE(panel()->Clock_Label->text(), Utf8_To_QString(Race_Clock_Text(time)));
        // The plots' cursor at the reference's place, where it is in the compared race.
        const std::optional<double> distance = panel()->Frame().Distance;
        QCOMPARE(distance.has_value(), time > 0);
        QCOMPARE(window->Delta_Panel->Plot->Cursor(), distance);
        QCOMPARE(window->Trace_Panel->Speed_Plot->Cursor(), distance);
        if (distance)
            QVERIFY(panel()->Gaps_Label->text().contains(QStringLiteral(" s")));
    }

    // Space plays and pauses from wherever the focus is; ×1 is the clock's own speed.
    void space_plays_and_pauses_at_the_speed_chosen_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<double>("factor");
        QTest::newRow("x0.25") << 0 << 0.25;
        QTest::newRow("x1") << 2 << 1.0;
        QTest::newRow("x8") << 5 << 8.0;
    }
    void space_plays_and_pauses_at_the_speed_chosen() {
        QFETCH(int, speed);
        QFETCH(double, factor);
        Compare_Demo();
        Own_Clock();
        panel()->Speed_Box->setCurrentIndex(speed);
        for (QWidget* focused :
             {static_cast<QWidget*>(window->Fit_Button), static_cast<QWidget*>(window->View),
              static_cast<QWidget*>(panel()->Time_Slider)}) {
            Focus(focused);
            const double from = panel()->Time();
            QTest::keyClick(focused, Qt::Key_Space);
            QVERIFY(panel()->Playing());
            QCOMPARE(panel()->Play_Button->text(), QStringLiteral("Pause"));
            now += 1500;
            panel()->Advance();
            QVERIFY(std::abs(panel()->Time() - (from + 1.5 * factor)) < 1e-9);
            QTest::keyClick(focused, Qt::Key_Space);
            QVERIFY(!panel()->Playing());
            // Paused, the clock runs on without it.
            now += 1000;
            panel()->Advance();
            QVERIFY(std::abs(panel()->Time() - (from + 1.5 * factor)) < 1e-9);
        }
        // The timer asks for frames by itself while playing.
        panel()->Play();
        QVERIFY(panel()->Frame_Timer->isActive());
        const double from = panel()->Time();
        now += 100;
        QTRY_VERIFY(panel()->Time() > from);
        panel()->Pause();
        QVERIFY(!panel()->Frame_Timer->isActive());
    }

    // The end of the race stops the replay there; Play again starts from the beginning.
    void the_replay_stops_at_the_end() {
        Compare_Demo();
        Own_Clock();
        const TReplay& replay = *panel()->Replay();
        panel()->Set_Time(replay.End() - 1);
        panel()->Play();
        now += 2000;
        panel()->Advance();
        QVERIFY(!panel()->Playing());
        QCOMPARE(panel()->Time(), replay.End());
        panel()->Play();
        QCOMPARE(panel()->Time(), replay.Start());
    }

    // ← and → step a record of the reference while paused, from the map once the replay is
    // active and from the replay's own controls; else the map's arrows move the map.
    void arrows_step_the_replay_while_paused() {
        Compare_Demo();
        TTrack_Picture& picture = window->View->Picture;
        const auto centre = [&] {
            return picture.To_Ghost(View_Size(), {View_Size().width() / 2, View_Size().height() / 2});
        };
        Focus(window->View);
        QPointF before = centre();
        QTest::keyClick(window->View, Qt::Key_Right);
        QVERIFY(centre().x() > before.x());
        QVERIFY(!panel()->Active());

        const TReplay& replay = *panel()->Replay();
        panel()->Set_Time(30.01);
        for (QWidget* focused :
             {static_cast<QWidget*>(window->View), static_cast<QWidget*>(panel()->Time_Slider),
              static_cast<QWidget*>(panel()->Play_Button)}) {
            Focus(focused);
            const double from = panel()->Time();
            before = centre();
            QTest::keyClick(focused, Qt::Key_Right);
            QCOMPARE(panel()->Time(), replay.Step(from, 1));
            QTest::keyClick(focused, Qt::Key_Left);
            QCOMPARE(panel()->Time(), replay.Step(replay.Step(from, 1), -1));
            QCOMPARE(centre(), before);
        }
        // A record on is a tenth of a second in the demo.
        QVERIFY(std::abs(replay.Step(30.01, 1) - 30.01 - 0.09) < 0.011);
        // Playing, the map's arrows are the map's again.
        Own_Clock();
        panel()->Play();
        Focus(window->View);
        const double playing_at = panel()->Time();
        before = centre();
        QTest::keyClick(window->View, Qt::Key_Right);
        QVERIFY(centre().x() > before.x());
        QCOMPARE(panel()->Time(), playing_at);
        // The step buttons too wait for a pause.
        QVERIFY(!panel()->On_Button->isEnabled());
    }

    // Follow keeps the reference's car in the middle half of the map at the zoom chosen: the map
    // moves to put it in the middle when it leaves, and not before.
    void follow_keeps_the_car_in_view() {
        Compare_Demo();
        for (int i = 0; i < 4; ++i)
            window->View->Step(TView_Step::Zoom_In);
        const double scale = window->View->Picture.Scale();
        panel()->Follow_Box->setChecked(true);
        const auto car_on_screen = [&] {
            const TPlane_Point car = panel()->Frame().Cars.front().Place;
            return window->View->Picture.To_Screen(View_Size(), car.X, car.Y);
        };
        const QPointF middle(View_Size().width() / 2, View_Size().height() / 2);
        for (const double time : {5.0, 40.0, 90.0}) {
            panel()->Set_Time(time);
            QVERIFY((car_on_screen() - middle).manhattanLength() < 1);
            QCOMPARE(window->View->Picture.Scale(), scale);
            // A step moves the car a little: the map stays.
            const QPointF centre = window->View->Picture.To_Ghost(View_Size(), middle);
            panel()->Step(1);
            QVERIFY(car_on_screen() != middle);
            QCOMPARE(window->View->Picture.To_Ghost(View_Size(), middle), centre);
        }
        // Without it the map stays where it is.
        panel()->Follow_Box->setChecked(false);
        const QPointF centre = window->View->Picture.To_Ghost(View_Size(), {0, 0});
        panel()->Set_Time(20);
        QCOMPARE(window->View->Picture.To_Ghost(View_Size(), {0, 0}), centre);
    }

    // A click on a plot, a corner's row or a loss's row takes the active replay there.
    void a_plot_or_a_row_takes_the_replay_there() {
        Compare_Demo();
        TDelta_Plot_View* plot = window->Delta_Panel->Plot;
        const QPointF at(plot->X_Of(plot->size(), 900), plot->height() / 2.0);
        // Not before the replay is used: a click only pins the cursor.
        Move_Over(plot, at);
        Click(plot, at);
        QVERIFY(plot->Pinned() && !panel()->Active());
        Click(plot, at);
        QVERIFY(!plot->Pinned());

        panel()->Set_Time(0);
        const TReplay& replay = *panel()->Replay();
        Click(plot, at);
        QVERIFY(plot->Pinned());
        const double distance = *plot->Cursor();
        QCOMPARE(panel()->Time(), *replay.Time_At(distance));
        QVERIFY(std::abs(*panel()->Frame().Distance - distance) < 0.01);
        const TDelta_Sample there = window->Delta()->Delta->At(distance);
        const TPlane_Point car = window->View->Picture.Replay_Cars.front().At;
        QVERIFY(std::hypot(car.X - there.Reference_Place[0], car.Y - there.Reference_Place[1]) < 0.01);

        // A corner's row: its apex.
        const std::vector<TCorner>& corners = window->Trace_Panel->Traces()->Corners.Corners;
        QVERIFY(corners.size() > 2);
        window->Show_Corner(2);
        QVERIFY(std::abs(*panel()->Frame().Distance - corners[2].Apex) < 0.01);
        // A loss's row: where it begins.
        const QModelIndex row = window->Delta_Panel->Loss_Table->model()->index(0, 0);
        Click(window->Delta_Panel->Loss_Table->viewport(),
              window->Delta_Panel->Loss_Table->visualRect(row).center());
        QVERIFY(std::abs(*panel()->Frame().Distance - row.data(Distance_Range_Role).toPointF().x()) < 0.01);
    }

    // Lap 2 of the stadium at 30 units/s against lap 3 of the other (0.3 s slower through lap 1's
    // first corner, then as fast): a click on the plot takes the replay to that place of lap 2 on
    // the race clock; by place the other is where it passed it in its lap 3; by time it is in its
    // lap 2 then, outside what is compared, and has no gap.
    void a_click_in_a_lap_takes_the_replay_to_that_lap() {
        const ghostgen::TDelta_Fixture& f = ghostgen::Delta_Fixture("one_corner_slower");
        ghostgen::Write_File((*dir / "other.SEQ").string(),
                             ghostgen::Build_Ghost(ghostgen::Closed_Run_Ghost(f.Other)));
        Show_Plan(ghostgen::Closed_Run_Ghost(f.Reference), "reference.SEQ");
        Open_Other(*dir / "other.SEQ");
        window->Delta_Panel->Reference_Lap_Box->setCurrentIndex(2);
        Wait_Built();
        window->Delta_Panel->Other_Lap_Box->setCurrentIndex(3);
        Wait_Built();
        QVERIFY(window->Delta());
        QCOMPARE(window->Delta()->Delta->Other_Lap, 3);
        const double lap = f.Reference.Laps[0].back();

        panel()->Set_Time(0);
        TDelta_Plot_View* plot = window->Delta_Panel->Plot;
        Click(plot, {plot->X_Of(plot->size(), 900), plot->height() / 2.0});
        QVERIFY(plot->Pinned());
        const double d = *plot->Cursor();
        QVERIFY2(std::abs(panel()->Time() - f.Reference.Time(lap + d)) < 0.01,
                 qPrintable(
                     QStringLiteral("%1 s at %2").arg(QString::number(panel()->Time()), QString::number(d))));
        panel()->Mode_Box->setCurrentIndex(1);
        QVERIFY(std::abs(panel()->Frame().Cars.at(1).Race_Time - f.Other.Time(2 * lap + d)) < 0.01);
        QVERIFY(panel()->Frame().Cars[1].Gap_Seconds);
        panel()->Mode_Box->setCurrentIndex(0);
        QVERIFY(!panel()->Frame().Cars.at(1).Gap_Seconds && !panel()->Frame().Cars[1].Gap_Units);
        QCOMPARE(panel()->Gaps_Label->text(), QStringLiteral("other.SEQ: no gap here"));
    }

    // One ghost alone replays too, its cursor in its speed plot; another ghost resets the replay.
    void a_ghost_alone_replays() {
        Show(demo);
        QTRY_VERIFY(window->Trace_Panel->Traces());
        QVERIFY(panel()->isVisible() && panel()->Replay());
        panel()->Set_Time(12.5);
        Check_Cars(TReplay_Mode::By_Time);
        QCOMPARE(window->View->Picture.Replay_Cars.size(), 1u);
        QVERIFY(panel()->Frame().Distance);
        QCOMPARE(window->Trace_Panel->Speed_Plot->Cursor(), panel()->Frame().Distance);
        QVERIFY(panel()->Gaps_Label->isHidden());
        Show(demo);
        QVERIFY(!panel()->Active() && window->View->Picture.Replay_Cars.empty());
        window->Clear_Ghost();
        QVERIFY(panel()->isHidden() && !panel()->Replay());
        QVERIFY(!window->findChild<QShortcut*>(QStringLiteral("Replay_Space"))->isEnabled());
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Replay_Test)

#include "Track_Replay_Test.moc"
