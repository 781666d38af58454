#include "Delta_Maker.h"
#include "Ghost_Track.h"
#include "Test_Registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace trailscope;

namespace {

// Ghosts whose delta takes long enough that a cancel right after the start comes first.
const test::TTrack_Ghost& Long_Reference() {
    static const test::TTrack_Ghost ghost = test::Track_Ghost(ghostgen::Large_Ghost(400'000));
    return ghost;
}
const test::TTrack_Ghost& Long_Rival() {
    static const test::TTrack_Ghost ghost = test::Track_Ghost(ghostgen::Large_Rival(400'000));
    return ghost;
}

} // namespace

class Delta_Maker_Test : public QObject {
    Q_OBJECT

  private slots:
    // Cancel says so at once and nothing is made after it; a new start stops the one before,
    // whose result never comes; the maker's end stops what still runs.
    void cancel_restart_and_close_each_stop_the_running_delta() {
        for (const char* ending : {"cancel", "restart", "close"}) {
            auto maker = std::make_unique<TDelta_Maker>(nullptr);
            QSignalSpy made(maker.get(), &TDelta_Maker::Made),
                cancelled(maker.get(), &TDelta_Maker::Cancelled), failed(maker.get(), &TDelta_Maker::Failed);
            int made_lap = -1;
            connect(maker.get(), &TDelta_Maker::Made, this,
                    [&](std::shared_ptr<const TPrepared_Delta> delta) {
                        made_lap = delta->Delta->Reference_Lap;
                    });
            maker->Start(Long_Reference().Track, Long_Reference().Race, Long_Rival().Track, Long_Rival().Race,
                         {});
            QVERIFY(maker->Running());
            const std::string what = ending;
            if (what == "cancel") {
                maker->Cancel();
                QCOMPARE(cancelled.count(), 1);
                QVERIFY(!maker->Running());
            } else if (what == "restart") {
                maker->Start(Long_Reference().Track, Long_Reference().Race, Long_Rival().Track,
                             Long_Rival().Race, {.Lap = 1});
                QVERIFY(made.wait(60'000));
                QCOMPARE(made.count(), 1);
                QCOMPARE(made_lap, 1); // the second's, never the first's
            }
            maker.reset(); // waits for the threads: a stopped delta ends at its next check
            QTest::qWait(50);
            QCOMPARE(made.count(), what == "restart" ? 1 : 0);
            QCOMPARE(failed.count(), 0);
        }
    }
};

TRAILSCOPE_REGISTER_TEST(Delta_Maker_Test)
#include "Delta_Maker_Test.moc"
