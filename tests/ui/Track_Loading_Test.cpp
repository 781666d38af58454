// The track view reads a ghost's records in a thread of its own: how far it has come, a cancel,
// a file that fails meanwhile.

#include "Delta_Panel.h"
#include "Gated_Source.h"
#include "Loss_Model.h"
#include "Mini_Sector_Model.h"
#include "Track_Fixture.h"
#include "Track_Loader.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>

using namespace trailscope;
using namespace trailscope::test;

namespace {} // namespace

class Track_Loading_Test : public TTrack_Fixture {
    Q_OBJECT

    std::shared_ptr<QSemaphore> gate;

    // A build waiting at its gate would hold the window's end.
    void Open_The_Gate_At_The_End() {
        Before_Cleanup = [this] {
            gate->release(1000);
            gate.reset();
        };
    }

    // 4000 records in four blocks, none let through yet.
    TGated_Source* Show_Gated(std::uint64_t fail_at = UINT64_MAX) {
        auto ghost = std::make_unique<TGated_Source>(Grid_Walk(4000), 1000);
        ghost->Fail_At = fail_at;
        gate = ghost->Gate;
        Open_The_Gate_At_The_End();
        TGated_Source* shown = ghost.get();
        window->Show_Ghost(std::move(ghost), Name_Of("gated.SEQ"));
        return shown;
    }
    bool Progress_Shown() const { return window->Progress_Bar->isVisibleTo(window.get()); }

  private slots:
    void progress_shows_while_the_records_are_read() {
        Show_Gated();
        QVERIFY(window->Building());
        QVERIFY(Progress_Shown() && window->Cancel_Button->isVisibleTo(window.get()));
        QCOMPARE(window->Progress_Label->text(), QStringLiteral("Reading records\u2026 0 %"));
        QCOMPARE(window->Info_Line->text(), QString()); // no word of a ghost without records yet
        // the times are there at once, from the header
        QVERIFY(window->windowTitle().endsWith(QStringLiteral("gated.SEQ")));
        gate->release(2);
        QTRY_COMPARE(window->Progress_Label->text(), QStringLiteral("Reading records\u2026 50 %"));
        QCOMPARE(window->Progress_Bar->value(), 50);
        QCOMPARE(window->View->Picture.Empty_Text, window->Progress_Label->text());
        gate->release(2);
        QTRY_VERIFY(!window->Building());
        QVERIFY(!Progress_Shown());
        QCOMPARE(window->View->Picture.Track().Points.size(), 4000u);
    }

    void cancel_leaves_the_view_empty_and_says_so() {
        Show_Gated();
        gate->release(1);
        QTRY_COMPARE(window->Progress_Bar->value(), 25);
        QTest::mouseClick(window->Cancel_Button, Qt::LeftButton);
        QVERIFY(!window->Building());
        QVERIFY(!Progress_Shown());
        QVERIFY(window->View->Picture.Track().Points.empty());
        QCOMPARE(window->View->Picture.Empty_Text, QStringLiteral("Reading cancelled: nothing to draw"));
        QCOMPARE(window->Info_Line->text(),
                 QStringLiteral("Reading the records of gated.SEQ was cancelled."));
        // the build ends at its next block, and its points are not shown after all
        gate->release(3);
        QTest::qWait(3 * TTrack_Loader::Progress_Ms);
        QVERIFY(window->View->Picture.Track().Points.empty());
        QVERIFY(fake->Errors.isEmpty());
        // a ghost shown later is read as any
        Show(demo);
        QVERIFY(window->View->Picture.Track().Points.size() > 1000);
    }

