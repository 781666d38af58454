// The track view at any size and with any names: the comparison's times and delta never pushed
// out of the table, no control cut, no plot squeezed away, no legend over the whole map.
//
// TRAILSCOPE_TEST_PICTURES=DIR saves each window tried as a PNG there, for a person to look at.

#include "Delta_Panel.h"
#include "Delta_Plot_View.h"
#include "Flow_Layout.h"
#include "Trace_Panel.h"
#include "Trace_Plot_View.h"
#include "Track_Fixture.h"
#include "Track_View.h"

#include "Ghost_Builder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include <QHeaderView>
#include <QTableView>

using namespace trailscope;
using namespace trailscope::test;

namespace {} // namespace

class Track_Layout_Test : public TTrack_Fixture {
    Q_OBJECT

    // Both ghosts under long names, compared.
    void Compare_Long_Names() {
        const std::string tail(90, 'x');
        fs::copy_file(demo, *dir / ("Championship_round_7_qualifying_" + tail + "_Demo_Loop.SEQ"));
        fs::copy_file(Rival_File, *dir / ("Championship_round_7_qualifying_" + tail + "_Demo_Rival.SEQ"));
        Show(*dir / ("Championship_round_7_qualifying_" + tail + "_Demo_Loop.SEQ"));
        Open_Other(*dir / ("Championship_round_7_qualifying_" + tail + "_Demo_Rival.SEQ"));
        QVERIFY(window->Delta());
    }
    void Save_Picture(const QString& name) {
        const QString folder = qEnvironmentVariable("TRAILSCOPE_TEST_PICTURES");
        if (!folder.isEmpty())
            window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

  private slots:
    // Four ghosts compared at a desktop's size: every table beside the map shows three rows at
    // least, the corner table too (it comes last, once the traces are made).
    void four_ghosts_leave_every_side_table_three_rows() {
        Show(demo);
        Open_Other(Rival_File);
        for (const auto& [plan, name] : {std::pair(ghostgen::Demo_Third(), "Demo_Third.SEQ"),
                                         std::pair(ghostgen::Demo_Fourth(), "Demo_Fourth.SEQ")}) {
            ghostgen::Write_File((*dir / name).string(), ghostgen::Build_Ghost(plan));
            window->Open_Added(Name_Of(*dir / name));
            Wait_Built();
        }
        QCOMPARE(window->Other_Count(), std::size_t(3));
        QVERIFY(window->Delta());
        window->resize(1180, 720);
        QTest::qWait(50);
        QApplication::processEvents();
        Save_Picture(QStringLiteral("track-view-four-ghosts-small"));
        window->resize(1400, 900);
        QTest::qWait(50);
        QApplication::processEvents();
        Save_Picture(QStringLiteral("track-view-four-ghosts"));
        for (QTableView* table :
             {window->Compare_Table, window->Delta_Panel->Loss_Table, window->Delta_Panel->Gain_Table,
              window->Delta_Panel->Mini_Sector_Table, window->Trace_Panel->Corner_Table}) {
            QVERIFY2(table->isVisible(), qPrintable(table->objectName()));
            const int rows =
                table->horizontalHeader()->height() + 3 * table->verticalHeader()->defaultSectionSize();
            QVERIFY2(table->height() >= rows, qPrintable(QStringLiteral("%1: %2 high, three rows take %3")
                                                             .arg(table->objectName())
                                                             .arg(table->height())
                                                             .arg(rows)));
        }
    }

    void sizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1180x820") << QSize(1180, 820);
        QTest::newRow("640x480") << QSize(640, 480);
        QTest::newRow("380x300") << QSize(380, 300);
    }

