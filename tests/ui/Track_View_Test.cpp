/*
 * Shows ghosts in the track window, drives it with synthetic mouse, wheel and key events, and
 * compares pixels, labels and table cells with values worked out separately. The free helpers load
 * or build a ghost, render a picture with no window at all, and search for a colour around a
 * point. A new window and temporary directory are made before each test, while one fake
 * interaction object, created in main and reached through a global pointer, serves the whole run
 * and is reset in between. Tests queue file names in it before the click that asks for them, and
 * read back the errors it collected.
 */
#include "Application.h"
#include "Compare_Model.h"
#include "Fake_Interaction.h"
#include "Ghost_Builder.h"
#include "Ghost_File.h"
#include "Memory_Tools.h"
#include "Qt_Text.h"
#include "Test_Support.h"
#include "Track_Window.h"
#include "Window_Main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <filesystem>

using namespace trailscope;
using test::TFake_Interaction;
namespace fs = std::filesystem;

// Lets addColumn and QFETCH carry a list of records through QVariant. The macro has to stand at
// global scope, ahead of the test that uses the type as a column.
Q_DECLARE_METATYPE(std::vector<ghostgen::TRecord>)

namespace {

// Null until main points it at its own object, which has to happen before qExec, since init
// dereferences it first of all.
TFake_Interaction* fake = nullptr;
// For pictures rendered without a window, so that expected positions don't depend on how the
// window lays out its widgets.
const QSize Picture_Size(800, 600);

// What Open_Ghost_File fills in. The image means nothing without its kind, so the two travel
// together.
struct TGhost {
    TFlexible_Byte_Array Image;
    TGhost_Kind Kind = TGhost_Kind::Seq;
};

// Ends the whole run when the file can't be read, so a caller gets a loaded ghost or doesn't get
// back at all, and has nothing to check.
TGhost Load(const fs::path& file) {
    TGhost ghost;
    const TLoad_Result code = Open_Ghost_File(file.string(), ghost.Image, ghost.Kind);
    if (code != Load_Ok)
        qFatal("cannot load %s: %d", file.c_str(), code);
    return ghost;
}

// Goes from a plan to a track with no window involved, for the tests that look at the picture
// alone.
TTrack Track_Of(const ghostgen::TGhost_Plan& plan) {
    return Build_Track(TImage_Source(test::Image_Of(plan), test::Kind_Of(plan)));
}

// RGB32 has no transparency, so pixels can be compared directly. A new QImage holds undefined
// pixels, so the white the tests look for has to come from Paint itself.
QImage Render(const TTrack_Picture& picture, QSize size = Picture_Size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    picture.Paint(painter, size);
    return image;
}

// Each channel is judged on its own and alpha is left out: with a tolerance of 8, (100, 100, 100)
// matches (108, 92, 100) but not (109, 100, 100).
bool Near(QColor a, QColor b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A 2-pixel line covers some pixel of the 3 x 3 around a point on it whole.
bool Drawn_Near(const QImage& image, QPointF at, QColor colour) {
    // One matching pixel in the block is enough, so false means that the colour is missing from
    // all nine.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // toPoint rounds to the nearest pixel: (10.6, 4.2) becomes (11, 4), and the block then
            // spans x 10 to 12 and y 3 to 5.
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            // The bounds come first because a point at the edge of the picture has neighbours
            // outside it, where there is no pixel to read.
            if (image.rect().contains(p) && Near(image.pixelColor(p), colour))
                return true;
        }
    return false;
}

// Anything but pure white counts, even the pale edge of a smoothed line, so this tells that
// something is drawn but not in which colour. The point has to lie at least a pixel inside the
// image.
bool Inked_Near(const QImage& image, QPointF at) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(at.toPoint() + QPoint(dx, dy)) != QColor(Qt::white))
                return true;
    return false;
}

// Records on a grid, 10 units and a tenth of a second apart: no two in one place.
ghostgen::TGhost_Plan Grid_Walk(std::size_t count) {
    // The rest of the plan stays as Lap7_Ghost gives it; just the records are replaced.
    ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
    plan.Records.clear();
    // Rows of 20, with y from an integer division: record 45 is at 4.5 s, x 50, y 20, z 45. At the
    // end of a row the walk jumps back, from x 190 at record 19 to x 0 and y 10 at record 20.
    for (std::size_t i = 0; i < count; ++i)
        plan.Records.push_back({ghostgen::Seconds(double(i) / 10), ghostgen::Units(double(i % 20) * 10),
                                ghostgen::Units(double(i / 20) * 10), ghostgen::Units(double(i))});
    return plan;
}

TFile_Name Name_Of(const fs::path& file) {
    return TFile_Name::From_Bytes(file.string());
}

