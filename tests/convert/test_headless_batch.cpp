/*
 * Runs the headless batch program as a child process on clips made for each test, then checks what
 * it prints, its exit code and what it leaves in the output folder. initTestCase copies the
 * program folder and makes one output folder, which convertsEveryFile and interruptIsTheStopButton
 * share; interruptIsTheStopButton also adds a profile to the copied folder. linkInTheOutputFolder
 * builds its own folders under a base named after each data row, so the links it plants at the
 * output name never reach the shared folder. Each test waits for the child to end, with a time
 * limit, before it reads the child's output.
 */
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

namespace {

// Everything in a folder, hidden entries included.
QStringList entries(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover dot-file or partial output still
    // shows up. The list is sorted by name, so two listings of the same folder compare equal.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be read gives a marker rather than an empty array, so a failed comparison
    // shows what happened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

// The batch driven without a window: bench/headless_batch converts a list of
// files with an installed profile's defaults through the same batch and
// process layer as the main window.
class TestHeadlessBatch : public QObject
{
    Q_OBJECT

private:
    // Every file a test makes lives under this folder, which QTemporaryDir removes when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // This is a copy of the built program folder, so a test can write profiles into it without
    // touching the build tree.
    QString m_programDir;
    // Output folder shared by the first two tests; linkInTheOutputFolder uses a folder of its own
    // for each row.
    QString m_outputDir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Needed by every run of the batch program; the caller appends the profile and the input
    // files.
    QStringList commonArguments() const
    {
        return {QStringLiteral("--program-dir"), m_programDir, QStringLiteral("--output"),
                m_outputDir};
    }

private Q_SLOTS:
    void initTestCase();
    void convertsEveryFile();
    void interruptIsTheStopButton();
    void linkInTheOutputFolder_data();
    void linkInTheOutputFolder();
};

void TestHeadlessBatch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programDir = path(QStringLiteral("program"));
    // The copy must succeed before any test runs, because every batch run points --program-dir at
    // it.
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), m_programDir));
    m_outputDir = path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_outputDir));
}

