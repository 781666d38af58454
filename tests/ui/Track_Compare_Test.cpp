// A second ghost in the track view: the dashed line and the table of the two ghosts' times.

#include "Compare_Model.h"
#include "Track_Fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTableView>

using namespace trailscope;
using namespace trailscope::test;

// Opens one ghost as the reference and a second against it in the real window, then checks the
// comparison table, the second line and what is left after a failed opening or a clear. Tests that
// take data come in pairs: the function ending in _data fills named columns, and its partner
// fetches them by name and type, once for each row. The fixture holds what they share: the window,
// a fake that hands out file answers and collects errors, and a directory for ghosts built here.
// The macro below lets a list of stored sector times be such a column.
Q_DECLARE_METATYPE(QList<std::uint32_t>)

class Track_Compare_Test : public TTrack_Fixture {
    Q_OBJECT

  private slots:
    // Each row's label, the reference's time, the other's and the delta, as the ghosts' plans give
    // them (tools/ghostgen): LAP7 has sectors of 2 s and laps of 6 s; its rival 1.5, 2.25 and 2 s
    // in lap 1, a fourth sector of 0.5 s in lap 2 and 1.99 s in lap 3's sector 2, so 18.24 s in
    // all; ODD is LAP7 without lap times for laps 1 and 3 and with a fourth sector of 0.25 s in
    // lap 3. An ideal lap adds each sector's best; a row with a time missing has no delta.
    void compare_table_holds_the_comparisons_numbers_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QList<QStringList>>("rows");
        // Puts the minutes in front, so t("18\" 24") is 00' 18" 24. That suits times under a
        // minute, as all in these rows are.
        const auto t = [](const char* seconds) { return QStringLiteral("00' ") + QLatin1String(seconds); };
        // A null QString equals an empty one, so this matches a blank cell.
        const QString none;
        // The two leading spaces are part of the label: rows are compared as exact strings.
        const char *s1 = "  Sector 1", *s2 = "  Sector 2", *s3 = "  Sector 3", *s4 = "  Sector 4";
        const auto row = [](const char* label, const QString& a, const QString& b, const char* delta) {
            return QStringList{QLatin1String(label), a, b, QLatin1String(delta)};
        };
        // The rival's ideal lap counts the fourth sector though lap 2 alone has one: 1.50 + 1.99 +
        // 2.00 + 0.50 is 5.99. Its laps are 5.75, 6.50 and 5.99, together 18.24.
        QTest::newRow("LAP7 and its rival")
            << "LAP7.SEQ"
            << "RIVAL.SEQ"
            << QList<QStringList>{row("Total race", t("18\" 00"), t("18\" 24"), "+0.24"),
                                  row("Lap 1", t("06\" 00"), t("05\" 75"), "-0.25"),
                                  row(s1, t("02\" 00"), t("01\" 50"), "-0.50"),
                                  row(s2, t("02\" 00"), t("02\" 25"), "+0.25"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row("Lap 2", t("06\" 00"), t("06\" 50"), "+0.50"),
                                  row(s1, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s2, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s4, none, t("00\" 50"), ""),
                                  row("Lap 3", t("06\" 00"), t("05\" 99"), "-0.01"),
                                  row(s1, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s2, t("02\" 00"), t("01\" 99"), "-0.01"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row("Ideal lap (best sectors)", t("06\" 00"), t("05\" 99"), "-0.01")};
        // The same two ghosts swapped: the time columns change places, each delta turns its sign,
        // and the sector without a time is now on the other side.
        QTest::newRow("the rival first")
            << "RIVAL.SEQ"
            << "LAP7.SEQ"
            << QList<QStringList>{row("Total race", t("18\" 24"), t("18\" 00"), "-0.24"),
                                  row("Lap 1", t("05\" 75"), t("06\" 00"), "+0.25"),
                                  row(s1, t("01\" 50"), t("02\" 00"), "+0.50"),
                                  row(s2, t("02\" 25"), t("02\" 00"), "-0.25"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row("Lap 2", t("06\" 50"), t("06\" 00"), "-0.50"),
                                  row(s1, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s2, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s4, t("00\" 50"), none, ""),
                                  row("Lap 3", t("05\" 99"), t("06\" 00"), "+0.01"),
                                  row(s1, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s2, t("01\" 99"), t("02\" 00"), "+0.01"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row("Ideal lap (best sectors)", t("05\" 99"), t("06\" 00"), "+0.01")};
        // A lap without a time stays blank even where its sectors all have one. The total is not
        // the sum of the sectors shown either: those of ODD add up to 18.25, yet 18.00 is
        // expected. Its ideal lap is 2 + 2 + 2 + 0.25.
        QTest::newRow("laps without times")
            << "ODD.SEQ"
            << "LAP7.GHT"
            << QList<QStringList>{row("Total race", t("18\" 00"), t("18\" 00"), "0.00"),
                                  row("Lap 1", none, t("06\" 00"), ""),
                                  row(s1, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s2, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row("Lap 2", t("06\" 00"), t("06\" 00"), "0.00"),
                                  row(s1, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s2, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row("Lap 3", none, t("06\" 00"), ""),
                                  row(s1, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s2, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s3, t("02\" 00"), t("02\" 00"), "0.00"),
                                  row(s4, t("00\" 25"), none, ""),
                                  row("Ideal lap (best sectors)", t("06\" 25"), t("06\" 00"), "-0.25")};
    }

    void compare_table_holds_the_comparisons_numbers() {
        QFETCH(QString, reference);
        QFETCH(QString, other);
        QFETCH(QList<QStringList>, rows);
        const fs::path data = test::Data_Dir();
        Show(data / reference.toStdString());
        // Queued before the click, so that the answer is there when the button asks for a file.
        fake->Answers.push_back(Path_To_QString(data / other.toStdString()));
        QTest::mouseClick(window->Compare_Button, Qt::LeftButton);
        QVERIFY(fake->Errors.isEmpty());
        QVERIFY(window->Compare_Table->isVisible());
        QVERIFY(window->View->Picture.Has_Other());

        // A failed QCOMPARE leaves the function, so past this line r is a valid index into the
        // expected rows too.
        QCOMPARE(window->Compare_Model->rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(Row(r), rows[r]);
            // green where the compared ghost was faster, red where it was slower
            const QColor shown = window->Compare_Model->index(r, 3).data(Qt::ForegroundRole).value<QColor>();
            // The sign of the expected text picks the colour: "-0.25" must be green, "+0.24" red.
            // "0.00" and a blank delta take neither branch.
            if (rows[r][3].startsWith(QLatin1Char('-')))
                QCOMPARE(shown, QColor(0, 130, 0));
            else if (rows[r][3].startsWith(QLatin1Char('+')))
                QCOMPARE(shown, QColor(200, 0, 0));
        }
        // The saved output is for LAP7.SEQ against its rival, which only the first data row
        // compares in that order.
        if (reference != QLatin1String("LAP7.SEQ"))
            return;
        // the command line's own output for these two ghosts, delta by delta
        QFile json(Path_To_QString(data / "LAP7~compare.json"));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject cli = QJsonDocument::fromJson(json.readAll()).object();
        QJsonArray cli_rows = cli[QStringLiteral("rows")].toArray();
        // The JSON keeps the ideal lap apart from the rows, while the table shows it last;
        // appended, it lines up index by index.
        cli_rows.append(cli[QStringLiteral("ideal_lap")]);
        QCOMPARE(cli_rows.size(), window->Compare_Model->rowCount());
        for (int r = 0; r < cli_rows.size(); ++r) {
            const QJsonObject row = cli_rows[r].toObject();
            // Trimmed because the table indents its sector labels.
            QCOMPARE(Row(r)[0].trimmed(), row[QStringLiteral("label")].toString());
            // Where the JSON has no delta text, Qt's conversions give an empty string, which
            // equals the blank cell of lap 2's fourth sector.
            QCOMPARE(Row(r)[3], row[QStringLiteral("delta")].toObject()[QStringLiteral("text")].toString());
        }
    }

    void bad_second_ghost_keeps_what_was_shown_data() {
        QTest::addColumn<bool>("comparing");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        // The last column is the code the error message must show. The third row starts from a
        // comparison already open, so there the earlier second ghost has to survive.
        QTest::newRow("missing") << false << "absent.SEQ" << 1;
        QTest::newRow("not a ghost") << false << "LAP7~info.txt" << 10;
        QTest::newRow("missing, while comparing") << true << "absent.GHT" << 1;
    }

    void bad_second_ghost_keeps_what_was_shown() {
        QFETCH(bool, comparing);
        QFETCH(QString, file);
        QFETCH(int, code);
        const fs::path data = test::Data_Dir();
        Show(demo);
        if (comparing)
            Open_Other(data / "RIVAL.SEQ");
        // Taken after the optional good ghost and before the bad one, so that it records the state
        // the failure must leave alone.
        const std::size_t points = window->View->Picture.Track().Points.size();
        const int rows = window->Compare_Model->rowCount();
        Open_Other(data / file.toStdString());
        // Exactly one error also shows that the openings before it raised none, and it makes
        // Errors[0] below a valid index.
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Text, QStringLiteral("Erreur lecture du fichier. Code : %1").arg(code));
        QVERIFY(fake->Errors[0].Informative.contains(file));
        QCOMPARE(window->View->Picture.Track().Points.size(), points);
        QCOMPARE(window->View->Picture.Has_Other(), comparing);
        QCOMPARE(window->Compare_Model->rowCount(), rows);
        QCOMPARE(window->Compare_Table->isVisible(), comparing);
    }

    // What the table shows, cell by cell, for ghosts made to show it: each delta the difference
    // of the two times shown (2.00 against 2.125, shown 2.12, is +0.12 though the raw values
    // differ by 0.125), and an ideal lap past 2^32 units of time, whole.
    void compare_table_shows_data() {
        QTest::addColumn<QList<std::uint32_t>>("reference"); // lap 1's sectors 1 to 3, stored
        QTest::addColumn<QList<std::uint32_t>>("other");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("cells"); // the reference, the other, the delta
        const std::uint32_t two = ghostgen::Seconds(2), long_sector = 0x60000000; // 6 h 49' 36"
        // Rounding the raw difference of 0.125 half up would give +0.13; the times shown give 2.12
        // - 2.00.
        QTest::newRow("half a hundredth up")
            << QList<std::uint32_t>{two, two, two} << QList<std::uint32_t>{ghostgen::Seconds(2.125), two, two}
            << "  Sector 1"
            << QStringList{QStringLiteral("00' 02\" 00"), QStringLiteral("00' 02\" 12"),
                           QStringLiteral("+0.12")};
        // The raw difference is -0.375, which cut to hundredths would be -0.37; the times shown
        // give 1.62 - 2.00 = -0.38.
        QTest::newRow("half a hundredth down, below zero")
            << QList<std::uint32_t>{two, two, two} << QList<std::uint32_t>{two, ghostgen::Seconds(1.625), two}
            << "  Sector 2"
            << QStringList{QStringLiteral("00' 02\" 00"), QStringLiteral("00' 01\" 62"),
                           QStringLiteral("-0.38")};
        // Each sector fits in 32 bits but their sum does not: wrapped at 2^32 it would come out as
        // 8192 s, shown as 136' 32" 00.
        QTest::newRow("an ideal lap past 2^32 units")
            << QList<std::uint32_t>{long_sector, long_sector, long_sector}
            << QList<std::uint32_t>{two, two, two}
            << Sector_Ideal_Lap_Label
            // 3 × 0x60000000 units are 73728 s, 1228 minutes and 48 s; 6 s less is 73722 s
            << QStringList{QStringLiteral("1228' 48\" 00"), QStringLiteral("00' 06\" 00"),
                           QStringLiteral("-73722.00")};
    }
    void compare_table_shows() {
        QFETCH(QList<std::uint32_t>, reference);
        QFETCH(QList<std::uint32_t>, other);
        QFETCH(QString, label);
        QFETCH(QStringList, cells);
        const auto plan = [](const QList<std::uint32_t>& sectors) {
            ghostgen::TGhost_Plan g = ghostgen::Lap7_Ghost();
            // Every lap gets the same three sectors, so the best of each is the value given and
            // the ideal lap is their plain sum; the fourth is zero and adds nothing.
            for (auto& lap : g.Sectors)
                lap = {sectors[0], sectors[1], sectors[2], 0};
            return g;
        };
        Show_Plan(plan(reference), "reference.SEQ");
        ghostgen::Write_File((*dir / "other.SEQ").string(), ghostgen::Build_Ghost(plan(other)));
        Open_Other(*dir / "other.SEQ");
        int shown = 0;
        // A sector's label comes back in every lap. The count goes up at each match, but the cells
        // are compared at the first one only, which for a sector is lap 1's; mid(1) drops the
        // label.
        for (int r = 0; r < window->Compare_Model->rowCount(); ++r)
            if (Row(r)[0] == label && shown++ == 0)
                QCOMPARE(Row(r).mid(1), cells);
        // Without this a label that matched no row would pass with nothing compared.
        QVERIFY(shown > 0);
    }

    void clearing_the_comparison_returns_to_one_ghost() {
        Show(demo);
        // Grabbed before the second ghost is opened, as the picture to return to.
        const QImage alone = window->View->grab().toImage();
        Open_Other(test::Data_Dir() / "RIVAL.SEQ");
        QVERIFY(window->Clear_Compare_Button->isEnabled());
        QTest::mouseClick(window->Clear_Compare_Button, Qt::LeftButton);
        QVERIFY(!window->View->Picture.Has_Other());
        QVERIFY(!window->Compare_Table->isVisible());
        QVERIFY(!window->Clear_Compare_Button->isEnabled());
        // Hiding the table changes the layout, which may settle only as events are handled. The
        // wait comes first because images of different sizes can't be equal.
        QTRY_COMPARE(window->View->size(), alone.size());
        QCOMPARE(window->View->grab().toImage(), alone);
    }
};

// Defines a static object whose constructor stores a factory under the class's name before main
// runs, where Run_Named_Test looks it up. The name on the command line must therefore be spelt
// exactly as the class is.
TRAILSCOPE_REGISTER_TEST(Track_Compare_Test)

#include "Track_Compare_Test.moc"