    void a_compared_ghost_is_read_alike_and_cancelled_alone() {
        Show(demo);
        const std::size_t points = window->View->Picture.Track().Points.size();
        auto other = std::make_unique<TGated_Source>(Grid_Walk(4000), 1000);
        gate = other->Gate;
        Open_The_Gate_At_The_End();
        window->Compare_With_Ghost(std::move(other), Name_Of("gated.SEQ"));
        QVERIFY(window->Compare_Table->isVisible()); // from the header, at once
        QCOMPARE(window->Progress_Label->text(), QStringLiteral("Reading the compared ghost\u2026 0 %"));
        QTest::mouseClick(window->Cancel_Button, Qt::LeftButton);
        QVERIFY(!window->View->Picture.Has_Other());
        QVERIFY(!window->Compare_Table->isVisible());
        QCOMPARE(window->View->Picture.Track().Points.size(), points);
        QCOMPARE(window->Info_Line->text(),
                 QStringLiteral("Reading the records of gated.SEQ was cancelled."));
    }

    // A ghost opened while a comparison is shown: nothing of the last ghost's delta stays, not
    // while the new one is read, not once its reading is cancelled.
    void a_new_ghost_leaves_nothing_of_the_last_ones_delta() {
        Show(demo);
        Open_Other(fs::path(TRAILSCOPE_SAMPLES) / "Demo_Rival.SEQ");
        QVERIFY(window->Delta());
        window->Colouring_Box->setCurrentIndex(window->Colouring_Box->findText(QStringLiteral("Delta")));
        Show_Gated();
        gate->release(1);
        QTRY_COMPARE(window->Progress_Bar->value(), 25);
        const auto nothing_of_it = [this] {
            QVERIFY(!window->Delta() && !window->Computing_Delta());
            QVERIFY(!window->Delta_Panel->Plot->Delta() && !window->View->Picture.Slip());
            QCOMPARE(window->Delta_Panel->Loss_Model->rowCount() +
                         window->Delta_Panel->Mini_Sector_Model->rowCount(),
                     0);
        };
        nothing_of_it();
        QTest::mouseClick(window->Cancel_Button, Qt::LeftButton);
        Wait_Built();
        nothing_of_it();
        QVERIFY(window->View->Picture.Track().Points.empty());
        QVERIFY(window->View->Picture.Has_Other()); // the comparison stays, with the new ghost's header
    }

    void a_file_that_fails_meanwhile_is_reported() {
        Show_Gated(2000);
        gate->release(4);
        QTRY_VERIFY(!window->Building());
        QCOMPARE(fake->Errors.size(), 1);
        QCOMPARE(fake->Errors[0].Text,
                 QStringLiteral("Cannot read file \"gated.SEQ\": it became shorter while it was read"));
        QVERIFY(window->View->Picture.Track().Points.empty());
        QCOMPARE(window->View->Picture.Empty_Text, QStringLiteral("The records could not be read"));
    }

    // Read through the view's source, an image held whole comes in blocks all the same, so that
    // the progress moves and a cancel is seen soon.
    void records_come_in_blocks_and_are_counted() {
        const TFlexible_Byte_Array image = Image_Of(Grid_Walk(10000));
        const TImage_Source whole(image, TGhost_Kind::Seq);
        TBuild_Progress progress;
        const TWatched_Source watched(whole, progress);
        QCOMPARE(watched.Record_Count(), 10000u);
        QCOMPARE(watched.Race().Sections.size(), whole.Race().Sections.size());
        std::vector<std::size_t> blocks;
        watched.For_Each_Block([&](const std::uint8_t*, std::size_t count) { blocks.push_back(count); });
        QCOMPARE(blocks, (std::vector<std::size_t>{4096, 4096, 1808}));
        QCOMPARE(progress.Records_Read.load(), 10000u);
        progress.Cancelled = true;
        bool stopped = false;
        try {
            watched.For_Each_Block([](const std::uint8_t*, std::size_t) {});
        } catch (const TBuild_Cancelled&) {
            stopped = true;
        }
        QVERIFY(stopped);
    }
};

TRAILSCOPE_REGISTER_TEST(Track_Loading_Test)

#include "Track_Loading_Test.moc"
