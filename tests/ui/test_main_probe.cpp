#include "WindowRuns.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include "TestClips.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The main window's rows take their length and size from the encoder in its
// program folder, and every file is probed afresh.
class TestMainProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Desktop::ResetHandlers(); }
    void probeResultsFollowEachFile();
};

void TestMainProbe::probeResultsFollowEachFile()
{
    QStringList messages;
    Desktop::SetMessageHandler(
        [&](QWidget *, const QString &, const QString &text) { messages << text; });
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll"),
                        dir.filePath(QStringLiteral("wmaspi.dll"))));
    const QString clip = dir.filePath(QStringLiteral("holiday \"2\".avi"));
    const QString copy = dir.filePath(QStringLiteral("holiday copy.avi"));
    QString log;
    QVERIFY2(TestClips::Make(clip, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    QVERIFY(QFile::copy(clip, copy));
    ProgramWindows windows({}, dir.path());
    TMainForm &main = windows.MainForm;
    TaskListView *list = main.ltvTask;
    const auto shown = [list](int row) {
        QStringList texts;
        for (int column = 0; column < 4; ++column)
            texts << list->topLevelItem(row)->text(column);
        return texts;
    };

    main.AddTask(clip);
    QVERIFY(WindowRuns::AddingEnded(main));

    QCOMPARE(shown(0), (QStringList{clip, QStringLiteral("00:00:02.04"), QStringLiteral(" 320x240"),
                                    QStringLiteral("OK")}));
    ltvItemData task;
    list->GetItemData(0, TaskRecord::WholeRow, task);
    QCOMPARE(task.StartTime, QStringLiteral("00:00:00.0"));
    QCOMPARE(task.EndTime, QStringLiteral("00:00:02.04"));
    QCOMPARE(messages, QStringList());

    // Without its encoder the next file shows no length or size, never the
    // previous file's, and the adding says why once.
    QVERIFY(QFile::remove(main.EncoderPath()));
    main.AddTask(copy);
    QVERIFY(WindowRuns::AddingEnded(main));

    QCOMPARE(shown(1), (QStringList{copy, QString(), QString(), QStringLiteral("OK")}));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(main.EncoderPath()), qPrintable(messages[0]));
}

QTEST_MAIN(TestMainProbe)
#include "test_main_probe.moc"
