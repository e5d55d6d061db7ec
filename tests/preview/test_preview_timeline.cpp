/*
 * Table tests for three pure conversions between media time and the preview bar. The first turns
 * milliseconds into whole seconds for the bar's range and value. The second turns a bar position
 * back into a seek target in milliseconds, and the third picks the tick spacing for a range. No
 * widgets are made, so QTEST_GUILESS_MAIN is enough.
 */
#include "preview/PreviewTimeline.h"

#include <QtTest>

#include <limits>

class TestPreviewTimeline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeSeconds_data();
    void wholeSeconds();
    void seekTarget_data();
    void seekTarget();
    void tickInterval_data();
    void tickInterval();
};

void TestPreviewTimeline::wholeSeconds_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<int>("seconds");

    QTest::newRow("zero") << qint64(0) << 0;
    QTest::newRow("just short of a second") << qint64(999) << 0;
    QTest::newRow("a second") << qint64(1000) << 1;
    QTest::newRow("truncated, not rounded") << qint64(3999) << 3;
    // A negative length, as for one not yet known, gives 0 rather than a negative second count.
    QTest::newRow("an unknown length") << qint64(-1) << 0;
    // Lengths beyond int's range saturate at int's maximum instead of wrapping.
    QTest::newRow("beyond what a slider holds")
        << qint64(std::numeric_limits<qint64>::max()) << std::numeric_limits<int>::max();
}

void TestPreviewTimeline::wholeSeconds()
{
    QFETCH(qint64, milliseconds);
    QFETCH(int, seconds);
    QCOMPARE(PreviewTimeline::WholeSeconds(milliseconds), seconds);
}

void TestPreviewTimeline::seekTarget_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("rangeEnd");
    QTest::addColumn<qint64>("stopMs");
    QTest::addColumn<qint64>("targetMs");

    // Each row is a thumb position, the bar maximum, the exact length and the expected target:
    // position / rangeEnd of stopMs, truncated and held within 0..stopMs.
    QTest::newRow("start") << 0 << 3 << qint64(3000) << qint64(0);
    QTest::newRow("a whole-second file") << 2 << 3 << qint64(3000) << qint64(2000);
    QTest::newRow("end") << 3 << 3 << qint64(3000) << qint64(3000);
    // The bar spans the whole seconds; the stop is the exact length.
    QTest::newRow("scaled to the exact length") << 1 << 3 << qint64(3040) << qint64(1013);
    // An empty range, or a length of 0, maps to 0 rather than dividing by zero.
    QTest::newRow("a file shorter than a second") << 0 << 0 << qint64(520) << qint64(0);
    QTest::newRow("length not known yet") << 2 << 3 << qint64(0) << qint64(0);
    QTest::newRow("thumb beyond the range") << 5 << 3 << qint64(3000) << qint64(3000);
    QTest::newRow("thumb below the range") << -1 << 3 << qint64(3000) << qint64(0);
    // A product of position and stop would not fit 64 bits.
    const qint64 longStop = qint64(1) << 52;
    const int longRange =
        int(longStop / 1000 > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                              : longStop / 1000);
    QTest::newRow("a very long file") << longRange << longRange << longStop << longStop;
}

void TestPreviewTimeline::seekTarget()
{
    QFETCH(int, position);
    QFETCH(int, rangeEnd);
    QFETCH(qint64, stopMs);
    QFETCH(qint64, targetMs);
    QCOMPARE(PreviewTimeline::SeekTargetMs(position, rangeEnd, stopMs), targetMs);
}

void TestPreviewTimeline::tickInterval_data()
{
    QTest::addColumn<int>("rangeEnd");
    QTest::addColumn<int>("interval");

    // The rows fit rangeEnd / 30 rounded up, with a floor of 1: 30 gives 1, 31 gives 2, 7200 gives
    // 240, and 0 gives 1.
    QTest::newRow("empty bar") << 0 << 1;
    QTest::newRow("a short clip: every second") << 30 << 1;
    QTest::newRow("just longer") << 31 << 2;
    QTest::newRow("two hours") << 7200 << 240;
}

void TestPreviewTimeline::tickInterval()
{
    QFETCH(int, rangeEnd);
    QFETCH(int, interval);
    QCOMPARE(PreviewTimeline::TickInterval(rangeEnd), interval);
}

QTEST_GUILESS_MAIN(TestPreviewTimeline)
#include "test_preview_timeline.moc"
