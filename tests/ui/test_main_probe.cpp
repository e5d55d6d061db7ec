#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include "TestClips.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The main window's probe results come from the encoder in its program
// folder, and start empty for every probe.
class TestMainProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Desktop::ResetHandlers(); }
    void probeResultsFollowEachFile();
};

void TestMainProbe::probeResultsFollowEachFile()
{
    Desktop::SetMessageHandler([](QWidget *, const QString &, const QString &text) {
        QFAIL(qPrintable(QStringLiteral("unexpected message: ") + text));
    });
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll"),
                        dir.filePath(QStringLiteral("wmaspi.dll"))));
    const QString clip = dir.filePath(QStringLiteral("holiday \"2\".avi"));
    QString log;
    QVERIFY2(TestClips::Make(clip, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    ProgramWindows windows({}, dir.path());
    TMainForm &main = windows.MainForm;

    main.ProbeMediaFile(clip);

    QCOMPARE(main.ProbeDuration, QStringLiteral("00:00:02.04"));
    QCOMPARE(main.ProbeFrameSize, QStringLiteral(" 320x240"));
    QCOMPARE(main.ProbeStart, QStringLiteral("00:00:00.0"));
    QCOMPARE(main.ProbeEnd, QStringLiteral("00:00:02.04"));
    QCOMPARE(main.ProbeFailure, QString());
    main.TerminateEncoder();

    // Without its encoder the next file shows no length or size, never the
    // previous file's.
    QVERIFY(QFile::remove(main.EncoderPath()));
    main.ProbeMediaFile(clip);

    QCOMPARE(main.ProbeDuration, QString());
    QCOMPARE(main.ProbeFrameSize, QString());
    QCOMPARE(main.ProbeEnd, QString());
    // Probing alone shows nothing; the adding reports the failure.
    QVERIFY2(main.ProbeFailure.contains(main.EncoderPath()), qPrintable(main.ProbeFailure));
}

QTEST_MAIN(TestMainProbe)
#include "test_main_probe.moc"