void TestHeadlessBatch::convertsEveryFile()
{
    // The first name holds a space and double quotes, to check that such a name reaches the output
    // unchanged ("one \"1\".avi").
    const QStringList inputs{path(QStringLiteral("one \"1\".mp4")),
                             path(QStringLiteral("two.avi"))};
    for (const QString &input : inputs) {
        QString log;
        // On failure the tool's log becomes the test's message.
        QVERIFY2(TestClips::Make(input, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    }
    QProcess batch;
    batch.start(QStringLiteral(HEADLESS_BATCH),
                commonArguments() << QStringLiteral("--profile")
                                  << QStringLiteral("AVI - MPEG-4 Video and MP3 Audio") << inputs);
    // Two minutes for both conversions; if it times out, the exit code below is not checked.
    QVERIFY(batch.waitForFinished(120000));
    const QString output = QString::fromUtf8(batch.readAllStandardOutput());

    QCOMPARE(batch.exitCode(), 0);
    // Each file must report its own line, numbered by its place in the list and total, followed by
    // the batch's closing line. The whole output is printed if any of them is missing.
    QVERIFY2(
        output.contains(QStringLiteral("[1/2] Complete: ") + inputs[0]) &&
            output.contains(QStringLiteral("[2/2] Complete: ") + inputs[1]) &&
            output.contains(QStringLiteral("Complete: The coversion is completed successfully.")),
        qPrintable(output));
    // The output keeps the input's base name and takes the profile's .avi extension. two.avi does
    // not collide with its input, because the input sits in m_dir and the output in m_dir/out.
    for (const QString &name : {QStringLiteral("one \"1\".avi"), QStringLiteral("two.avi")}) {
        // Each output is probed for its codecs: one MPEG-4 video stream and one MP3 audio stream.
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
    // The profile's single option adds "-vf realtime", and ffmpeg's realtime filter holds the
    // encode to playback speed, so the long clip is still converting when the signal comes.
    profile.write("[Main]\nType=avi\nPara=1\n0=Pace\n\n[Pace]\nSort=3\nReadOnly=1\ncmd=-vf\n"
                  "List=0\nCaption=realtime\nValue=realtime\n");
    profile.close();
    const QString input = path(QStringLiteral("long.avi"));
    QString log;
    // A much longer clip than in convertsEveryFile (60 against 2), which leaves time to interrupt
    // it.
    QVERIFY2(TestClips::Make(input, 60, QStringLiteral("160x120"), {}, &log), qPrintable(log));
    // Snapshot taken before the run, so the check at the end proves that the run added nothing.
    const QStringList before = entries(m_outputDir);
    QProcess batch;
    batch.start(QStringLiteral(HEADLESS_BATCH), commonArguments()
                                                    << QStringLiteral("--profile")
                                                    << QStringLiteral("Slow") << input);
    QVERIFY(batch.waitForStarted());
    // The encoder program and its ffmpeg at work on the file.
    const QString outputFile = QDir(m_outputDir).filePath(QStringLiteral("long.avi"));
    // The signal is sent only once both processes are running on this output, so the test stops a
    // conversion in progress and not one that has not started.
    QTRY_COMPARE_WITH_TIMEOUT(RunningProcesses::WithArgumentContaining(outputFile).size(), 2,
                              30000);

    // SIGINT, as from Ctrl+C in a terminal, goes to the batch process alone.
    kill(pid_t(batch.processId()), SIGINT);

    QVERIFY(batch.waitForFinished(30000));
    const QByteArray output = batch.readAllStandardOutput();
    // 130 is the usual shell exit status for a process ended by SIGINT (128 plus signal 2).
    QCOMPARE(batch.exitCode(), 130);
    QVERIFY2(output.contains("[1/1] Stop: ") &&
                 output.contains("Cancel: The Coversion is canceled."),
             output.constData());
    // Waits up to 5 s for every process naming the output file to exit.
    QVERIFY2(RunningProcesses::GoneWithin(outputFile, 5000), "the encoder outlived the batch");
    // The killed encoder's partial output goes with it.
    QCOMPARE(entries(m_outputDir), before);
}

// Four rows: overwrite or --rename, crossed with a link to an existing file or a dangling link.
// "output" is the name the converted file must end up with.
void TestHeadlessBatch::linkInTheOutputFolder_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<QString>("output"); // where the conversion lands
    QTest::newRow("overwrite, link to a file") << true << false << "clip.avi";
    QTest::newRow("overwrite, dangling link") << true << true << "clip.avi";
    // With --rename the name clip.avi counts as taken even though it is only a link, so the
    // conversion goes to clip_1.avi. The dangling row below expects the same.
    QTest::newRow("rename, link to a file") << false << false << "clip_1.avi";
    QTest::newRow("rename, dangling link") << false << true << "clip_1.avi";
}

void TestHeadlessBatch::linkInTheOutputFolder()
{
    QFETCH(bool, overwrite);
    QFETCH(bool, dangling);
    QFETCH(QString, output);
    // Each row works under a folder named after its data tag, so the rows' links and files stay
    // apart.
    const QString base = path(QString::fromLatin1(QTest::currentDataTag()));
    const QString outputDir = base + QStringLiteral("/out");
    const QString elsewhere = base + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(outputDir) && QDir().mkpath(elsewhere));
    // The file outside the output folder that a link may point at; its bytes must never change.
    const QString victim = base + QStringLiteral("/victim.txt");
    QFile victimFile(victim);
    // write returns the number of bytes written; "precious" is 8 bytes long.
    QVERIFY(victimFile.open(QIODevice::WriteOnly) && victimFile.write("precious") == 8);
    victimFile.close();
    // In the dangling case the link points at a name in an empty folder, so writing through it
    // would create a file there.
    const QString target = dangling ? elsewhere + QStringLiteral("/clip.avi") : victim;
    const QString link = outputDir + QStringLiteral("/clip.avi");
    QVERIFY(QFile::link(target, link));
    const QString input = base + QStringLiteral("/clip.mp4");
    QString log;
    QVERIFY2(TestClips::Make(input, 1, QStringLiteral("160x120"), {}, &log), qPrintable(log));

    // Built by hand instead of with commonArguments, because each row has its own output folder.
    QStringList arguments{
        QStringLiteral("--program-dir"), m_programDir,
        QStringLiteral("--output"),      outputDir,
        QStringLiteral("--profile"),     QStringLiteral("AVI - MPEG-4 Video and MP3 Audio")};
    if (!overwrite)
        arguments << QStringLiteral("--rename");
    QProcess batch;
    batch.start(QStringLiteral(HEADLESS_BATCH), arguments << input);
    QVERIFY(batch.waitForFinished(120000));

    // Standard error becomes the failure message.
    QVERIFY2(batch.exitCode() == 0, batch.readAllStandardError().constData());
    // Nothing was written through the link, wherever it points.
    QCOMPARE(contents(victim), QByteArray("precious"));
    // The folder stays empty only if a dangling link was never followed to create its target.
    QVERIFY(entries(elsewhere).isEmpty());
    const QString converted = outputDir + u'/' + output;
    // The converted file must be a regular file, not a link left in place.
    QVERIFY(!QFileInfo(converted).isSymLink());
    QCOMPARE(TestClips::CodecNames(TestClips::Probe(converted), QStringLiteral("video")),
             QStringList{"mpeg4"});
    // With overwrite the link itself was replaced; without it, it stays.
    QCOMPARE(QFileInfo(link).isSymLink(), !overwrite);
    // The exact listing also rules out temporary files. Overwrite leaves only the replaced
    // clip.avi; rename leaves the untouched link next to clip_1.avi.
    QCOMPARE(entries(outputDir),
             overwrite ? QStringList{"clip.avi"} : QStringList({"clip.avi", "clip_1.avi"}));
}

QTEST_GUILESS_MAIN(TestHeadlessBatch)
#include "test_headless_batch.moc"
