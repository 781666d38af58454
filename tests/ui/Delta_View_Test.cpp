/*
 * Checks what a user sees and can do with a computed time delta: the plot's pixels, its mouse and
 * keyboard handling, the tables of mini-sectors and losses, and the colours of the map's records.
 * Ghosts from the generators are turned into tracks, a delta is computed from a pair of them, and
 * the view or model gets it through a setter. The plot is then judged by grabbing it as an image,
 * or by sending it events and reading its cursor, range and signals. Expected values come from the
 * delta itself or from simple arithmetic on constant speeds.
 */
#include "Delta_Drawing.h"
#include "Delta_Plot_View.h"
#include "Ghost_Builder.h"
#include "Ghost_Track.h"
#include "Loss_Model.h"
#include "Mini_Sector_Model.h"
#include "Prepared_Delta.h"
#include "Qt_Palette.h"
#include "Slip_Colouring.h"
#include "Test_Registry.h"
#include "Track_Fixture.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace trailscope;
using namespace trailscope::test;

namespace {

// The order of the ghosts matters: a positive delta means that the second one is behind. Options
// left out are the defaults; the tests of the demo pass a lap.
std::shared_ptr<const TTime_Delta> Delta_Of(const TTrack_Ghost& reference, const TTrack_Ghost& other,
                                            const TDelta_Options& options = {}) {
    return std::make_shared<const TTime_Delta>(
        Compute_Delta(reference.Track, reference.Race, other.Track, other.Race, options));
}

// Both track ghosts are temporaries that end with the return statement; only the shared delta goes
// on to the view.
std::shared_ptr<const TTime_Delta> Fixture_Delta(const std::string& name) {
    const ghostgen::TDelta_Fixture& f = ghostgen::Delta_Fixture(name);
    return Delta_Of(Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference)),
                    Track_Ghost(ghostgen::Closed_Run_Ghost(f.Other)));
}

// The plot's colours lie 0x33 apart at least; a curve's two thin strokes leave its steeper
// stretches a little short of its full colour.
constexpr int Plot_Tolerance = 16;

// The colours the tests look for in the grabbed image. They are written out here, so a change of
// the plot's palette has to be made here as well.
const QColor Curve(0x22, 0x22, 0x22), Zero(0x55, 0x55, 0x55), Mark(0x77, 0x77, 0x77), Band(0xee, 0xee, 0xee),
    Cursor(0x15, 0x65, 0xc0);
// Taken from the slip colouring's own constant, so the plot's uncertain runs and the map's
// uncertain records are held to the same grey.
const QColor Grey(Uncertain_Colour.R, Uncertain_Colour.G, Uncertain_Colour.B);