// Holds for the picture's present scale and position, so ask again after a zoom, a drag or a fit.
// The index has to be that of an existing record.
QPointF Screen_Of(const TTrack_Picture& picture, QSizeF size, std::size_t index) {
    const TTrack_Point& p = picture.Track().Points[index];
    return picture.To_Screen(size, p.X(), p.Y());
}

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it. A slot
// ending in _data fills the table for the test of the same name, which then runs once for each
// row, with a new window each time.
class Track_View_Test : public QObject {
    Q_OBJECT

  private:
    // Keeps using the shared fake, so it must be gone before main's object is; cleanup sees to
    // that after each test.
    std::unique_ptr<TTrack_Window> window;
    std::unique_ptr<test::TTemp_Dir> dir;
    const fs::path demo = fs::path(TRAILSCOPE_SAMPLES) / "Demo_Loop.SEQ";

    // Loads the file itself instead of going through a dialog, so no answer has to be queued in
    // the fake.
    void Show(const fs::path& file) {
        const TGhost ghost = Load(file);
        window->Show_Ghost(ghost.Image, ghost.Kind, Name_Of(file));
    }
    QSizeF View_Size() const { return window->View->size(); }
    // Qt counts 120 for one notch of a wheel, and a negative count turns it the other way. All the
    // notches go in a single event, and sendEvent delivers it before returning, so the new scale
    // can be read at once.
    void Wheel(QPointF at, int notches) {
        QWheelEvent event(at, window->View->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window->View, &event);
    }
    // The row's cells as shown, in column order, so that one comparison covers the whole row. A
    // cell without data gives an empty string.
    QStringList Row(int r) const {
        QStringList cells;
        for (int c = 0; c < window->Compare_Model->columnCount(); ++c)
            cells << window->Compare_Model->index(r, c).data().toString();
        return cells;
    }

  private slots:
    void init() {
        // The fake outlives the tests, and answers or errors left by one would otherwise be taken
        // for those of the next.
        fake->Reset();
        dir = std::make_unique<test::TTemp_Dir>();
        window = std::make_unique<TTrack_Window>(*fake, nullptr);
        window->show();
        // Positions and sizes used by the tests come from the laid-out view, so the window has to
        // be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // The window goes before the directory that its pictures may have been saved into.
        window.reset();
        dir.reset();
    }

