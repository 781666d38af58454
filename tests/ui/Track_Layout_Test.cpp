// The track view at any size and with any names: the comparison's times and delta never pushed
// out of the table.
//
// TRAILSCOPE_TEST_PICTURES=DIR saves each window tried as a PNG there, for a person to look at.

#include "Delta_Panel.h"
#include "Track_Fixture.h"
#include "Track_View.h"

#include <QHeaderView>
#include <QTableView>

using namespace trailscope;
using namespace trailscope::test;

namespace {

const fs::path rival = fs::path(TRAILSCOPE_SAMPLES) / "Demo_Rival.SEQ";

} // namespace

class Track_Layout_Test : public TTrack_Fixture {
    Q_OBJECT

    // Both ghosts under long names, compared.
    void Compare_Long_Names() {
        const std::string tail(90, 'x');
        fs::copy_file(demo, *dir / ("Championship_round_7_qualifying_" + tail + "_Demo_Loop.SEQ"));
        fs::copy_file(rival, *dir / ("Championship_round_7_qualifying_" + tail + "_Demo_Rival.SEQ"));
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
};

TRAILSCOPE_REGISTER_TEST(Track_Layout_Test)

#include "Track_Layout_Test.moc"
