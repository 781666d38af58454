// The track view under the mouse and keys: the record under the pointer, zoom, drag and fit.

#include "Export_Command.h"
#include "Memory_Tools.h"
#include "Track_Fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

using namespace trailscope;
using namespace trailscope::test;

// Drives a track window with synthetic mouse, wheel and key events, then reads the outcome from
// the view's picture and the text line under it. Each test first loads its own ghost, the demo or
// a generated grid walk, because the window's picture has no track to aim at before that. Pointer
// targets come from converting a record or place to screen pixels with the current view size and
// zoom, so they hold only until the view changes and must then be worked out again. Slots ending
// in _data supply the rows that the slot of the same name fetches.
class Track_Input_Test : public TTrack_Fixture {
    Q_OBJECT

  private slots:
    void lap_alone_shows_only_that_lap() {
        Show(demo);
        // Buttons are counted from 0 and laps from 1, so button 1 is the second lap; of the five
        // layers only the one at index 2 may stay on.
        QTest::mouseClick(window->Lap_Alone_Buttons[1], Qt::LeftButton);
        QCOMPARE(window->View->Picture.Shown,
                 (std::array<bool, Layer_Count>{false, false, true, false, false}));
        QTest::mouseClick(window->All_Laps_Button, Qt::LeftButton);
        QCOMPARE(window->View->Picture.Shown, (std::array<bool, Layer_Count>{true, true, true, true, true}));
        // All layers are on at this point, so a single click on a box must turn its layer off.
        window->Layer_Boxes[Lap3_Layer]->click();
        QVERIFY(!window->View->Picture.Shown[Lap3_Layer]);
    }

    // Fitted, the demo's laps lie within a pixel of one another: a lap alone answers the pointer
    // with its own records, however near the hidden laps' lie.
    void the_pointer_finds_a_lap_shown_alone_under_the_hidden_ones() {
        Show(demo);
        for (int lap = 1; lap <= 3; ++lap) {
            QTest::mouseClick(window->Lap_Alone_Buttons[static_cast<std::size_t>(lap - 1)], Qt::LeftButton);
            const TTrack& track = window->View->Picture.Track();
            // Every 25th record is enough of a sample; those of the other laps are skipped, since
            // they are hidden and have no claim to the pointer.
            for (std::size_t i = 0; i < track.Points.size(); i += 25) {
                if (track.Points[i].Lap != lap)
                    continue;
                QTest::mouseMove(window->View, Screen_Of(window->View->Picture, View_Size(), i).toPoint());
                const std::optional<std::size_t> found = window->View->Picture.Hovered;
                // Only the lap is compared, not the record number: the target is rounded to a
                // whole pixel, where a neighbouring record of the same lap may lie nearer.
                QVERIFY2(found && track.Points[*found].Lap == lap,
                         qPrintable(QStringLiteral("lap %1, record %2").arg(lap).arg(i)));
            }
        }
    }