    void each_sector_in_its_colour_and_the_background_elsewhere() {
        TTrack_Picture picture;
        picture.Set_Track(Build_Track(TImage_Source(Load(demo).Image, TGhost_Kind::Seq)));
        picture.Fit(Picture_Size);
        const QImage image = Render(picture);
        int sectors = 0;
        for (const TTrack_Section& section : picture.Track().Sections) {
            // Lap 0 stands for the stretches outside the laps, which the next test covers.
            if (section.Lap == 0)
                continue;
            // End is one past the last record, so a section from 100 to 160 is probed at record
            // 130, well away from its ends, where the neighbouring colour could be met instead.
            const QPointF at = Screen_Of(picture, Picture_Size, (section.First + section.End) / 2);
            QVERIFY2(Drawn_Near(image, at, Sector_Colour(section.Sector)), Section_Legend(section).c_str());
            ++sectors;
        }
        // Guards the loop above: without the count, a track with too few sections would pass.
        QCOMPARE(sectors, 9);
        QVERIFY(Sector_Colour(1) != Sector_Colour(2) && Sector_Colour(2) != Sector_Colour(3));
        // Away from the line, the legend (top left), the start marker and the scale bar: nothing.
        const TTrack_Point& start = picture.Track().Points[picture.Track().Sections[1].First];
        // The start marker is drawn at the first record of section 1, so the samples below keep 30
        // pixels clear of this place.
        const QPointF start_at = picture.To_Screen(Picture_Size, start.X(), start.Y());
        int background = 0;
        // Every seventh pixel of every seventh row, leaving out the left 280 columns for the
        // legend and the bottom 40 rows for the scale bar: 75 columns by 80 rows make 6000
        // samples.
        for (int y = 0; y < Picture_Size.height() - 40; y += 7)
            for (int x = 280; x < Picture_Size.width(); x += 7) {
                const QPointF p(x, y);
                // Leaves out samples within 6 pixels of a record, where the line may be.
                if (picture.Point_At(Picture_Size, p, 6) || QLineF(p, start_at).length() < 30)
                    continue;
                QVERIFY2(image.pixelColor(x, y) == QColor(Qt::white),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++background;
            }
        // More than 5000 of the 6000 samples have to be really looked at, or the check could pass
        // by skipping nearly everything.
        QVERIFY(background > 5000);
    }

    void grey_before_the_start_and_after_the_finish_data() {
        QTest::addColumn<int>("layer");
        QTest::newRow("grid") << int(Grid_Layer);
        QTest::newRow("after the finish") << int(Finish_Layer);
    }
    // Runs once for each of the two grey layers.
    void grey_before_the_start_and_after_the_finish() {
        QFETCH(int, layer);
        TTrack_Picture picture;
        picture.Set_Track(Track_Of(Grid_Walk(300)));
        picture.Fit(Picture_Size);
        // First with all layers on, then with the chosen one alone, so that the second pass also
        // shows whether hiding the others works.
        for (const bool alone : {false, true}) {
            if (alone) {
                // The empty initialiser turns all layers off before the one is turned on.
                picture.Shown = {};
                picture.Shown[static_cast<std::size_t>(layer)] = true;
            }
            const QImage image = Render(picture);
            for (const TTrack_Section& section : picture.Track().Sections) {
                // An empty section has no middle record: the index worked out below would belong
                // to the next section or lie past the last record.
                if (section.First == section.End)
                    continue;
                const QPointF at = Screen_Of(picture, Picture_Size, (section.First + section.End) / 2);
                // The laps' colours have to be gone only in the second pass. The other grey
                // stretch isn't looked for there, because it has the same colour as the one that
                // stays.
                if (Layer_Of(section) == layer)
                    QVERIFY(Drawn_Near(image, at, Sector_Colour(0)));
                else if (alone && section.Lap != 0)
                    QVERIFY(!Drawn_Near(image, at, Sector_Colour(section.Sector)));
            }
        }
    }

    void lap_alone_shows_only_that_lap() {
        Show(demo);
        QTest::mouseClick(window->Lap_Alone_Buttons[1], Qt::LeftButton);
        // The buttons count laps from 0, while layer 0 is the grid: button 1 is lap 2, which is
        // layer 2.
        QCOMPARE(window->View->Picture.Shown,
                 (std::array<bool, Layer_Count>{false, false, true, false, false}));
        QTest::mouseClick(window->All_Laps_Button, Qt::LeftButton);
        QCOMPARE(window->View->Picture.Shown, (std::array<bool, Layer_Count>{true, true, true, true, true}));
        // A click toggles the box, and all layers are on at this point, so it turns lap 3 off.
        window->Layer_Boxes[Lap3_Layer]->click();
        QVERIFY(!window->View->Picture.Shown[Lap3_Layer]);
    }

    // The first record is the special case, having none before it to take a speed from.
    void hover_names_the_record_under_the_pointer_data() {
        QTest::addColumn<int>("record");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 97;
        QTest::newRow("last") << 199;
    }
    // Record index 97 lies at x 170, y 40, z 97, and the one before it at x 160, y 40, z 96: about
    // 10.05 units in a tenth of a second, so the line should say about 100.5 units/s.
    void hover_names_the_record_under_the_pointer() {
        QFETCH(int, record);
        const ghostgen::TGhost_Plan plan = Grid_Walk(200);
        window->Show_Ghost(test::Image_Of(plan), TGhost_Kind::Seq, Name_Of("walk.SEQ"));
        const auto index = static_cast<std::size_t>(record);
        const QPoint at = Screen_Of(window->View->Picture, View_Size(), index).toPoint();
        QTest::mouseMove(window->View, at);
        // Retries for a while, since the move may reach the view only once events are processed.
        QTRY_COMPARE(window->View->Picture.Hovered, std::optional<std::size_t>(index));
        const TTrack_Point& p = window->View->Picture.Track().Points[index];
        const QString line = window->Hover_Line->text();
        // The line counts from 1, so index 97 is shown as record 98.
        QVERIFY2(line.startsWith(QStringLiteral("Record %1 · ").arg(record + 1)), qPrintable(line));
        QVERIFY2(line.contains(Utf8_To_QString(Ghost_Time_To_String(plan.Records[index].Time, false))),
                 qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("x %1  y %2  z %3")
                                   .arg(p.X(), 0, 'f', 2)
                                   .arg(p.Y(), 0, 'f', 2)
                                   .arg(p.Z(), 0, 'f', 2)),
                 qPrintable(line));
        // the distance from the record before over the stored time between them; none for the first
        QString speed = QStringLiteral("speed unknown");
        if (record > 0) {
            const TTrack_Point& q = window->View->Picture.Track().Points[index - 1];
            // Stored times count 65536ths of a second. The stored values are subtracted, not the
            // round tenths they were made from, so that the rounding is in the expected speed too.
            const double step = (plan.Records[index].Time - plan.Records[index - 1].Time) / 65536.0;
            speed = QStringLiteral("%1 units/s")
                        .arg(std::hypot(p.X() - q.X(), p.Y() - q.Y(), p.Z() - q.Z()) / step, 0, 'f', 1);
        }
        QVERIFY2(line.contains(speed), qPrintable(line));
        // far from every record: nothing
        QTest::mouseMove(window->View, QPoint(2, View_Size().toSize().height() - 2));
        QTRY_VERIFY(!window->View->Picture.Hovered);
    }

