#include "RunningProcesses.h"
#include "TestClips.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The batch driven without a window: bench/headless_batch converts a list of
// files with an installed profile's defaults through the same batch and
// process layer as the main window.
class TestHeadlessBatch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_outputDir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList commonArguments() const
    {
        return {QStringLiteral("--program-dir"), m_programDir, QStringLiteral("--output"),
                m_outputDir};
    }

private Q_SLOTS:
    void initTestCase();
    void convertsEveryFile();
    void interruptIsTheStopButton();
};

void TestHeadlessBatch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programDir = path(QStringLiteral("program"));
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), m_programDir));
    m_outputDir = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_outputDir));
}

void TestHeadlessBatch::convertsEveryFile()
{
    const QStringList inputs{path(QStringLiteral("one \"1\".mp4")),
                             path(QStringLiteral("two.avi"))};
    for (const QString &input : inputs) {
        QString log;
        QVERIFY2(TestClips::Make(input, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    }
    QProcess batch;
    batch.start(QStringLiteral(HEADLESS_BATCH),
                commonArguments() << QStringLiteral("--profile")
                                  << QStringLiteral("AVI - MPEG-4 Video and MP3 Audio") << inputs);
    QVERIFY(batch.waitForFinished(120000));
    const QString output = QString::fromUtf8(batch.readAllStandardOutput());

    QCOMPARE(batch.exitCode(), 0);
    QVERIFY2(
        output.contains(QStringLiteral("[1/2] Complete: ") + inputs[0]) &&
            output.contains(QStringLiteral("[2/2] Complete: ") + inputs[1]) &&
            output.contains(QStringLiteral("Complete: The coversion is completed successfully.")),
        qPrintable(output));
    for (const QString &name : {QStringLiteral("one \"1\".avi"), QStringLiteral("two.avi")}) {
        const QJsonObject probe = TestClips::Probe(QDir(m_outputDir).filePath(name));
        QCOMPARE(TestClips::CodecNames(probe, QStringLiteral("video")), QStringList{"mpeg4"});
        QCOMPARE(TestClips::CodecNames(probe, QStringLiteral("audio")), QStringList{"mp3"});
    }
}

void TestHeadlessBatch::interruptIsTheStopButton()
{
    // A profile that converts no faster than the clip plays.
    QFile profile(m_programDir + QStringLiteral("/Profiles/Slow.apf"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("[Main]\nType=avi\nPara=1\n0=Pace\n\n[Pace]\nSort=3\nReadOnly=1\ncmd=-vf\n"
                  "List=0\nCaption=realtime\nValue=realtime\n");
    profile.close();
    const QString input = path(QStringLiteral("long.avi"));
    QString log;
    QVERIFY2(TestClips::Make(input, 60, QStringLiteral("160x120"), {}, &log), qPrintable(log));
    QProcess batch;
    batch.start(QStringLiteral(HEADLESS_BATCH), commonArguments()
                                                    << QStringLiteral("--profile")
                                                    << QStringLiteral("Slow") << input);
    QVERIFY(batch.waitForStarted());
    // The encoder program and its ffmpeg at work on the file.
    const QString outputFile = QDir(m_outputDir).filePath(QStringLiteral("long.avi"));
    QTRY_COMPARE_WITH_TIMEOUT(RunningProcesses::WithArgumentContaining(outputFile).size(), 2,
                              30000);

    kill(pid_t(batch.processId()), SIGINT);

    QVERIFY(batch.waitForFinished(30000));
    const QByteArray output = batch.readAllStandardOutput();
    QCOMPARE(batch.exitCode(), 130);
    QVERIFY2(output.contains("[1/1] Stop: ") &&
                 output.contains("Cancel: The Coversion is canceled."),
             output.constData());
    QVERIFY2(RunningProcesses::GoneWithin(outputFile, 5000), "the encoder outlived the batch");
}

QTEST_GUILESS_MAIN(TestHeadlessBatch)
#include "test_headless_batch.moc"
