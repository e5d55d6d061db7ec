/*
 * Feeds ProgressClock a number of ticks, each with the current percent done, then checks the
 * elapsed and remaining seconds it reports, including rounding, a percent of zero and Reset.
 */
#include "convert/ProgressClock.h"

#include <QtTest>

class TestProgressClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void estimate_data();
    void estimate();
    void zeroKeepsTheLastEstimateAndResetClears();
};

// The expected values fit remaining = ticks × (100 − percent) / percent: 30 ticks at 25% give 30 ×
// 75 / 25 = 90, and at 1% give 2970. Zero percent gives no estimate, and 100% leaves none.
void TestProgressClock::estimate_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("remaining");
    QTest::newRow("a quarter done") << 30 << 25 << 90;
    QTest::newRow("one percent done") << 30 << 1 << 2970;
    QTest::newRow("nothing done yet") << 30 << 0 << 0;
    QTest::newRow("all done") << 30 << 100 << 0;
    // 2 × 20 / 80 = 0.5 rounds down to 0, and 6 × 20 / 80 = 1.5 rounds up to 2: halves go to the
    // even neighbour.
    QTest::newRow("half to even, down") << 2 << 80 << 0;
    QTest::newRow("half to even, up") << 6 << 80 << 2;
}

void TestProgressClock::estimate()
{
    QFETCH(int, ticks);
    QFETCH(int, percent);
    QFETCH(int, remaining);
    ProgressClock clock;
    for (int i = 0; i < ticks; ++i)
        clock.Tick(percent);
    // Each Tick counts as one second.
    QCOMPARE(clock.ElapsedSeconds(), ticks);
    QCOMPARE(clock.RemainingSeconds(), remaining);
}

// Ten ticks at 50% give 10 × 50 / 50 = 10 seconds left. A tick at 0% still adds a second but keeps
// that estimate, and only Reset brings both back to zero.
void TestProgressClock::zeroKeepsTheLastEstimateAndResetClears()
{
    ProgressClock clock;
    for (int i = 0; i < 10; ++i)
        clock.Tick(50);
    QCOMPARE(clock.RemainingSeconds(), 10);
    clock.Tick(0);
    QCOMPARE(clock.ElapsedSeconds(), 11);
    QCOMPARE(clock.RemainingSeconds(), 10);
    clock.Reset();
    QCOMPARE(clock.ElapsedSeconds(), 0);
    QCOMPARE(clock.RemainingSeconds(), 0);
}

QTEST_GUILESS_MAIN(TestProgressClock)
#include "test_progress_clock.moc"