    // Along x at 10, then 15, then 20 units/s a second apart, then a record at the same time
    // further up. The grid (before 1.5 s) goes at 10 units/s too.
    void speed_colouring_follows_known_speeds() {
        ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
        plan.Records.clear();
        double x = 0;
        // Gives x 0 at the start, 40 after 4 s, 100 after 8 s and 180 after 12 s.
        for (int i = 0; i <= 12; ++i) {
            x += i == 0 ? 0 : i <= 4 ? 10 : i <= 8 ? 15 : 20;
            plan.Records.push_back({ghostgen::Seconds(i), ghostgen::Units(x), 0, 0});
        }
        // The time step here is zero, so the 60 units it covers have no speed.
        plan.Records.push_back({ghostgen::Seconds(12), ghostgen::Units(x), ghostgen::Units(60), 0});
        TTrack_Picture picture;
        picture.Set_Track(Track_Of(plan));
        // Exactly 20: the last record, reached in no time, must not raise the maximum.
        QCOMPARE(picture.Track().Max_Speed, 20.0f);
        picture.Colouring = TColouring::Speed;
        picture.Fit(Picture_Size);
        const QImage image = Render(picture);
        // Takes ghost coordinates and reads the single pixel they fall on, so the places asked for
        // have to lie on the line itself.
        const auto hue_at = [&](double x, double y) {
            const QPointF at = picture.To_Screen(Picture_Size, x, y);
            return image.pixelColor(at.toPoint()).toHsv();
        };
        // White and grey have no hue to compare, so the drawn pixel must first be saturated enough
        // to be a colour of the scale.
        const auto hue_near = [](QColor drawn, QColor expected) {
            return drawn.hsvSaturation() > 150 && std::abs(drawn.hsvHue() - expected.toHsv().hsvHue()) <= 12;
        };
        // the race's range: the grid's records (before 1.5 s) go at 10 units/s as well
        QCOMPARE(picture.Speed_Range(), (std::pair<double, double>(10, 20)));
        // Places along x with their share of the range from 10 to 20: 25 lies on a stretch at 10
        // units/s, 67.5 between the records at 55 and 70, at 15 and so halfway, and 140 amid the
        // stretches at 20.
        for (const auto& [middle, fraction] : {std::pair{25.0, 0.0}, {67.5, 0.5}, {140.0, 1.0}}) {
            QVERIFY2(hue_near(hue_at(middle, 0), Speed_Colour(fraction)),
                     qPrintable(QString::number(middle)));
            // Catches a scale drawn the wrong way round. Halfway, both directions give the same
            // colour, so that place is exempt.
            QVERIFY(!hue_near(hue_at(middle, 0), Speed_Colour(1 - fraction)) || fraction == 0.5);
        }
        // no time step: no speed and no line
        QCOMPARE(hue_at(x, 30), QColor(Qt::white).toHsv());
        // The same stretch does get a line when coloured by sector, so the blank above comes from
        // the missing speed and not from a missing record.
        picture.Colouring = TColouring::Sector;
        QVERIFY(Render(picture).pixelColor(picture.To_Screen(Picture_Size, x, 30).toPoint()) !=
                QColor(Qt::white));
    }

    void zoom_and_pan_keep_the_place_under_the_pointer_data() {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("notches");
        QTest::newRow("in at the top left") << QPointF(60, 40) << 3;
        QTest::newRow("out at the bottom right") << QPointF(600, 380) << -2;
        // So many notches that a limit on the scale would show: the test expects the full fortieth
        // power of the factor.
        QTest::newRow("far in at the centre") << QPointF(300, 200) << 40;
    }
    void zoom_and_pan_keep_the_place_under_the_pointer() {
        QFETCH(QPointF, pointer);
        QFETCH(int, notches);
        Show(demo);
        TTrack_Picture& picture = window->View->Picture;
        const double fitted = picture.Scale();
        // Where the pointer is on the track before the zoom; the same screen position has to give
        // the same place afterwards.
        const QPointF held = picture.To_Ghost(View_Size(), pointer);
        Wheel(pointer, notches);
        // Each notch multiplies the scale by the factor, so -2 notches divide it by the factor's
        // square.
        QVERIFY(std::abs(picture.Scale() / fitted - std::pow(TTrack_View::Wheel_Factor, notches)) < 1e-9);
        const QPointF after = picture.To_Ghost(View_Size(), pointer);
        QVERIFY(std::abs(after.x() - held.x()) < 1e-9 && std::abs(after.y() - held.y()) < 1e-9);
        // a drag carries the place under the pointer with it
        const QPoint from = pointer.toPoint(), to = from + QPoint(37, -21);
        // Taken after the zoom and before the press, since the drag has to carry this very place
        // along by 37 pixels right and 21 up.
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
        // Ghost y grows upwards and screen y downwards, so the top left of the picture is the
        // smallest x with the largest y.
        const QPointF low = picture.To_Screen(View_Size(), track.Min_X, track.Max_Y);
        const QPointF high = picture.To_Screen(View_Size(), track.Max_X, track.Min_Y);
        const double m = TTrack_Picture::Margin;
        QVERIFY(low.x() >= m - 1e-6 && low.y() >= m - 1e-6);
        QVERIFY(high.x() <= View_Size().width() - m + 1e-6 && high.y() <= View_Size().height() - m + 1e-6);
        QVERIFY(std::abs(low.x() - m) < 1e-6 || std::abs(low.y() - m) < 1e-6);
        // Moves the scale off the fitted one first, so that the F key has something to put back.
        Wheel(pointer, 1);
        window->View->setFocus();
        QTest::keyClick(window->View, Qt::Key_F);
        QCOMPARE(picture.Scale(), fitted);
    }

