// The track view's picture: colours by sector and by speed, the layers, odd ghosts.

#include "Ghost_Layout.h"
#include "Qt_Palette.h"
#include "Track_Fixture.h"
#include "Track_View.h"

#include <QLabel>
#include <QPaintEngine>
#include <QPainterPath>

#include <climits>
#include <cmath>

using namespace trailscope;
using namespace trailscope::test;

// Paints a track picture and checks the result in two ways: as an image whose colours are read
// near places computed with the picture's own screen transform, and on a paint device that keeps
// coordinates instead of pixels. Most tests build a picture themselves, give it a track and then
// fit it, because screen places depend on the picture's size and zoom; the last one goes through
// the window and its view. Checks inside loops are mostly backed by a count or a length, so that a
// picture with nothing to check does not pass. The metatype declared here lets a vector of records
// travel as a test data column.
Q_DECLARE_METATYPE(std::vector<ghostgen::TRecord>)

namespace {

// A paint device that keeps the places of what is drawn on it instead of pixels: what the
// painter is handed, and so what it must work through.
class TRecording_Engine final : public QPaintEngine {
  public:
    // Claiming all features makes QPainter pass primitives on as they are instead of emulating
    // what an engine lacks, so the places kept are those of the drawing calls.
    TRecording_Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // State is dropped, so a clip or a transform set on the painter has no effect on what is kept:
    // a far line counts as far even if a clip would hide it.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    // The target rectangle is what matters here; the source rectangle is in the pixmap's own
    // coordinates.
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { Keep(r); }
    // Left empty on purpose: Qt's default would draw the glyphs as outlines, and these would end
    // up among the points.
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    // Overriding the floating-point overloads is enough, since Qt's integer ones convert their
    // arguments and forward to these.
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            Keep(rects[i]);
    }
    void drawEllipse(const QRectF& r) override { Keep(r); }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            Points.push_back(lines[i].p1());
            Points.push_back(lines[i].p2());
            Length += lines[i].length();
        }
    }
    // Polylines arrive here too. The length is summed between neighbours, so (0,0), (3,4), (3,10)
    // add 5 + 6 = 11; the edge that closes a polygon is not counted.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        for (int i = 0; i < count; ++i) {
            Points.push_back(points[i]);
            if (i > 0)
                Length += QLineF(points[i - 1], points[i]).length();
        }
    }
    // The elements of a curve include its control points. A curve lies within the hull of these,
    // so if they are inside a rectangle the curve is as well. Paths add nothing to Length.
    void drawPath(const QPainterPath& path) override {
        for (int i = 0; i < path.elementCount(); ++i)
            Points.push_back(path.elementAt(i));
    }

    std::vector<QPointF> Points; // every corner and end handed over
    double Length = 0;           // of the lines

  private:
    // Two opposite corners are enough: an upright rectangle lies within another one exactly when
    // both of these do.
    void Keep(const QRectF& r) {
        Points.push_back(r.topLeft());
        Points.push_back(r.bottomRight());
    }
};

// A device of a given size in pixels at 96 dpi, with no pixels behind it. It owns the engine, so a
// painter on it must end before the device goes, and the engine's records are read after that.
class TRecording_Device final : public QPaintDevice {
  public:
    explicit TRecording_Device(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &Engine; }
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // painter changes the engine.
    mutable TRecording_Engine Engine;

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // 25.4 mm to 96 pixels, in whole numbers: 800 pixels give 800 * 254 / 960 = 211 mm.
            // Multiplying before dividing keeps the precision.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        // Qt divides this value by the same scale to get a fractional ratio, so returning the
        // scale itself means 1.0, in step with the plain ratio above.
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    QSize size_;
};

// The demo's record 1000 moved to the far corner of what a record can hold, as a damaged file
// might have it.
TFlexible_Byte_Array Demo_With_A_Far_Record(TFlexible_Byte_Array image) {
    // The bytes FF FF FF 7F, lowest first, make INT32_MAX in both coordinates. The record's time
    // is left alone, so only its place is odd. The image must hold at least 1001 records, as they
    // count from 0.
    for (const std::uint32_t field : {Record_X, Record_Y})
        for (int byte = 0; byte < 4; ++byte)
            image[Seq_Offset::Records + Record_Size * 1000 + field + byte] = byte == 3 ? 0x7F : 0xFF;
    return image;
}