    // Long names are cut short in the table's header (whole in its tooltip); both times and the
    // delta stay in sight, whole.
    void long_names_leave_the_times_and_delta_in_sight_data() { sizes_data(); }
    void long_names_leave_the_times_and_delta_in_sight() {
        QFETCH(QSize, size);
        Compare_Long_Names();
        window->resize(size);
        QTest::qWait(50);
        QApplication::processEvents();
        Save_Picture(QStringLiteral("track-view-%1x%2").arg(size.width()).arg(size.height()));
        QTableView* table = window->Compare_Table;
        const QHeaderView* header = table->horizontalHeader();
        const QFontMetrics metrics(table->font());
        for (int column : {int(TCompare_Model::Reference_Column), int(TCompare_Model::Other_Column),
                           int(TCompare_Model::Delta_Column)}) {
            const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
            QVERIFY2(header->sectionViewportPosition(column) >= 0 && right <= table->viewport()->width(),
                     qPrintable(QStringLiteral("column %1 ends at %2 of %3")
                                    .arg(column)
                                    .arg(right)
                                    .arg(table->viewport()->width())));
            for (int row = 0; row < window->Compare_Model->rowCount(); ++row) {
                const QString text = window->Compare_Model->index(row, column).data().toString();
                QVERIFY2(metrics.horizontalAdvance(text) < header->sectionSize(column),
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(row).arg(column).arg(text)));
            }
        }
        const QString name =
            window->Compare_Model
                ->headerData(TCompare_Model::Reference_Column, Qt::Horizontal, Qt::ToolTipRole)
                .toString();
        QVERIFY2(name.contains(QStringLiteral("_Demo_Loop.SEQ")), qPrintable(name));
        QVERIFY(
            window->Compare_Model->headerData(TCompare_Model::Other_Column, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("_Demo_Rival.SEQ")));
    }

    // The controls wrap rather than go past the window's edge or over one another; what does not
    // fit under them scrolls, each plot at its least height or more.
    void controls_wrap_and_the_plots_keep_their_height_data() { sizes_data(); }
    void controls_wrap_and_the_plots_keep_their_height() {
        QFETCH(QSize, size);
        Compare_Long_Names();
        window->resize(size);
        QTest::qWait(50);
        QApplication::processEvents();
        QCOMPARE(window->size(), size);
        std::vector<QRect> placed;
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            if (!control->isVisible() ||
                !(qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                  qobject_cast<QLabel*>(control)) ||
                control->parentWidget() != window.get())
                continue;
            const QRect place(control->mapTo(window.get(), QPoint(0, 0)), control->size());
            const QString what =
                control->objectName() + QLatin1Char(' ') +
                (qobject_cast<QAbstractButton*>(control) ? qobject_cast<QAbstractButton*>(control)->text()
                                                         : QString());
            QVERIFY2(window->rect().contains(place), qPrintable(what));
            QVERIFY2(control->width() >= control->minimumSizeHint().width(), qPrintable(what));
            for (const QRect& other : placed)
                QVERIFY2(!other.intersects(place), qPrintable(what));
            placed.push_back(place);
        }
        QVERIFY(placed.size() >= 10);
        for (QWidget* plot : {static_cast<QWidget*>(window->Delta_Panel->Plot),
                              static_cast<QWidget*>(window->Trace_Panel->Speed_Plot),
                              static_cast<QWidget*>(window->Trace_Panel->Channel_Plot)})
            QVERIFY2(plot->isVisible() && plot->height() >= plot->minimumSizeHint().height(),
                     qPrintable(plot->objectName() + QStringLiteral(" %1").arg(plot->height())));
        QVERIFY(window->View->height() >= window->View->minimumHeight());
    }

    // Neighbours in a row stand the layout's spacing apart, and so do the rows; a control goes on
    // in the next row only where it would pass the edge, and stands in the middle of its row's
    // height. Controls of 50, 80, 30 and 60 by 20, 30, 20 and 24 pixels, 7 apart: in one row they
    // end at 241.
    void the_flow_keeps_its_spacing_between_neighbours_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("places");
        QTest::addColumn<int>("height");
        QTest::newRow("one row")
            << 241 << QList<QRect>{{0, 5, 50, 20}, {57, 0, 80, 30}, {144, 5, 30, 20}, {181, 3, 60, 24}} << 30;
        QTest::newRow("a pixel short of the last")
            << 240 << QList<QRect>{{0, 5, 50, 20}, {57, 0, 80, 30}, {144, 5, 30, 20}, {0, 37, 60, 24}} << 61;
        QTest::newRow("two and two")
            << 173 << QList<QRect>{{0, 5, 50, 20}, {57, 0, 80, 30}, {0, 39, 30, 20}, {37, 37, 60, 24}} << 61;
        QTest::newRow("one a row")
            << 80 << QList<QRect>{{0, 0, 50, 20}, {0, 27, 80, 30}, {0, 64, 30, 20}, {0, 91, 60, 24}} << 115;
    }
    void the_flow_keeps_its_spacing_between_neighbours() {
        QFETCH(int, width);
        QFETCH(QList<QRect>, places);
        QFETCH(int, height);
        QWidget holder;
        auto* flow = new TFlow_Layout(&holder, 7);
        std::vector<QWidget*> controls;
        for (const QSize size : {QSize(50, 20), QSize(80, 30), QSize(30, 20), QSize(60, 24)}) {
            controls.push_back(new QWidget(&holder));
            controls.back()->setFixedSize(size);
            flow->addWidget(controls.back());
        }
        holder.resize(width, 200);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QApplication::processEvents();
        QCOMPARE(holder.width(), width);
        for (std::size_t k = 0; k < controls.size(); ++k)
            QCOMPARE(controls[k]->geometry(), places[qsizetype(k)]);
        QCOMPARE(flow->heightForWidth(width), height);
    }

    // A long name is cut short in the middle in the map's legend, both ends kept.
    void the_legend_cuts_long_names_short() {
        Compare_Long_Names();
        QFont font;
        font.setPixelSize(11);
        const QFontMetricsF metrics(font);
        for (const double width : {1000.0, 400.0}) {
            const std::vector<TTrack_Picture::TLegend_Row> rows =
                window->View->Picture.Legend_Rows(metrics, width);
            QVERIFY(!rows.empty());
            for (const TTrack_Picture::TLegend_Row& row : rows)
                QVERIFY2(metrics.horizontalAdvance(row.Text) <= std::max(80.0, 0.4 * width),
                         qPrintable(row.Text));
            QVERIFY(std::any_of(rows.begin(), rows.end(), [](const TTrack_Picture::TLegend_Row& row) {
                return row.Text.startsWith(QStringLiteral("Champ")) &&
                       row.Text.endsWith(QStringLiteral(".SEQ")) && row.Text.contains(QChar(0x2026));
            }));
        }
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Layout_Test)

#include "Track_Layout_Test.moc"