    void compare_table_holds_the_comparisons_numbers_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("other");
        QTest::newRow("LAP7 and its rival") << "LAP7.SEQ"
                                            << "RIVAL.SEQ";
        QTest::newRow("the rival first") << "RIVAL.SEQ"
                                         << "LAP7.SEQ";
        QTest::newRow("laps without times") << "ODD.SEQ"
                                            << "LAP7.GHT";
    }
    // The expected rows are worked out from the two files' headers, then compared with the table
    // cell by cell.
    void compare_table_holds_the_comparisons_numbers() {
        QFETCH(QString, reference);
        QFETCH(QString, other);
        const fs::path data = test::Data_Dir();
        Show(data / reference.toStdString());
        // Has to be queued before the click, because the window asks for the file while handling
        // it.
        fake->Answers.push_back(Path_To_QString(data / other.toStdString()));
        QTest::mouseClick(window->Compare_Button, Qt::LeftButton);
        QVERIFY(fake->Errors.isEmpty());
        QVERIFY(window->Compare_Table->isVisible());
        QVERIFY(window->View->Picture.Has_Other());

        const TGhost a = Load(data / reference.toStdString()), b = Load(data / other.toStdString());
        const TGhost_Comparison expected = Compare_Ghosts(Read_Ghost_Header(a.Image, a.Kind).Times,
                                                          Read_Ghost_Header(b.Image, b.Kind).Times);
        std::vector<TCompare_Row> rows = expected.Rows;
        // The table ends with the ideal lap, which the comparison keeps apart from its rows.
        rows.push_back(expected.Ideal_Lap);
        QCOMPARE(window->Compare_Model->rowCount(), static_cast<int>(rows.size()));
        // A time of 0 means that there is none, and the cell stays empty.
        const auto time = [](std::uint64_t t) {
            return t == 0 ? QString()
                          : Utf8_To_QString(Ghost_Time_To_String(static_cast<std::uint32_t>(t), false));
        };
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const TCompare_Row& row = rows[static_cast<std::size_t>(r)];
            // Without a value the delta's cell is empty as well.
            const std::optional<std::int64_t> delta = Delta(row);
            QCOMPARE(Row(r), (QStringList{Utf8_To_QString(row.Label), time(row.Reference), time(row.Other),
                                          delta ? Utf8_To_QString(Delta_Text(*delta)) : QString()}));
            // Green for a negative delta and red for a positive one; for a zero or missing delta
            // no colour is demanded.
            const QColor shown = window->Compare_Model->index(r, 3).data(Qt::ForegroundRole).value<QColor>();
            if (delta && *delta < 0)
                QCOMPARE(shown, QColor(0, 130, 0));
            else if (delta && *delta > 0)
                QCOMPARE(shown, QColor(200, 0, 0));
        }
        // The recorded output has LAP7 as its reference, so the other rows of data end here.
        if (reference != QLatin1String("LAP7.SEQ"))
            return;
        // the command line's own output for these two ghosts, delta by delta
        QFile json(Path_To_QString(data / "LAP7~compare.json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject cli = QJsonDocument::fromJson(json.readAll()).object();
        QJsonArray cli_rows = cli[QStringLiteral("rows")].toArray();
        // Put last, as in the table, so that the two can be walked with one index.
        cli_rows.append(cli[QStringLiteral("ideal_lap")]);
        QCOMPARE(cli_rows.size(), window->Compare_Model->rowCount());
        for (int r = 0; r < cli_rows.size(); ++r) {
            const QJsonObject row = cli_rows[r].toObject();
            // Spaces around the table's label don't count, but the delta below has to match to the
            // character.
            QCOMPARE(Row(r)[0].trimmed(), row[QStringLiteral("label")].toString());
            // A delta that is null in the JSON becomes an empty object and then an empty string,
            // which equals the table's empty cell.
            QCOMPARE(Row(r)[3], row[QStringLiteral("delta")].toObject()[QStringLiteral("text")].toString());
        }
    }

    void bad_second_ghost_keeps_what_was_shown_data() {
        QTest::addColumn<bool>("comparing");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << false << "absent.SEQ" << 1;
        QTest::newRow("not a ghost") << false << "LAP7~info.txt" << 10;
        QTest::newRow("missing, while comparing") << true << "absent.GHT" << 1;
    }
    // Notes what is shown, with or without a comparison open, then fails to open a second ghost
    // and expects the same points, rows and table as before.
    void bad_second_ghost_keeps_what_was_shown() {
        QFETCH(bool, comparing);
        QFETCH(QString, file);
        QFETCH(int, code);
        const fs::path data = test::Data_Dir();
        Show(demo);
        if (comparing)
            window->Open_Other(Name_Of(data / "RIVAL.SEQ"));
        // Read after the first comparison, if there is one, so the rival's rows are part of what
        // has to survive.
        const std::size_t points = window->View->Picture.Track().Points.size();
        const int rows = window->Compare_Model->rowCount();
        window->Open_Other(Name_Of(data / file.toStdString()));
        // Exactly one: the rival opened before, when comparing, must not have reported anything
        // either.
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("Erreur lecture du fichier. Code : %1").arg(code));
        QVERIFY(fake->Errors[0].Informative.contains(file));
        QCOMPARE(window->View->Picture.Track().Points.size(), points);
        QCOMPARE(window->View->Picture.Has_Other(), comparing);
        QCOMPARE(window->Compare_Model->rowCount(), rows);
        QCOMPARE(window->Compare_Table->isVisible(), comparing);
    }

    void clearing_the_comparison_returns_to_one_ghost() {
        Show(demo);
        // The view before the comparison, to be matched pixel for pixel once it is cleared.
        const QImage alone = window->View->grab().toImage();
        window->Open_Other(Name_Of(test::Data_Dir() / "RIVAL.SEQ"));
        QVERIFY(window->Clear_Compare_Button->isEnabled());
        QTest::mouseClick(window->Clear_Compare_Button, Qt::LeftButton);
        QVERIFY(!window->View->Picture.Has_Other());
        QVERIFY(!window->Compare_Table->isVisible());
        QVERIFY(!window->Clear_Compare_Button->isEnabled());
        // The view gets its full size back only when the layout has caught up, and pictures of
        // different sizes could never be equal.
        QTRY_COMPARE(window->View->size(), alone.size());
        QCOMPARE(window->View->grab().toImage(), alone);
    }

    void odd_ghosts_draw_a_sensible_view_data() {
        QTest::addColumn<std::vector<ghostgen::TRecord>>("records");
        QTest::addColumn<int>("dots"); // places drawn: 0 none, 1 a single point, 2 a line
        const auto s = ghostgen::Seconds;
        // The span between these is 4294967295, too large for a signed 32-bit number, so the width
        // can't be worked out in the records' own type.
        const std::int32_t low = INT32_MIN, high = INT32_MAX;
        QTest::newRow("no records") << std::vector<ghostgen::TRecord>{} << 0;
        QTest::newRow("one record") << std::vector<ghostgen::TRecord>{{s(1), 5 << 16, 7 << 16, 0}} << 1;
        // No extent on either axis, though there are 50 records.
        QTest::newRow("all at one point")
            << std::vector<ghostgen::TRecord>(50, {s(1), 5 << 16, 7 << 16, 3 << 16}) << 1;
        QTest::newRow("no time step") << std::vector<ghostgen::TRecord>{{s(2), 0, 0, 0},
                                                                        {s(2), 10 << 16, 0, 0},
                                                                        {s(2), 20 << 16, 5 << 16, 0}}
                                      << 2;
        QTest::newRow("time going back") << std::vector<ghostgen::TRecord>{{s(3), 0, 0, 0},
                                                                           {s(2), 10 << 16, 0, 0},
                                                                           {s(1), 20 << 16, 5 << 16, 0}}
                                         << 2;
        QTest::newRow("corners of the coordinates")
            << std::vector<ghostgen::TRecord>{{s(0), low, low, low},
                                              {s(1), high, low, 0},
                                              {s(2), high, high, high},
                                              {s(3), low, high, 0}}
            << 2;
        // No extent on x alone, so the scale has to come from the other axis.
        QTest::newRow("a straight line along y") << std::vector<ghostgen::TRecord>{{s(0), 0, 0, 0},
                                                                                   {s(1), 0, 100 << 16, 0},
                                                                                   {s(2), 0, 200 << 16, 0}}
                                                 << 2;
    }
    // Wheel and fit are run on each odd ghost before the picture is examined, since a scale that
    // had become zero or infinite would spoil all later positions.
    void odd_ghosts_draw_a_sensible_view() {
        QFETCH(std::vector<ghostgen::TRecord>, records);
        QFETCH(int, dots);
        ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
        plan.Records = records;
        window->Show_Ghost(test::Image_Of(plan), TGhost_Kind::Seq, Name_Of("odd.SEQ"));
        TTrack_Picture& picture = window->View->Picture;
        QCOMPARE(picture.Track().Points.size(), records.size());
        for (const TColouring colouring : {TColouring::Sector, TColouring::Speed}) {
            picture.Colouring = colouring;
            Wheel(QPointF(50, 50), 5);
            window->View->Fit();
            const QImage image = window->View->grab().toImage();
            // A ghost with a single place has no extent to divide the view by, yet the scale has
            // to come out finite and above zero.
            QVERIFY(std::isfinite(picture.Scale()) && picture.Scale() > 0);
            for (const TTrack_Point& p : picture.Track().Points) {
                const QPointF at = picture.To_Screen(View_Size(), p.X(), p.Y());
                QVERIFY(QRectF(QPointF(0, 0), View_Size()).contains(at));
                // Coloured by speed, a stretch without a time step gets no line, so ink at each
                // record is demanded only by sector or where the ghost is a single point.
                if (dots == 1 || colouring == TColouring::Sector)
                    QVERIFY(Inked_Near(image, at));
            }
        }
        if (dots == 0) {
            // Even a reach of 1000 pixels finds nothing when there are no records.
            QVERIFY(!picture.Point_At(View_Size(), QPointF(100, 100), 1000));
            QCOMPARE(window->Hover_Line->text(), QStringLiteral("This ghost has no records"));
        } else {
            const QPointF first = Screen_Of(picture, View_Size(), 0);
            QVERIFY(picture.Point_At(View_Size(), first, 2));
        }
    }

    void follows_the_ghost_of_the_main_window() {
        TSEQ_Reader main(*fake);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Neither opening nor following the track may resize the main window; it is compared twice
        // below.
        const QSize before = main.size();
        const QString lap7 = Path_To_QString(test::Data_Dir() / "LAP7.SEQ");
        QVERIFY(!main.Track_View_Btn->isVisibleTo(&main)); // no ghost, nothing to draw
        fake->Answers.push_back(lap7);
        QTest::mouseClick(main.SEQ_Source_File_Open, Qt::LeftButton);
        main.activateWindow();
        // The shortcut works only in an active window, so the key must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(&main, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(main.Track_Window && main.Track_Window->isVisible());
        // LAP7 has 4 records and the demo more than 1000, so the count tells which ghost is drawn.
        QCOMPARE(main.Track_Window->View->Picture.Track().Points.size(), 4u);
        QCOMPARE(main.size(), before);
        QVERIFY(main.Track_Window->windowTitle().endsWith(QStringLiteral("LAP7.SEQ")));
        // another ghost redraws it; a failed open clears it
        fake->Answers.push_back(Path_To_QString(demo));
        QTest::mouseClick(main.SEQ_Source_File_Open, Qt::LeftButton);
        QVERIFY(main.Track_Window->View->Picture.Track().Points.size() > 1000);
        // The temporary directory is new, so a file of this name can't exist in it.
        fake->Answers.push_back(Path_To_QString(*dir / "absent.SEQ"));
        QTest::mouseClick(main.SEQ_Source_File_Open, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        QVERIFY(main.Track_Window->View->Picture.Track().Points.empty());
        // closed, it catches up when opened again
        main.Track_Window->close();
        // The track was left empty by the failed open, so the 4 records found below can only come
        // from this ghost, opened while the window was closed.
        fake->Answers.push_back(lap7);
        QTest::mouseClick(main.SEQ_Source_File_Open, Qt::LeftButton);
        QTest::mouseClick(main.Track_View_Btn, Qt::LeftButton);
        QCOMPARE(main.Track_Window->View->Picture.Track().Points.size(), 4u);
        QCOMPARE(main.size(), before);
    }

    // A suffix in the answer settles the format and keeps its capitals; without one, the chosen
    // filter supplies it.
    void saves_the_view_as_png_and_svg_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("png") << "demo.png"
                             << ""
                             << "demo.png";
        QTest::newRow("svg") << "demo.SVG"
                             << ""
                             << "demo.SVG";
        QTest::newRow("no suffix, the svg filter") << "demo"
                                                   << "SVG drawing (*.svg)"
                                                   << "demo.svg";
        QTest::newRow("no suffix, the png filter") << "demo"
                                                   << "PNG image (*.png)"
                                                   << "demo.png";
    }
    void saves_the_view_as_png_and_svg() {
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        Show(demo);
        window->Open_Other(Name_Of(test::Data_Dir() / "RIVAL.SEQ"));
        // Where the answer has a suffix of its own, the dialog keeps the filter it started with.
        if (!filter.isEmpty())
            window->Save_Dialog->selectNameFilter(filter);
        fake->Answers.push_back(Path_To_QString(*dir / answer.toStdString()));
        QTest::mouseClick(window->Save_Button, Qt::LeftButton);
        QVERIFY(fake->Errors.isEmpty());
        const QString file = Path_To_QString(*dir / written.toStdString());
        QVERIFY(QFile::exists(file));
        if (written.endsWith(QLatin1String(".png"))) {
            QImage saved(file);
            QCOMPARE(saved.size(), window->View->size());
            // Both sides are brought to one format, so that the pixels are compared and not the
            // way each image happens to store them.
            QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
                     window->View->grab().toImage().convertToFormat(QImage::Format_RGB32));
        } else {
            const std::string svg = test::Read_Whole(file.toStdString());
            QVERIFY(svg.find("<svg") != std::string::npos);
            // Sector 0 is the grey outside the laps. The colours are searched for by name, such as
            // #ff0000, because an SVG is text.
            for (int sector = 0; sector <= 3; ++sector)
                QVERIFY2(svg.find(QString_To_Utf8(Sector_Colour(sector).name())) != std::string::npos,
                         qPrintable(Sector_Colour(sector).name()));
            QVERIFY(svg.find("RIVAL.SEQ") != std::string::npos); // the legend, as text
        }
    }

    void failed_save_is_reported_and_writes_nothing() {
        Show(demo);
        // The folder in the path doesn't exist, so the save has to fail, and it mustn't create the
        // folder on the way.
        fake->Answers.push_back(Path_To_QString(*dir / "missing" / "demo.png"));
        QTest::mouseClick(window->Save_Button, Qt::LeftButton);
        QCOMPARE(fake->Errors.size(), 1);
        QVERIFY(fake->Errors[0].Informative.contains(QStringLiteral("missing/demo.png")));
        QVERIFY(!fs::exists(*dir / "missing"));
    }

    // Pictures of the view, for people to look at.
    void render_states() {
        const QString out = qEnvironmentVariable("TRAILSCOPE_SCREENSHOTS");
        if (out.isEmpty())
            QSKIP("set TRAILSCOPE_SCREENSHOTS to a folder to get the pictures");
        QDir().mkpath(out);
        // A failed QVERIFY in here returns from the lambda alone: the test is marked as failed,
        // but the remaining pictures are still made.
        const auto picture = [&](QWidget* shown, const char* name) {
            QVERIFY(shown->grab().save(out + QLatin1Char('/') + QLatin1String(name)));
        };
        window->resize(1100, 700);
        Show(demo);
        picture(window.get(), "track-1-sectors.png");
        picture(window->View, "track-view-sectors.png");
        // Entry 1 colours by speed and entry 0 by sector.
        window->Colouring_Box->setCurrentIndex(1);
        picture(window.get(), "track-2-speed.png");
        window->Colouring_Box->setCurrentIndex(0);
        QTest::mouseClick(window->Lap_Alone_Buttons[1], Qt::LeftButton);
        picture(window.get(), "track-3-lap2-alone.png");
        QTest::mouseClick(window->All_Laps_Button, Qt::LeftButton);
        const TTrack& track = window->View->Picture.Track();
        // the tightest bend: the leftmost point of the loop
        std::size_t corner = 0;
        // Only records of lap 2 can replace the starting choice, record 0, and of several equally
        // far left the first is kept.
        for (std::size_t i = 0; i < track.Points.size(); ++i)
            if (track.Points[i].Lap == 2 && track.Points[i].X() < track.Points[corner].X())
                corner = i;
        const QPointF at = Screen_Of(window->View->Picture, View_Size(), corner);
        Wheel(at, 8);
        // The position is worked out again because the wheel has just changed the scale.
        QTest::mouseMove(window->View, Screen_Of(window->View->Picture, View_Size(), corner).toPoint());
        picture(window.get(), "track-4-zoomed-hover.png");
        window->Colouring_Box->setCurrentIndex(1);
        picture(window.get(), "track-5-zoomed-speed.png");
        window->Colouring_Box->setCurrentIndex(0);
        window->View->Fit();
        QTest::mouseMove(window->View, QPoint(1, 1)); // no record marked in the pictures below
        window->Open_Other(Name_Of(test::Data_Dir() / "RIVAL.SEQ"));
        picture(window.get(), "track-6-compare.png");
        picture(window->View, "track-view-compare.png");
        window->Open_Other(Name_Of(fs::path(TRAILSCOPE_SAMPLES) / "Demo_Rival.SEQ"));
        picture(window.get(), "track-7-compare-demo-rival.png");
        picture(window->View, "track-view-compare-demo-rival.png");
        ghostgen::TGhost_Plan large = ghostgen::Large_Ghost(200000);
        window->Show_Ghost(test::Image_Of(large), TGhost_Kind::Seq, Name_Of("large.SEQ"));
        // Ends the comparison opened for the pictures above, so that the large ghost is shown
        // alone.
        window->Clear_Comparison();
        // Waits until the view has taken back the table's room: more than 990 of the window's 1100
        // pixels.
        QTRY_VERIFY(window->View->width() > window->width() * 9 / 10);
        picture(window.get(), "track-8-large.png");
    }
};

int main(int argc, char** argv) {
    // Comes before the application is made, so that standard locations looked up from then on are
    // the test ones and not the user's.
    QStandardPaths::setTestModeEnabled(true);
    // Declared ahead of the application and the test, so it is destroyed after both of them.
    TFake_Interaction interaction;
    fake = &interaction;
    TTrailscope_Application app(argc, argv, interaction);
    test::TTemp_Dir config;
    // Settings go to a temporary directory. This affects only QSettings objects made afterwards,
    // so it has to precede the test windows.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Path_To_QString(config.Path()));
    Track_View_Test test;
    // The number of failed tests becomes the exit status, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "Track_View_Test.moc"