// A move is caused by no button, so the event's button stays NoButton and only the held ones are
// passed: none for hovering, the left one for a drag. sendEvent delivers before it returns and
// does not take ownership, so an event on the stack will do.
void Send_Move(QWidget& widget, QPointF at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent event(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void Send_Button(QWidget& widget, QEvent::Type type, QPointF at) {
    // Qt gives the buttons held after the event: a press or double-click still has the left one
    // down, a release no longer has it.
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void Send_Wheel(QWidget& widget, QPointF at, int notches) {
    // Qt counts wheel angles in eighths of a degree, and a usual notch is 15 degrees, thus 120.
    // Two notches arrive as one event of 240, and a positive count zooms in.
    QWheelEvent event(at, widget.mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// Qt Test runs each private slot as a test of its own, except that one ending in _data supplies
// the rows for its namesake. Each test makes its own views and models, so none depends on what
// another left behind.
class Delta_View_Test : public QObject {
    Q_OBJECT

  private slots:
    // Straight line at 30 and 25 units a second: the delta is p / 150 s, the sectors end at
    // 300 and 600 (+2.00, +4.00).
    void plot_draws_the_curve_its_zero_and_its_sector_lines() {
        TDelta_Plot_View view;
        view.resize(640, 300);
        view.Set_Delta(Fixture_Delta("two_constant_speeds"));
        const QImage image = view.grab().toImage();
        const QSizeF size = view.size();
        // One place in each sector: at 100, 450 and 800 the curve has to stand at 0.67, 3.00 and
        // 5.33 s.
        for (const double p : {100.0, 450.0, 800.0})
            QVERIFY2(
                Drawn_Near(image, {view.X_Of(size, p), view.Y_Of(size, p / 150)}, Curve, 1, Plot_Tolerance),
                qPrintable(QString::asprintf("curve at %g", p)));
        // The curve climbs away from 0: far along, the zero line has the row to itself.
        QVERIFY(Drawn_Near(image, {view.X_Of(size, 800), view.Y_Of(size, 0)}, Zero, 0, Plot_Tolerance));
        // At 800 the curve is at 5.33 s, so the height of 3 s must be empty there. Without this, a
        // plot filled with the curve's colour would pass the checks above.
        QVERIFY(!Drawn_Near(image, {view.X_Of(size, 800), view.Y_Of(size, 3)}, Curve, 2, Plot_Tolerance));
        // A sector line is dashed from top to bottom: some of a column of pixels below its label.
        for (const double line : {300.0, 600.0}) {
            // Counted between 5.5 and 4.5 s, where the curve is out of the way: it has reached
            // only 2 s at the first line and 4 s at the second. The larger delta comes first in
            // the loop because y grows downwards. The columns on either side count too, as the
            // line may be rounded to a neighbouring pixel.
            int marked = 0;
            for (double y = view.Y_Of(size, 5.5); y < view.Y_Of(size, 4.5); ++y)
                marked +=
                    Drawn_Near(image, {view.X_Of(size, line), y}, Mark, 0, Plot_Tolerance) ||
                            Drawn_Near(image, {view.X_Of(size, line) - 1, y}, Mark, 0, Plot_Tolerance) ||
                            Drawn_Near(image, {view.X_Of(size, line) + 1, y}, Mark, 0, Plot_Tolerance)
                        ? 1
                        : 0;
            // The gaps between dashes leave pixels unmarked, so a few are enough; asking for the
            // whole stretch would fail on a correct line.
            QVERIFY2(marked >= 3, qPrintable(QString::asprintf("line at %g: %d pixels", line, marked)));
        }
        // Its label stands just right of it, near the top.
        int inked = 0;
        // Searches a box 27 pixels wide and 12 high, starting 3 pixels right of the line. Only
        // dark pixels count: the line's own grey has a lightness of 119 and stays above the limit
        // of 100. The text itself is not read, so another font does not matter as long as it
        // leaves more than 10 dark pixels.
        const double x = view.X_Of(size, 300), top = TDelta_Plot_View::Plot_Area(size).top();
        for (int dx = 3; dx < 30; ++dx)
            for (int dy = 2; dy < 14; ++dy)
                inked += image.pixelColor(QPoint(int(x) + dx, int(top) + dy)).lightness() < 100 ? 1 : 0;
        QVERIFY(inked > 10);
    }

    void plot_shades_uncertain_bands_and_draws_their_runs_grey() {
        TDelta_Plot_View view;
        view.resize(640, 300);
        const std::shared_ptr<const TTime_Delta> delta = Fixture_Delta("shortcut_across_the_infield");
        // Without a band, front() below would be undefined.
        QVERIFY(!delta->Uncertain.empty());
        view.Set_Delta(delta);
        const QImage image = view.grab().toImage();
        const QSizeF size = view.size();
        const TDistance_Range band = delta->Uncertain.front();
        // The middle is as far from both edges as it can be, so a pixel of rounding cannot move
        // the check out of the band.
        const double middle = (band.From + band.To) / 2;
        const TDelta_Sample at = delta->At(middle);
        QVERIFY(at.Uncertain);
        QVERIFY(
            Drawn_Near(image, {view.X_Of(size, middle), view.Y_Of(size, at.Delta)}, Grey, 2, Plot_Tolerance));
        // The grey has to replace the curve's usual colour, not merely be drawn beside it.
        QVERIFY(!Drawn_Near(image, {view.X_Of(size, middle), view.Y_Of(size, at.Delta)}, Curve, 2,
                            Plot_Tolerance));
        // Above the curve, the band's shade rather than white.
        const QRectF area = TDelta_Plot_View::Plot_Area(size);
        // The tolerance is only 2 because the band's shade, 0xee, is just 17 levels from white;
        // the wider one used for the curve would nearly bridge that.
        QVERIFY(Near(image.pixelColor(QPoint(int(view.X_Of(size, middle)), int(area.top() + 3))), Band, 2));
        // Beyond the band, white.
        const double outside = band.From > delta->Length / 2 ? band.From / 2 : (band.To + delta->Length) / 2;
        // Takes the middle of the stretch before the band if the band starts in the second half,
        // else of the stretch after it. In a delta of 1000, a band from 600 to 700 gives 300, and
        // one from 200 to 400 gives 700. This needs a fixture with no other band at that place.
        QCOMPARE(image.pixelColor(QPoint(int(view.X_Of(size, outside)), int(area.bottom() - 8))),
                 QColor(Qt::white));
    }

    void cursor_follows_the_pointer_and_leaves_with_it() {
        TDelta_Plot_View view;
        view.resize(640, 300);
        view.Set_Delta(Fixture_Delta("two_constant_speeds"));
        QSignalSpy moved(&view, &TDelta_Plot_View::Cursor_Moved), left(&view, &TDelta_Plot_View::Cursor_Left);
        const QSizeF size = view.size();
        const QPointF pointer(view.X_Of(size, 450), 100);
        Send_Move(view, pointer);
        QCOMPARE(moved.count(), 1);
        // The place is worked out back from a pixel, so it may be off by a little; what the view
        // keeps and what it sends, compared next, must be the very same number.
        QVERIFY(std::abs(moved.front().front().toDouble() - 450) < 2);
        QCOMPARE(view.Cursor(), moved.front().front().toDouble());
        QVERIFY(Drawn_Near(view.grab().toImage(), {pointer.x(), TDelta_Plot_View::Plot_Area(size).top() + 2},
                           Cursor, 1, Plot_Tolerance));
        // Over the delta's ticks on the left, no place along the line.
        Send_Move(view, {10, 100});
        // The pointer is still within the widget here, but outside the plot area, and that counts
        // as leaving.
        QCOMPARE(left.count(), 1);
        QVERIFY(!view.Cursor());
        // Puts a cursor back first, so that the Leave event has one to take away and the count can
        // rise to 2.
        Send_Move(view, pointer);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
        QCOMPARE(left.count(), 2);
        QVERIFY(!view.Cursor());
        // From outside: shown, and nothing sent back.
        view.Set_Cursor(600.0);
        // The counts stay at the two moves and two departures above. If setting the cursor also
        // sent a signal, a listener that sets it in answer to one could start a loop.
        QCOMPARE(view.Cursor(), 600.0);
        QCOMPARE(moved.count(), 2);
        QCOMPARE(left.count(), 2);
    }

    void wheel_drag_and_double_click_change_the_range_and_say_so() {
        TDelta_Plot_View view;
        view.resize(640, 300);
        const std::shared_ptr<const TTime_Delta> delta = Fixture_Delta("two_constant_speeds");
        view.Set_Delta(delta);
        QSignalSpy changed(&view, &TDelta_Plot_View::Range_Changed);
        const QSizeF size = view.size();
        QCOMPARE(view.From(), 0.0);
        QCOMPARE(view.To(), delta->Length);

        // Zooming in keeps the distance under the pointer where it is.
        const double x = view.X_Of(size, 300);
        Send_Wheel(view, {x, 100}, 2);
        QCOMPARE(changed.count(), 1);
        // Each notch divides the span by 1.25, so two divide it by 1.25 * 1.25 = 1.5625.
        QVERIFY(std::abs((view.To() - view.From()) - delta->Length / 1.5625) < 1e-6);
        QVERIFY(std::abs(view.Distance_Of(size, x) - 300) < 1e-6);
        QCOMPARE(changed.back()[0].toDouble(), view.From());
        QCOMPARE(changed.back()[1].toDouble(), view.To());

        // Dragging right by a tenth of the area shows a tenth of the span earlier.
        const double span = view.To() - view.From(), from = view.From();
        // After the zoom the range starts at 300 - 300 / 1.5625 = 108. That leaves room to shift
        // earlier; were a tenth of the span more than this, the range would stop at 0 and the sums
        // below would not hold.
        const double tenth = TDelta_Plot_View::Plot_Area(size).width() / 10;
        Send_Button(view, QEvent::MouseButtonPress, {x, 100});
        Send_Move(view, {x + tenth, 100}, Qt::LeftButton);
        Send_Button(view, QEvent::MouseButtonRelease, {x + tenth, 100});
        // Press, move and release together add a single signal: only the move changes the range.
        QCOMPARE(changed.count(), 2);
        QVERIFY(std::abs(view.From() - (from - span / 10)) < 1e-6);
        QVERIFY(std::abs(view.To() - view.From() - span) < 1e-6);

        // A double-click fits the whole again.
        Send_Button(view, QEvent::MouseButtonDblClick, {x, 100});
        QCOMPARE(changed.count(), 3);
        QCOMPARE(view.From(), 0.0);
        QCOMPARE(view.To(), delta->Length);

        // From outside: kept inside the delta, no signal. A range past the end slides back.
        view.Set_Range(delta->Length - 100, delta->Length + 200);
        // The range asked for is 300 wide and sticks out by 200, so it keeps its width and ends at
        // the delta's length.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(view.To(), delta->Length);
        QVERIFY(std::abs(view.From() - (delta->Length - 300)) < 1e-6);
        // Wider than the delta, so sliding cannot help: it is cut to the whole.
        view.Set_Range(-50, 5 * delta->Length);
        QCOMPARE(view.From(), 0.0);
        QCOMPARE(view.To(), delta->Length);
    }

    // Each row becomes one run of the test below. With a factor of 1.25, zooming in turns a span
    // of 500 into 400, and zooming out, by 1 / 1.25, turns it into 625. The rows differ in
    // modifiers because the same key arrives with Shift, with the keypad's flag or with none.
    void plus_and_minus_zoom_about_the_cursor_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<double>("factor"); // the span's width before over after
        QTest::newRow("+") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                           << TDelta_Plot_View::Wheel_Factor;
        QTest::newRow("= (+ unshifted)")
            << int(Qt::Key_Equal) << Qt::KeyboardModifiers() << TDelta_Plot_View::Wheel_Factor;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << TDelta_Plot_View::Wheel_Factor;
        QTest::newRow("-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers()
                           << 1 / TDelta_Plot_View::Wheel_Factor;
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 1 / TDelta_Plot_View::Wheel_Factor;
    }

    void plus_and_minus_zoom_about_the_cursor() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(double, factor);
        TDelta_Plot_View view;
        view.resize(640, 300);
        const std::shared_ptr<const TTime_Delta> delta = Fixture_Delta("two_constant_speeds");
        view.Set_Delta(delta);
        // The cursor at 300 lies a fifth into this range and must stay there: zooming in gives 220
        // to 620, zooming out 175 to 800. Neither reaches an end of the delta, where clamping
        // would move the cursor on the screen.
        view.Set_Range(200, 700);
        view.Set_Cursor(300.0);
        QSignalSpy changed(&view, &TDelta_Plot_View::Range_Changed);
        const QSizeF size = view.size();
        const double x = view.X_Of(size, 300);
        QTest::keyClick(&view, Qt::Key(key), modifiers);
        QCOMPARE(changed.count(), 1);
        QVERIFY(std::abs(500 / (view.To() - view.From()) - factor) < 1e-9);
        QVERIFY(std::abs(view.X_Of(size, 300) - x) < 1e-6);
        // Without a cursor in sight, about the middle.
        view.Set_Cursor(std::nullopt);
        // Read after the first zoom, since that one was about the cursor and moved the middle:
        // from 450 to 420 when zooming in, to 487.5 when zooming out.
        const double middle = (view.From() + view.To()) / 2;
        QTest::keyClick(&view, Qt::Key(key), modifiers);
        QCOMPARE(changed.count(), 2);
        QVERIFY(std::abs((view.From() + view.To()) / 2 - middle) < 1e-6);
    }

    // The arrows step from sample to sample of the delta (a record or a line each), and keep the
    // cursor in sight; the map hears of each step.
    void arrows_step_the_cursor_record_by_record() {
        TDelta_Plot_View view;
        view.resize(640, 300);
        const std::shared_ptr<const TTime_Delta> delta = Fixture_Delta("two_constant_speeds");
        view.Set_Delta(delta);
        // Samples may share a distance, and a step between two of those would not move the cursor.
        // So only a sample further on than the last one kept counts as a place, which relies on
        // samples coming in order of distance.
        std::vector<double> places; // the samples' distinct distances
        for (std::size_t i = 0; i < delta->Sample_Count(); ++i)
            if (places.empty() || delta->Sample(i).Distance > places.back())
                places.push_back(delta->Sample(i).Distance);
        // The steps below use places up to the eleventh, and some must be left over so that these
        // are not at the end of the delta.
        QVERIFY(places.size() > 20);
        // Half a unit of margin puts the fourth to the ninth place in sight without touching the
        // range's edges.
        view.Set_Range(places[3] - 0.5, places[8] + 0.5);
        QSignalSpy moved(&view, &TDelta_Plot_View::Cursor_Moved),
            changed(&view, &TDelta_Plot_View::Range_Changed);
        // Without a cursor: the first sample in sight, or the last.
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.Cursor(), places[3]);
        // A step by key pins the cursor as a click does, so a stray move of the pointer does not
        // take it away.
        QVERIFY(view.Pinned());
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.Cursor(), places[4]);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(view.Cursor(), places[3]);
        QCOMPARE(moved.count(), 3);
        QCOMPARE(moved.back().front().toDouble(), places[3]);
        // All three steps stayed in sight, so the range had no reason to move.
        QCOMPARE(changed.count(), 0);
        // Past the edge of the range: the range follows, as wide as it was.
        const double width = view.To() - view.From();
        // Seven steps from places[3] lead to places[10]. Those up to places[8] are in sight; the
        // last two pass the right edge, and the range shifts just far enough to have the cursor on
        // it.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.Cursor(), places[10]);
        QCOMPARE(view.To(), places[10]);
        QVERIFY(std::abs(view.To() - view.From() - width) < 1e-9);
        QVERIFY(changed.count() > 0);
        // From a cursor between samples (the pointer's), to the sample beside it.
        view.Set_Cursor((places[5] + places[6]) / 2);
        QTest::keyClick(&view, Qt::Key_Left);
        // Not places[4]: from between two samples, the step ends at the nearer one on that side
        // instead of skipping it.
        QCOMPARE(view.Cursor(), places[5]);
        view.Set_Cursor(std::nullopt);
        // The range has followed the cursor since, so it is set anew; then Left without a cursor
        // has places[8] as the last sample in sight.
        view.Set_Range(places[3] - 0.5, places[8] + 0.5);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(view.Cursor(), places[8]);
        // At either end it stays.
        view.Set_Cursor(places.back());
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.Cursor(), places.back());
        view.Set_Cursor(places.front());
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(view.Cursor(), places.front());
    }

    void a_click_pins_the_cursor_until_a_second_click_or_escape() {
        TDelta_Plot_View view;
        view.resize(640, 300);
        view.Set_Delta(Fixture_Delta("two_constant_speeds"));
        QSignalSpy left(&view, &TDelta_Plot_View::Cursor_Left);
        const QSizeF size = view.size();
        const QPointF at(view.X_Of(size, 450), 100), elsewhere(view.X_Of(size, 700), 120);
        // Moves there first, as a real pointer would. Press and release at the same point are what
        // makes it a click and not a drag.
        const auto click = [&](QPointF where) {
            Send_Move(view, where);
            Send_Button(view, QEvent::MouseButtonPress, where);
            Send_Button(view, QEvent::MouseButtonRelease, where);
        };
        click(at);
        QVERIFY(view.Pinned());
        const std::optional<double> pinned = view.Cursor();
        QVERIFY(pinned && std::abs(*pinned - 450) < 2);
        // The pointer moves on and leaves: the cursor stays.
        Send_Move(view, elsewhere);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
        QCOMPARE(view.Cursor(), pinned);
        // While the cursor is pinned, a pointer that leaves is not reported either, so listeners
        // keep showing the pinned place.
        QCOMPARE(left.count(), 0);
        // A second click lets it go: it follows the pointer again.
        click(elsewhere);
        QVERIFY(!view.Pinned());
        Send_Move(view, at);
        QVERIFY(std::abs(*view.Cursor() - 450) < 2);
        // Escape lets it go too, and it goes.
        click(elsewhere);
        // The click before had let the cursor go, so this one pins it again: clicks alternate.
        QVERIFY(view.Pinned());
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.Pinned() && !view.Cursor());
        // This is the first Cursor_Left of the test. Letting go by a click keeps a cursor under
        // the pointer; Escape removes it, and listeners have to be told.
        QCOMPARE(left.count(), 1);
        // A drag moves the range and pins nothing; a double-click fits and leaves the pin as it was.
        Send_Button(view, QEvent::MouseButtonPress, at);
        Send_Move(view, at + QPointF(60, 0), Qt::LeftButton);
        Send_Button(view, QEvent::MouseButtonRelease, at + QPointF(60, 0));
        QVERIFY(!view.Pinned());
        // The order in which Qt reports a double-click: press, release, double-click, release. The
        // first release already pins as a single click, so the double-click has to undo that, and
        // the last release must not pin once more.
        Send_Button(view, QEvent::MouseButtonPress, at);
        Send_Button(view, QEvent::MouseButtonRelease, at);
        Send_Button(view, QEvent::MouseButtonDblClick, at);
        Send_Button(view, QEvent::MouseButtonRelease, at);
        QVERIFY(!view.Pinned());
        // A new delta lets it go.
        click(at);
        // Even an equal delta counts as new: a place pinned on the old one is not carried over.
        view.Set_Delta(Fixture_Delta("two_constant_speeds"));
        QVERIFY(!view.Pinned() && !view.Cursor());
    }

    // The demo against its rival, lap 2: its table of mini-sectors and of losses.
    void tables_show_the_mini_sectors_and_the_losses_with_their_stretches() {
        const TTrack_Ghost reference = Track_Ghost(ghostgen::Demo_Ghost()),
                           other = Track_Ghost(ghostgen::Demo_Rival());
        const std::shared_ptr<const TTime_Delta> delta = Delta_Of(reference, other, {.Lap = 2});
        TMini_Sector_Model minis;
        minis.Set_Delta(delta);
        QCOMPARE(minis.rowCount(), int(delta->Mini_Sectors.size()));
        // Mini-sectors hold distances along the whole delta, while the table counts from the start
        // of the lap. If the lap began at 1000, a mini-sector from 1050 to 1100 would read 50–100.
        const double lap_start = delta->Mini_Sectors.front().From;
        bool some_bold_other = false, some_bold_reference = false;
        for (int row = 0; row < minis.rowCount(); ++row) {
            const TMini_Sector& mini = delta->Mini_Sectors[std::size_t(row)];
            const auto text = [&](int column) { return minis.index(row, column).data().toString(); };
            QCOMPARE(text(TMini_Sector_Model::Lap_Column), QString::number(2));
            QCOMPARE(text(TMini_Sector_Model::Index_Column), QString::number(row + 1));
            QCOMPARE(text(TMini_Sector_Model::Where_Column),
                     QString::asprintf("%.0f\u2013%.0f", mini.From - lap_start, mini.To - lap_start));
            QCOMPARE(text(TMini_Sector_Model::Reference_Column),
                     QString::asprintf("%.3f", mini.Reference_Time));
            QCOMPARE(text(TMini_Sector_Model::Other_Column), QString::asprintf("%.3f", mini.Other_Time));
            // The loss is what a reader subtracts from the two times beside it.
            const long shown_loss = std::lround((text(TMini_Sector_Model::Other_Column).toDouble() -
                                                 text(TMini_Sector_Model::Reference_Column).toDouble()) *
                                                1000);
            // Taken from the rounded times, not the exact ones. Times of 10.0004 and 10.0016 show
            // as 10.000 and 10.002, so the loss must read 0.002 although the true one, 0.0012,
            // rounds to 0.001. Whole thousandths are compared to keep floating-point noise out.
            QCOMPARE(std::lround(text(TMini_Sector_Model::Loss_Column).toDouble() * 1000), shown_loss);
            QCOMPARE(text(TMini_Sector_Model::Loss_Column).startsWith(QLatin1Char('+')), shown_loss > 0);
            const auto bold = [&](int column) {
                return minis.index(row, column).data(Qt::FontRole).value<QFont>().bold();
            };
            // The faster time is bold, judged by the exact times. Two that look alike when rounded
            // can still have one in bold; an exact tie has none.
            QCOMPARE(bold(TMini_Sector_Model::Other_Column), mini.Other_Time < mini.Reference_Time);
            QCOMPARE(bold(TMini_Sector_Model::Reference_Column), mini.Reference_Time < mini.Other_Time);
            some_bold_other = some_bold_other || mini.Other_Time < mini.Reference_Time;
            some_bold_reference = some_bold_reference || mini.Reference_Time < mini.Other_Time;
            // The role carries the distances along the delta, not those shown from the start of
            // the lap, so whoever handles a click can use them as a range.
            QCOMPARE(minis.index(row, 0).data(Distance_Range_Role).toPointF(), QPointF(mini.From, mini.To));
        }
        // The rival is slower in sector 1 and faster later: both kinds of rows are there.
        QVERIFY(some_bold_other && some_bold_reference);
        QVERIFY(!minis.index(minis.rowCount(), 0).isValid());

        // Where the rival loses and gains most: pieces of the lap, largest first, each naming its
        // piece and clicking onto it.
        const std::shared_ptr<const TPrepared_Delta> prepared =
            Prepare_Delta(reference.Track, reference.Race, other.Track, other.Race, {.Lap = 2});
        const TSegment_Table& pieces = prepared->Traces->Segments;
        for (const bool gains : {false, true}) {
            TLoss_Model losses(nullptr, gains);
            losses.Set_Traces(prepared->Traces);
            // Both lists must be full, so the demo pair needs at least that many pieces where the
            // rival loses and as many where it gains.
            QCOMPARE(losses.rowCount(), int(TLoss_Model::Most));
            // Starts beyond any real delta, so that the first row passes the check of the order.
            double before = gains ? -1e9 : 1e9;
            for (int row = 0; row < losses.rowCount(); ++row) {
                const QPointF range = losses.index(row, 0).data(Distance_Range_Role).toPointF();
                // A row gives away only its range, so the piece is looked up by that. Its position
                // then also finds the run, as runs and segments are stored in the same order.
                const auto piece =
                    std::find_if(pieces.Segments.begin(), pieces.Segments.end(),
                                 [&](const TSegment& s) { return QPointF(s.From, s.To) == range; });
                QVERIFY(piece != pieces.Segments.end());
                const TSegment_Run& run = pieces.Runs[1][std::size_t(piece - pieces.Segments.begin())];
                QVERIFY(losses.index(row, 0).data().toString().startsWith(
                    QString::fromStdString(Segment_Name(*piece) + ": ")));
                // Losses are positive and fall from row to row, such as 0.8, 0.5, 0.2; gains are
                // negative and rise, such as -0.8, -0.5, -0.2. Equal neighbours are allowed, but a
                // zero belongs in neither list.
                QVERIFY(gains ? run.Delta < 0 && run.Delta >= before : run.Delta > 0 && run.Delta <= before);
                before = run.Delta;
            }
            losses.Set_Traces(nullptr);
            // With no traces the list is empty; the row saying nowhere is kept for a delta that
            // has been compared and has no losses.
            QCOMPARE(losses.rowCount(), 0);
        }
        minis.Set_Delta(nullptr);
        QCOMPARE(minis.rowCount(), 0);
    }

    // A delta where the other loses nowhere says so, in a row that is no piece to click.
    void losses_say_nowhere_when_there_are_none() {
        // A ghost against itself is level everywhere, so no piece qualifies as a loss.
        const TTrack_Ghost demo = Track_Ghost(ghostgen::Demo_Ghost());
        TLoss_Model losses;
        losses.Set_Traces(Prepare_Delta(demo.Track, demo.Race, demo.Track, demo.Race, {})->Traces);
        QCOMPARE(losses.rowCount(), 1);
        QCOMPARE(losses.index(0, 0).data().toString(), QStringLiteral("nowhere"));
        // Without flags the row can be neither selected nor clicked, and the missing range below
        // keeps it from being taken for a stretch of the track.
        QCOMPARE(losses.flags(losses.index(0, 0)), Qt::NoItemFlags);
        QVERIFY(!losses.index(0, 0).data(Distance_Range_Role).isValid());
    }

    // Each record of lap 2 takes the slip colour of its own sample; the grid, lap 1 and lap 3 are
    // outside; a record's distance is its sample's.
    void map_colours_each_record_by_its_sample() {
        const TTrack_Ghost reference = Track_Ghost(ghostgen::Demo_Ghost()),
                           other = Track_Ghost(ghostgen::Demo_Rival());
        const std::shared_ptr<const TTime_Delta> delta = Delta_Of(reference, other, {.Lap = 2});
        const std::uint32_t start = reference.Race.Lap_Start(delta->Reference_Lap);
        const TSlip_Colouring colouring = Slip_Colouring(*reference.Track, start, *delta);
        QCOMPARE(colouring.Scale, Slip_Scale(*delta));
        QCOMPARE(colouring.Steps.size(), reference.Track->Points.size());
        const std::vector<TDelta_Sample> samples = delta->Samples();
        std::size_t inside = 0, steps_seen = 0;
        // Steps run from -Slip_Steps to +Slip_Steps, so adding Slip_Steps makes an index from 0
        // on, with the neutral step in the middle.
        std::array<bool, 2 * Slip_Steps + 1> seen{};
        for (std::size_t i = 0; i < reference.Track->Points.size(); ++i) {
            const TTrack_Point& p = reference.Track->Points[i];
            const double t = Seconds_Since(p.Time, start);
            // The times are compared exactly, which works only while the delta derives a sample's
            // time from its record just as Seconds_Since does here. Samples at a timing line stand
            // for the line and not for a record, so they are passed over.
            const auto sample = std::find_if(samples.begin(), samples.end(), [&](const TDelta_Sample& s) {
                return s.Reference_Time == t && !s.At_Timing_Line;
            });
            if (p.Lap != 2) {
                QCOMPARE(colouring.Steps[i], TSlip_Colouring::Outside);
                continue;
            }
            if (sample == samples.end())
                continue; // a record at the very time of a line: the line's sample stands for it
            ++inside;
            // Compares the colours on both paths, from the stored step and straight from the
            // sample's smoothed slip, so the rounding to steps is covered without being repeated
            // here.
            QCOMPARE(Slip_Step_QColor(colouring.Steps[i], colouring.Scale),
                     QColor(Slip_Step_Colour(sample->Smoothed_Slip, colouring.Scale).R,
                            Slip_Step_Colour(sample->Smoothed_Slip, colouring.Scale).G,
                            Slip_Step_Colour(sample->Smoothed_Slip, colouring.Scale).B));
            QCOMPARE(Point_Distance(*delta, start, p), sample->Distance);
            seen[std::size_t(colouring.Steps[i] + Slip_Steps)] = true;
        }
        for (const bool s : seen)
            steps_seen += s ? 1 : 0;
        // Records without a sample of their own are skipped above; this makes sure that enough
        // were really compared.
        QVERIFY(inside > 100);
        QVERIFY(steps_seen > 5); // gains and losses, not one colour
        // The track's first record is before the lap and its last one after it, so neither has a
        // place along this delta.
        QVERIFY(!Point_Distance(*delta, start, reference.Track->Points.front()));
        QVERIFY(!Point_Distance(*delta, start, reference.Track->Points.back()));
    }

    void map_colours_off_the_line_uncertain() {
        const ghostgen::TDelta_Fixture& f = ghostgen::Delta_Fixture("shortcut_across_the_infield");
        const TTrack_Ghost reference = Track_Ghost(ghostgen::Closed_Run_Ghost(f.Reference));
        const std::shared_ptr<const TTime_Delta> delta =
            Delta_Of(reference, Track_Ghost(ghostgen::Closed_Run_Ghost(f.Other)));
        const std::uint32_t start = reference.Race.Lap_Start(delta->Reference_Lap);
        const TSlip_Colouring colouring = Slip_Colouring(*reference.Track, start, *delta);
        std::size_t uncertain = 0;
        for (std::size_t i = 0; i < reference.Track->Points.size(); ++i) {
            // Empty for a record outside the delta's lap; such a record has no place to compare
            // with the bands.
            const std::optional<double> s = Point_Distance(*delta, start, reference.Track->Points[i]);
            if (!s)
                continue;
            // Both ends are left out, so a record exactly on a band's edge may be coloured either
            // way. Records outside the bands are not checked here.
            const bool in_band =
                std::any_of(delta->Uncertain.begin(), delta->Uncertain.end(),
                            [&](const TDistance_Range& r) { return *s > r.From && *s < r.To; });
            if (in_band) {
                QCOMPARE(colouring.Steps[i], TSlip_Colouring::Uncertain);
                ++uncertain;
            }
        }
        // Without this the test would pass if no record lay in a band.
        QVERIFY(uncertain > 0);
        // The scale of 1 is arbitrary: uncertain has its one grey and does not depend on the
        // slip's scale.
        QCOMPARE(Slip_Step_QColor(TSlip_Colouring::Uncertain, 1), Grey);
    }
};

// Makes the class known to the test registry. The include after it is needed because a class with
// Q_OBJECT is defined in this .cpp: it brings in moc's code, without which the slots could not be
// found and the class would not link.
TRAILSCOPE_REGISTER_TEST(Delta_View_Test)
#include "Delta_View_Test.moc"