    void hover_names_the_record_under_the_pointer_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("time"); // a record every tenth of a second from 0
        QTest::newRow("first") << 0 << QStringLiteral("00' 00\" 00");
        // At ten records a second, record 97 falls at 9.70 s, shown as 00' 09" 70.
        QTest::newRow("middle") << 97 << QStringLiteral("00' 09\" 70");
        QTest::newRow("last") << 199 << QStringLiteral("00' 19\" 90");
    }

    void hover_names_the_record_under_the_pointer() {
        QFETCH(int, record);
        QFETCH(QString, time);
        // The same plan is shown in the window and later built into an image for the CSV export,
        // so both sides describe the same 200 records, 0 to 199.
        const ghostgen::TGhost_Plan plan = Grid_Walk(200);
        Show_Plan(plan, "walk.SEQ");
        const auto index = static_cast<std::size_t>(record);
        const QPoint at = Screen_Of(window->View->Picture, View_Size(), index).toPoint();
        QTest::mouseMove(window->View, at);
        QTRY_COMPARE(window->View->Picture.Hovered, std::optional<std::size_t>(index));
        const TTrack_Point& p = window->View->Picture.Track().Points[index];
        const QString line = window->Info_Line->text();
        // numbered as the CSV export numbers its rows, from 0: that row is this record
        QVERIFY2(line.startsWith(QStringLiteral("Record %1 · ghost clock %2 · ").arg(record).arg(time)),
                 qPrintable(line));
        const TFlexible_Byte_Array image = Image_Of(plan);
        TText_List csv;
        Write_Export(TImage_Source(image, TGhost_Kind::Seq), *Find_Export_Format("csv"), {}, csv);
        const QStringList rows = Utf8_To_QString(csv.Text()).split(QStringLiteral("\r\n"));
        // The anchor and the comma tie the number to the whole first field, so 97 matches neither
        // 197 nor 970. With no match, value(0) is an empty string, which splits into one field;
        // the size check then ends the test before fields 4 and 5 are read.
        const QStringList row = rows.filter(QRegularExpression(QStringLiteral("^%1,").arg(record)))
                                    .value(0)
                                    .split(QLatin1Char(','));
        QCOMPARE(row.size(), 10);
        QCOMPARE(row[4].toDouble(), p.X());
        QCOMPARE(row[5].toDouble(), p.Y());
        QVERIFY2(line.contains(QStringLiteral("x %1  y %2  z %3")
                                   .arg(p.X(), 0, 'f', 2)
                                   .arg(p.Y(), 0, 'f', 2)
                                   .arg(p.Z(), 0, 'f', 2)),
                 qPrintable(line));
        // the distance from the record before over the stored time between them; none for the first
        QString speed = QStringLiteral("speed unknown");
        if (record > 0) {
            const TTrack_Point& q = window->View->Picture.Track().Points[index - 1];
            // Stored times count 65536 to the second, so a tenth of a second is about 6554 of
            // them; dividing by a floating-point value keeps the fraction.
            const double step = (plan.Records[index].Time - plan.Records[index - 1].Time) / 65536.0;
            speed = QStringLiteral("%1 units/s")
                        .arg(std::hypot(p.X() - q.X(), p.Y() - q.Y(), p.Z() - q.Z()) / step, 0, 'f', 1);
        }
        QVERIFY2(line.contains(speed), qPrintable(line));
        // far from every record: nothing
        QTest::mouseMove(window->View, QPoint(2, View_Size().toSize().height() - 2));
        QTRY_VERIFY(!window->View->Picture.Hovered);
    }

    // The line under the picture names the record under the pointer after every change of view,
    // not the one that was there before it.
    void hover_follows_the_pointer_when_the_view_changes_data() {
        QTest::addColumn<QString>("change");
        // The row's name is also its data: the test picks its branch by this text, and whatever
        // matches none of the first four is handled as the resize.
        for (const char* change : {"wheel in", "wheel out", "drag", "fit (F)", "resize"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void hover_follows_the_pointer_when_the_view_changes() {
        QFETCH(QString, change);
        Show_Plan(Grid_Walk(200), "walk.SEQ");
        TTrack_Picture& picture = window->View->Picture;
        const auto record_at = [&](std::size_t index) { return Screen_Of(picture, View_Size(), index); };
        // The expected answer is searched afresh from the picture's present state, apart from the
        // stored Hovered, which could be left over from before the change.
        const auto under = [&](QPointF at) {
            return picture.Point_At(View_Size(), at, TTrack_View::Hover_Pixels);
        };
        QPointF pointer = record_at(47) + QPointF(8, 0);
        if (change == QLatin1String("wheel out"))
            pointer = record_at(47) + QPointF(20, 0); // nothing within reach, until the records come closer
        if (change == QLatin1String("fit (F)")) {
            // Zoomed in about the middle first, as fitting an already fitted picture would change
            // nothing. The record has moved on screen by then, so the pointer's place is worked
            // out again.
            Wheel(QPointF(View_Size().width() / 2, View_Size().height() / 2), 3);
            pointer = record_at(47) + QPointF(2, 0);
        }
        QTest::mouseMove(window->View, pointer.toPoint());
        // The mouse event carries whole pixels, so the expected record must be looked up at the
        // same rounded place.
        pointer = pointer.toPoint();
        QTRY_COMPARE(picture.Hovered, under(pointer));
        const std::optional<std::size_t> before = picture.Hovered;
        if (change == QLatin1String("wheel in")) {
            Wheel(pointer, 3);
        } else if (change == QLatin1String("wheel out")) {
            Wheel(pointer, -3);
        } else if (change == QLatin1String("drag")) {
            // pressed where the pointer came without a move, on another record, and carried along
            const QPoint from = record_at(122).toPoint(), to = from + QPoint(37, -21);
            QTest::mousePress(window->View, Qt::LeftButton, {}, from);
            QTest::mouseMove(window->View, to);
            QTest::mouseRelease(window->View, Qt::LeftButton, {}, to);
            // The grabbed place travels with the pointer, so the lookup has to be made where the
            // drag ended.
            pointer = to;
        } else if (change == QLatin1String("fit (F)")) {
            window->View->setFocus();
            QTest::keyClick(window->View, Qt::Key_F);
        } else {
            const int height = window->View->height();
            window->resize(window->width(), window->height() - 200);
            // The layout may pass the new size on later; the lookup below uses the view's size and
            // would be wrong if made before the view has shrunk.
            QTRY_VERIFY(window->View->height() < height);
        }
        const std::optional<std::size_t> after = under(pointer);
        // Without this a hover that was never refreshed would pass too, by happening to equal the
        // new answer.
        QVERIFY2(after != before, "the change must bring another record, or none, under the pointer");
        QCOMPARE(picture.Hovered, after);
        const QString line = window->Info_Line->text();
        if (after)
            QVERIFY2(line.startsWith(QStringLiteral("Record %1 ").arg(*after)), qPrintable(line));
        else
            QVERIFY2(!line.startsWith(QStringLiteral("Record")), qPrintable(line));
    }

    void zoom_and_pan_keep_the_place_under_the_pointer_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("notches");
        QTest::newRow("in at the top left") << QPointF(60, 40) << 3;
        QTest::newRow("out at the bottom right") << QPointF(600, 380) << -2;
        // Forty notches also require that no zoom limit cuts in on the way, since the full power
        // of the wheel factor is checked.
        QTest::newRow("far in at the centre") << QPointF(300, 200) << 40;
    }

    void zoom_and_pan_keep_the_place_under_the_pointer() {
        QFETCH(QPointF, pointer);
        QFETCH(int, notches);
        Show(demo);
        TTrack_Picture& picture = window->View->Picture;
        const double fitted = picture.Scale();
        const QPointF held = picture.To_Ghost(View_Size(), pointer);
        Wheel(pointer, notches);
        // Each notch multiplies the scale by the factor: 3 notches give its cube, -2 notches one
        // over its square.
        QVERIFY(std::abs(picture.Scale() / fitted - std::pow(TTrack_View::Wheel_Factor, notches)) < 1e-9);
        const QPointF after = picture.To_Ghost(View_Size(), pointer);
        QVERIFY(std::abs(after.x() - held.x()) < 1e-9 && std::abs(after.y() - held.y()) < 1e-9);
        // a drag carries the place under the pointer with it
        const QPoint from = pointer.toPoint(), to = from + QPoint(37, -21);
        // Taken after the zoom, so it is the place really under the pointer when the button goes
        // down; after the drag it must lie 37 pixels right and 21 up.
        const QPointF grabbed = picture.To_Ghost(View_Size(), from);
        QTest::mousePress(window->View, Qt::LeftButton, {}, from);
        QTest::mouseMove(window->View, to);
        QTest::mouseRelease(window->View, Qt::LeftButton, {}, to);
        const QPointF moved = picture.To_Screen(View_Size(), grabbed.x(), grabbed.y());
        QVERIFY(QLineF(moved, to).length() < 1e-6);
        // double-click fits again: the whole line within the margins, touching them on one axis
        QTest::mouseDClick(window->View, Qt::LeftButton, {}, to);
        QCOMPARE(picture.Scale(), fitted);
        const TTrack& track = picture.Track();
        // Ghost Y grows upwards and screen y downwards, so the least X with the greatest Y is the
        // top left corner.
        const QPointF low = picture.To_Screen(View_Size(), track.Min_X, track.Max_Y);
        const QPointF high = picture.To_Screen(View_Size(), track.Max_X, track.Min_Y);
        const double m = TTrack_Picture::Margin;
        QVERIFY(low.x() >= m - 1e-6 && low.y() >= m - 1e-6);
        QVERIFY(high.x() <= View_Size().width() - m + 1e-6 && high.y() <= View_Size().height() - m + 1e-6);
        // the legend keeps a column of its own on the left: the line touches the right or the top
        QVERIFY(std::abs(high.x() - (View_Size().width() - m)) < 1e-6 || std::abs(low.y() - m) < 1e-6);
    }

    // F fits the line again, whatever the zoom. Also run on an X server (xcb).
    void f_key_fits_the_line_again_data() { zoom_and_pan_keep_the_place_under_the_pointer_data(); }
    void f_key_fits_the_line_again() {
        QFETCH(QPointF, pointer);
        QFETCH(int, notches);
        Show(demo);
        TTrack_Picture& picture = window->View->Picture;
        const double fitted = picture.Scale();
        Wheel(pointer, notches);
        // Makes sure there is a zoom to undo, otherwise a key that did nothing would pass. The
        // shared rows must therefore never ask for 0 notches.
        QVERIFY(picture.Scale() != fitted);
        window->View->setFocus();
        QTest::keyClick(window->View, Qt::Key_F);
        QCOMPARE(picture.Scale(), fitted);
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Input_Test)

#include "Track_Input_Test.moc"