// Records a second apart whose x jumps between the two ends of the range, so each line crosses the
// whole width, while y climbs in steps of 1 << 16 around 0. With a count of 100, y runs from -50
// << 16 to 49 << 16; counts up to 65536 stay within 32 bits.
std::vector<ghostgen::TRecord> Zig_Zag(int count) {
    std::vector<ghostgen::TRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back({ghostgen::Seconds(i), i % 2 ? INT32_MAX : INT32_MIN, (i - count / 2) << 16, 0});
    return records;
}

} // namespace

// Qt Test runs each private slot as a test, except that one ending in _data fills the rows for the
// slot it is named after. Column names and types there must agree with the QFETCH lines of that
// test.
class Track_Picture_Test : public TTrack_Fixture {
    Q_OBJECT

  private slots:
    void each_sector_in_its_colour_and_the_background_elsewhere() {
        TTrack_Picture picture;
        picture.Set_Track(Build_Track(TImage_Source(Load(demo).Image, TGhost_Kind::Seq)));
        picture.Fit(Picture_Size);
        const QImage image = Render(picture);
        int sectors = 0;
        for (const TTrack_Section& section : picture.Track().Sections) {
            // Sections with lap 0 lie outside the laps and are drawn grey, which the grey tests
            // below look at.
            if (section.Lap == 0)
                continue;
            const QPointF at = Screen_Of(picture, Picture_Size, (section.First + section.End) / 2);
            QVERIFY2(Drawn_Near(image, at, Sector_Colour(section.Sector)), Section_Legend(section).c_str());
            ++sectors;
        }
        // Without this count the loop would pass on a track with no lap sections at all.
        QCOMPARE(sectors, 9);
        QVERIFY(Sector_Colour(1) != Sector_Colour(2) && Sector_Colour(2) != Sector_Colour(3));
        // Away from the line, the legend (top left), the start marker and the scale bar: nothing.
        const TTrack_Point& start = picture.Track().Points[picture.Track().Sections[1].First];
        const QPointF start_at = picture.To_Screen(Picture_Size, start.X(), start.Y());
        int background = 0;
        // One pixel in 7 each way is sampled. The left 280 columns are left out for the legend and
        // the bottom 40 rows for the scale bar; the start marker and the line are skipped by
        // distance inside the loop.
        for (int y = 0; y < Picture_Size.height() - 40; y += 7)
            for (int x = 280; x < Picture_Size.width(); x += 7) {
                const QPointF p(x, y);
                if (picture.Point_At(Picture_Size, p, 6) || QLineF(p, start_at).length() < 30)
                    continue;
                QVERIFY2(image.pixelColor(x, y) == QColor(Qt::white),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++background;
            }
        // 5000 samples stand for about 245,000 pixels (7 * 7 each), so the skips above cannot have
        // swallowed the check.
        QVERIFY(background > 5000);
    }

    // Zoomed so that the line's top left bend runs through the top left corner: the legend moves
    // aside and every record on the screen shows its sector's colour.
    void zoomed_the_legend_leaves_the_line_in_sight() {
        TTrack_Picture picture;
        picture.Set_Track(Build_Track(TImage_Source(Load(demo).Image, TGhost_Kind::Seq)));
        picture.Fit(Picture_Size);
        const TTrack& track = picture.Track();
        // The smallest x + y is the point furthest towards the top left: (100, 50) with 150 beats
        // (60, 120) with 180. The start value is larger than what a fitted picture yields, so the
        // first record replaces it.
        QPointF bend(1e9, 1e9);
        for (std::size_t i = 0; i < track.Points.size(); ++i) {
            const QPointF at = Screen_Of(picture, Picture_Size, i);
            if (at.x() + at.y() < bend.x() + bend.y())
                bend = at;
        }
        // The zoom's fixed point chosen so that the bend lands at (80, 120).
        const double factor = 1.5;
        // Zooming by f about c takes p to f * p + (1 - f) * c; solved for c this gives the
        // expression here. A bend at (100, 60) needs c = (140, -60), since 140 + 1.5 * (100 - 140)
        // = 80 and -60 + 1.5 * (60 + 60) = 120. The fixed point may lie outside the picture, and
        // the factor must not be 1.
        picture.Zoom(Picture_Size, (QPointF(80, 120) - factor * bend) / (1 - factor), factor);
        const QImage image = Render(picture);
        const QRectF inside = QRectF(QPointF(0, 0), Picture_Size).adjusted(4, 4, -4, -40);
        int checked = 0;
        for (std::size_t i = 0; i < track.Points.size(); ++i) {
            const QPointF at = Screen_Of(picture, Picture_Size, i);
            // Only lap 1 near the top left corner is looked at, where a legend left in its usual
            // place would cover the line.
            if (track.Points[i].Lap != 1 || !inside.contains(at) || at.x() > 400 || at.y() > 300)
                continue;
            QVERIFY2(Drawn_Near(image, at, Sector_Colour(track.Points[i].Sector)),
                     qPrintable(QStringLiteral("record %1 at %2,%3").arg(i).arg(at.x()).arg(at.y())));
            ++checked;
        }
        QVERIFY(checked > 20);
    }

    void grey_before_the_start_and_after_the_finish_data() {
        QTest::addColumn<int>("layer");
        QTest::newRow("grid") << int(Grid_Layer);
        QTest::newRow("after the finish") << int(Finish_Layer);
    }

    void grey_before_the_start_and_after_the_finish() {
        QFETCH(int, layer);
        TTrack_Picture picture;
        picture.Set_Track(Track_Of(Grid_Walk(300)));
        picture.Fit(Picture_Size);
        // First with the layers shown by default, then with the tested layer alone, which also
        // proves that the laps disappear.
        for (const bool alone : {false, true}) {
            if (alone) {
                picture.Shown = {};
                picture.Shown[static_cast<std::size_t>(layer)] = true;
            }
            const QImage image = Render(picture);
            for (const TTrack_Section& section : picture.Track().Sections) {
                // End is one past the last record, so an empty section has no middle record: the
                // index computed below would belong to another section or lie past the end.
                if (section.First == section.End)
                    continue;
                const QPointF at = Screen_Of(picture, Picture_Size, (section.First + section.End) / 2);
                if (Layer_Of(section) == layer)
                    QVERIFY(Drawn_Near(image, at, Sector_Colour(0)));
                else if (alone && section.Lap != 0)
                    QVERIFY(!Drawn_Near(image, at, Sector_Colour(section.Sector)));
            }
        }
    }

    // Along x at 10, then 15, then 20 units/s a second apart, then a record at the same time
    // further up. The grid (before 1.5 s) goes at 10 units/s too.
    void speed_colouring_follows_known_speeds() {
        ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
        plan.Records.clear();
        double x = 0;
        for (int i = 0; i <= 12; ++i) {
            // The x values run 0 to 40 in tens, on to 100 in fifteens and on to 180 in twenties,
            // which fixes the places sampled below.
            x += i == 0 ? 0 : i <= 4 ? 10 : i <= 8 ? 15 : 20;
            plan.Records.push_back({ghostgen::Seconds(i), ghostgen::Units(x), 0, 0});
        }
        // The jump of 60 units takes no time, so it has no speed; the maximum of 20 checked below
        // shows that it is left out.
        plan.Records.push_back({ghostgen::Seconds(12), ghostgen::Units(x), ghostgen::Units(60), 0});
        TTrack_Picture picture;
        picture.Set_Track(Track_Of(plan));
        QCOMPARE(picture.Track().Max_Speed, 20.0f);
        picture.Colouring = TColouring::Speed;
        picture.Fit(Picture_Size);
        const QImage image = Render(picture);
        const auto hue_at = [&](double x, double y) {
            const QPointF at = picture.To_Screen(Picture_Size, x, y);
            return image.pixelColor(at.toPoint()).toHsv();
        };
        // White and grey have no hue (Qt gives -1), so the saturation is checked first and bare
        // background cannot pass for a colour.
        const auto hue_near = [](QColor drawn, QColor expected) {
            return drawn.hsvSaturation() > 150 && std::abs(drawn.hsvHue() - expected.toHsv().hsvHue()) <= 12;
        };
        // the race's range: the grid's records (before 1.5 s) go at 10 units/s as well
        QCOMPARE(picture.Speed_Range(), (std::pair<double, double>(10, 20)));
        // x = 25 lies on the stretch at 10 units/s, 67.5 on the one at 15 and 140 on the one at
        // 20. In the range 10 to 20, 15 gives (15 - 10) / (20 - 10) = 0.5.
        for (const auto& [middle, fraction] : {std::pair{25.0, 0.0}, {67.5, 0.5}, {140.0, 1.0}}) {
            QVERIFY2(hue_near(hue_at(middle, 0), Speed_Colour(fraction)),
                     qPrintable(QString::number(middle)));
            // The colour from the other end of the scale must not match as well; 0.5 is its own
            // opposite and is exempt.
            QVERIFY(!hue_near(hue_at(middle, 0), Speed_Colour(1 - fraction)) || fraction == 0.5);
        }
        // no time step: no speed and no line
        QCOMPARE(hue_at(x, 30), QColor(Qt::white).toHsv());
        // The same spot, halfway up the jump, does have a line when coloured by sector, so the
        // white seen above comes from the missing speed and not from a wrong place.
        picture.Colouring = TColouring::Sector;
        QVERIFY(Render(picture).pixelColor(picture.To_Screen(Picture_Size, x, 30).toPoint()) !=
                QColor(Qt::white));
    }

    // Records far off made lines of billions of pixels from a picture zoomed in, and the painter
    // works through a line by its length: what it is handed must lie within the picture.
    void far_records_give_the_painter_only_what_shows_data() {
        QTest::addColumn<QString>("ghost");
        QTest::addColumn<bool>("compared");
        QTest::addColumn<bool>("by_speed");
        // Three ghosts, each alone or compared, by sector or by speed: 12 rows.
        for (const char* ghost : {"one record far off", "two records at the corners", "a zig-zag across"})
            for (const bool compared : {false, true})
                for (const bool by_speed : {false, true})
                    QTest::addRow("%s%s%s", ghost, compared ? ", compared" : "", by_speed ? ", by speed" : "")
                        << QString::fromLatin1(ghost) << compared << by_speed;
    }
    void far_records_give_the_painter_only_what_shows() {
        QFETCH(QString, ghost);
        QFETCH(bool, compared);
        QFETCH(bool, by_speed);
        const TGhost loop = Load(demo);
        TTrack far;
        if (ghost == QLatin1String("one record far off")) {
            far = Build_Track(TImage_Source(Demo_With_A_Far_Record(loop.Image), loop.Kind));
        } else {
            ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
            plan.Records =
                ghost == QLatin1String("a zig-zag across")
                    ? Zig_Zag(100)
                    : std::vector<ghostgen::TRecord>{{0, INT32_MIN, INT32_MIN, 0},
                                                     {ghostgen::Seconds(1), INT32_MAX, INT32_MAX, 0}};
            far = Track_Of(plan);
        }
        TTrack_Picture picture;
        picture.Colouring = by_speed ? TColouring::Speed : TColouring::Sector;
        // When compared, the demo is the main track and the far ghost the other one, so the second
        // track's drawing is put to the same test.
        if (compared) {
            picture.Set_Track(Build_Track(TImage_Source(loop.Image, loop.Kind)));
            picture.Set_Other(std::move(far), QStringLiteral("far.SEQ"));
        } else {
            picture.Set_Track(std::move(far));
        }
        picture.Fit(Picture_Size);
        // onto the demo's start line where it is drawn, else onto the middle of the line
        QPointF at(Picture_Size.width() / 2.0, Picture_Size.height() / 2.0);
        if (ghost == QLatin1String("one record far off") || compared) {
            const TTrack_Point& start = picture.Track().Points[picture.Track().Sections[1].First];
            at = picture.To_Screen(Picture_Size, start.X(), start.Y());
        }
        // The zoom builds up from notch to notch, while the device is new each time, so points and
        // length belong to one painting.
        for (int notch = 0; notch < 40; ++notch) {
            picture.Zoom(Picture_Size, at, TTrack_View::Wheel_Factor);
            TRecording_Device device(Picture_Size);
            QPainter painter(&device);
            picture.Paint(painter, Picture_Size);
            painter.end();
            // The margin of 16 pixels allows for lines and marks that reach a little over the
            // edge.
            const QRectF room = QRectF(QPointF(0, 0), QSizeF(Picture_Size)).adjusted(-16, -16, 16, 16);
            for (const QPointF& p : device.Engine.Points)
                QVERIFY2(room.contains(p),
                         qPrintable(QStringLiteral("notch %1: %2, %3").arg(notch).arg(p.x()).arg(p.y())));
            // A picture that draws nothing would pass the check on places, so some length is
            // demanded up to notch 30. Further in, the line may have slipped out of view.
            QVERIFY(device.Engine.Length > 0 || notch > 30); // the line is drawn while it shows
        }
    }

    void odd_ghosts_draw_a_sensible_view_data() {
        QTest::addColumn<std::vector<ghostgen::TRecord>>("records");
        QTest::addColumn<int>("dots"); // places drawn: 0 none, 1 a single point, 2 a line
        const auto s = ghostgen::Seconds;
        const std::int32_t low = INT32_MIN, high = INT32_MAX;
        QTest::newRow("no records") << std::vector<ghostgen::TRecord>{} << 0;
        QTest::newRow("one record") << std::vector<ghostgen::TRecord>{{s(1), 5 << 16, 7 << 16, 0}} << 1;
        // Fifty equal records span no width and no height, a case where fitting could divide by
        // zero; the scale is checked to be finite and positive.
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
        QTest::newRow("a straight line along y") << std::vector<ghostgen::TRecord>{{s(0), 0, 0, 0},
                                                                                   {s(1), 0, 100 << 16, 0},
                                                                                   {s(2), 0, 200 << 16, 0}}
                                                 << 2;
    }

    void odd_ghosts_draw_a_sensible_view() {
        QFETCH(std::vector<ghostgen::TRecord>, records);
        QFETCH(int, dots);
        ghostgen::TGhost_Plan plan = ghostgen::Lap7_Ghost();
        plan.Records = records;
        Show_Plan(plan, "odd.SEQ");
        TTrack_Picture& picture = window->View->Picture;
        QCOMPARE(picture.Track().Points.size(), records.size());
        for (const TColouring colouring : {TColouring::Sector, TColouring::Speed}) {
            picture.Colouring = colouring;
            // The wheel takes the view away from its fit first, so that Fit() has to bring the
            // records back.
            Wheel(QPointF(50, 50), 5);
            window->View->Fit();
            const QImage image = window->View->grab().toImage();
            QVERIFY(std::isfinite(picture.Scale()) && picture.Scale() > 0);
            for (const TTrack_Point& p : picture.Track().Points) {
                const QPointF at = picture.To_Screen(View_Size(), p.X(), p.Y());
                QVERIFY(QRectF(QPointF(0, 0), View_Size()).contains(at));
                // By speed, a line without a time step is not drawn, so ink at each record is
                // demanded only by sector or when there is a single dot.
                if (dots == 1 || colouring == TColouring::Sector)
                    QVERIFY(Inked_Near(image, at));
            }
        }
        if (dots == 0) {
            // Even a reach of 1000 pixels must find nothing in a ghost without records, for which
            // the loop over the points above checked nothing.
            QVERIFY(!picture.Point_At(View_Size(), QPointF(100, 100), 1000));
            QCOMPARE(window->Info_Line->text(), QStringLiteral("This ghost has no records"));
        } else {
            const QPointF first = Screen_Of(picture, View_Size(), 0);
            QVERIFY(picture.Point_At(View_Size(), first, 2));
        }
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Picture_Test)

#include "Track_Picture_Test.moc"
