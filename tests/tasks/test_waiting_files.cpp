#include "tasks/WaitingFiles.h"

#include <QtTest>

// When the main window's list takes the files it was given: the command
// line's, then those handed over since, never while it is busy.
class TestWaitingFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takenOnlyWhenTheListIsFree_data();
    void takenOnlyWhenTheListIsFree();
    void commandLineFirstThenOpened();
};

void TestWaitingFiles::takenOnlyWhenTheListIsFree_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("converting");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("controls");
    QTest::newRow("free") << true << false << false << true << true;
    // Not on the screen yet, or asking whether an interrupted batch goes on.
    QTest::newRow("not ready") << false << false << false << false << true;
    QTest::newRow("adding") << true << true << false << false << false;
    QTest::newRow("adding ended, still converting") << true << false << true << false << false;
}

void TestWaitingFiles::takenOnlyWhenTheListIsFree()
{
    QFETCH(bool, ready);
    QFETCH(bool, adding);
    QFETCH(bool, converting);
    QFETCH(bool, taken);
    QFETCH(bool, controls);
    WaitingFiles waiting;
    waiting.Open({QStringLiteral("/v/a.mkv")});
    waiting.SetReady(ready);
    // An add action began first; it has ended unless the row says it runs.
    waiting.SetAdding(true);
    waiting.SetConverting(converting);
    waiting.SetAdding(adding);
    QCOMPARE(waiting.Take().has_value(), taken);
    QCOMPARE(waiting.RunControlsEnabled(), controls);
}

void TestWaitingFiles::commandLineFirstThenOpened()
{
    WaitingFiles waiting;
    waiting.SetCommandLine({QStringLiteral("/v/first.avi")}, {QStringLiteral("/v/lat\\xE9.avi")});
    waiting.Open({QStringLiteral("/v/opened.mkv")});
    waiting.Open({});
    waiting.Open({QStringLiteral("/v/later.ts")});
    QVERIFY(!waiting.Take().has_value());
    waiting.SetReady(true);
    const std::optional<WaitingFiles::Action> first = waiting.Take();
    QVERIFY(first.has_value());
    QCOMPARE(first->paths, QStringList{"/v/first.avi"});
    QCOMPARE(first->unnamable, QStringList{"/v/lat\\xE9.avi"});
    const std::optional<WaitingFiles::Action> second = waiting.Take();
    QVERIFY(second.has_value());
    QCOMPARE(second->paths, (QStringList{"/v/opened.mkv", "/v/later.ts"}));
    QVERIFY(!waiting.Take().has_value());
    // A window that closes adds nothing more.
    waiting.Open({QStringLiteral("/v/too late.avi")});
    waiting.Clear();
    QVERIFY(!waiting.Take().has_value());
}

QTEST_APPLESS_MAIN(TestWaitingFiles)
#include "test_waiting_files.moc"
