#include "DamagedFiles.h"
#include "FfmpegStandIns.h"
#include "FileSystemLimits.h"
#include "RunningProcesses.h"
#include "TestClips.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>

namespace {

// Everything in a folder, hidden entries (the encoder's temporary folders)
// included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray processFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program a process runs, as its first argument names it.
QString programOf(qint64 pid)
{
    return QFileInfo(QString::fromUtf8(processFile(pid, "cmdline").split('\0').value(0)))
        .fileName();
}

qint64 parentOf(qint64 pid)
{
    const QByteArray stat = processFile(pid, "stat");
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.value(1).toLongLong();
}

// The ffmpeg that converts input into a file in folder, or 0: it works
// inside the encoder program's temporary folder there, while the probes of
// the input do not.
qint64 conversionFfmpeg(const QString &input, const QString &folder)
{
    for (const qint64 pid : RunningProcesses::WithArgumentContaining(input)) {
        const QString workingFolder =
            QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
        if (programOf(pid) == QLatin1String("ffmpeg") && workingFolder.startsWith(folder + u'/'))
            return pid;
    }
    return 0;
}

struct TaskEnd
{
    QString status;
    QString reason;
    QString output;
};

struct Run
{
    int exitCode = -1;
    QMap<QString, TaskEnd> ends; // by input
    QStringList endOrder;        // inputs as their tasks ended
    QString err;
    QByteArray out;
};

// The events of a --json run, read into the task ends.
bool readEvents(const QByteArray &out, Run *run)
{
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.isEmpty())
            return false;
        if (event.value(QStringLiteral("event")).toString() != QLatin1String("task-ended"))
            continue;
        const QString input = event.value(QStringLiteral("input")).toString();
        run->endOrder << input;
        run->ends[input] = {event.value(QStringLiteral("status")).toString(),
                            event.value(QStringLiteral("reason")).toString(),
                            event.value(QStringLiteral("output")).toString()};
    }
    return true;
}

} // namespace

// The faults a user meets while korvel-batch converts with the real encoder
// and ffmpeg: each ends in a "Failed" task that says why, leaves nothing
// half-written, and the batch goes on with the next task.
class TestBatchFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_short; // converts in a moment
    QString m_long;  // converts for seconds, and to more bytes than the small limits

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString freshFolder(const QString &name)
    {
        const QString folder = path(name);
        QDir(folder).removeRecursively();
        return QDir().mkpath(folder) ? folder : QString();
    }
    QString program() const { return m_programDir + QStringLiteral("/korvel-batch"); }
    // A profile that converts no faster than the clip plays: an endless
    // conversion with it takes little of the machine.
    static QByteArray slowProfile()
    {
        return "[Main]\nType=avi\nPara=1\n0=Pace\n\n[Pace]\nSort=3\nReadOnly=1\ncmd=-vf\n"
               "List=0\nCaption=realtime\nValue=realtime\n";
    }
    Run finish(QProcess &batch, int timeoutMs = 120000)
    {
        Run run;
        if (!batch.waitForFinished(timeoutMs)) {
            batch.kill();
            batch.waitForFinished();
            return run;
        }
        run.exitCode = batch.exitStatus() == QProcess::NormalExit ? batch.exitCode() : -1;
        run.out = batch.readAllStandardOutput();
        run.err = QString::fromUtf8(batch.readAllStandardError());
        if (!readEvents(run.out, &run))
            run.exitCode = -2;
        return run;
    }
    Run convert(const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess batch;
        batch.setProcessEnvironment(environment);
        batch.start(program(), QStringList{QStringLiteral("--json")} + arguments);
        return finish(batch);
    }

private Q_SLOTS:
    void initTestCase();
    void outputRunsOutOfSpace_data();
    void outputRunsOutOfSpace();
    void encoderKilledMidTask_data();
    void encoderKilledMidTask();
    void ffmpegMissing();
    void awkwardNamesConvert_data();
    void awkwardNamesConvert();
    void unusablePreferences_data();
    void unusablePreferences();
    void unusableProfile_data();
    void unusableProfile();
};

void TestBatchFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programDir = path(QStringLiteral("program"));
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), m_programDir));
    QVERIFY(TestFiles::Write(m_programDir + QStringLiteral("/Profiles/Slow.apf"), slowProfile()));
    m_short = path(QStringLiteral("short.mp4"));
    m_long = path(QStringLiteral("long.mp4"));
    QString log;
    QVERIFY2(TestClips::Make(m_short, 1, QStringLiteral("160x120"), {}, &log), qPrintable(log));
    QVERIFY2(TestClips::Make(m_long, 30, QStringLiteral("320x240"), {}, &log), qPrintable(log));
}

void TestBatchFaults::outputRunsOutOfSpace_data()
{
    QTest::addColumn<QString>("means");
    // A file system that fills up, where the test may mount one; a file-size
    // limit, which needs no privilege, everywhere.
    QTest::newRow("full file system") << "tmpfs";
    QTest::newRow("file size limit") << "rlimit";
}

void TestBatchFaults::outputRunsOutOfSpace()
{
    QFETCH(QString, means);
    const QString out = freshFolder(QStringLiteral("out of space ") + means);
    // Room for the short clip's output, not for the long one's.
    constexpr qint64 Room = 320 * 1024;
    std::unique_ptr<TmpfsMount> mount;
    std::unique_ptr<FileSizeLimit> limit;
    if (means == QLatin1String("tmpfs")) {
        mount = std::make_unique<TmpfsMount>(out, Room);
        if (!mount->Mounted())
            QSKIP(qPrintable(mount->Why()));
    }
    // A limit holds for what starts while it is set: the batch, its
    // encoders and their ffmpeg.
    if (means == QLatin1String("rlimit")) {
        limit = std::make_unique<FileSizeLimit>(Room);
        QVERIFY(limit->Active());
    }
    QProcess batch;
    batch.start(program(), {QStringLiteral("--json"), QStringLiteral("--profile"),
                            QStringLiteral("AVI - MPEG-4 Video and MP3 Audio"),
                            QStringLiteral("--output"), out, m_long, m_short});
    QVERIFY(batch.waitForStarted());
    limit.reset();
    const Run run = finish(batch);

    QCOMPARE(run.exitCode, 1);
    const TaskEnd full = run.ends.value(m_long);
    QCOMPARE(full.status, QStringLiteral("Failed"));
    QVERIFY2(!full.reason.isEmpty(), run.out.constData());
    // The next task converted, and the failed one left nothing behind, not
    // even the encoder's temporary folder.
    QCOMPARE(run.ends.value(m_short).status, QStringLiteral("Complete"));
    QCOMPARE(entries(out), QStringList{"short.avi"});
    QCOMPARE(TestClips::CodecNames(TestClips::Probe(out + QStringLiteral("/short.avi")),
                                   QStringLiteral("video")),
             QStringList{"mpeg4"});
}

void TestBatchFaults::encoderKilledMidTask_data()
{
    QTest::addColumn<QString>("victim");
    QTest::newRow("the encoder program") << "encoder";
    QTest::newRow("ffmpeg under the encoder") << "ffmpeg";
}

void TestBatchFaults::encoderKilledMidTask()
{
    QFETCH(QString, victim);
    const QString out = freshFolder(QStringLiteral("killed ") + victim);
    // An input of the row's own, so that no other test's ffmpeg is taken.
    const QString input = path(QStringLiteral("killed %1.mp4").arg(victim));
    QVERIFY(QFile::copy(m_long, input));
    // Its conversion is endless, so it is sure to be at work when the kill
    // comes; the next task's is not.
    const QString endless = FfmpegStandIns::WriteEndless(
        m_dir.path(), QStringLiteral("endless ffmpeg ") + victim, input);
    QVERIFY(!endless.isEmpty());
    QProcess batch;
    batch.setProcessEnvironment(FfmpegStandIns::Environment(endless));
    batch.start(program(),
                {QStringLiteral("--json"), QStringLiteral("--profile"), QStringLiteral("Slow"),
                 QStringLiteral("--output"), out, input, m_short});
    QVERIFY(batch.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(conversionFfmpeg(input, out) != 0, 60000);
    const qint64 ffmpeg = conversionFfmpeg(input, out);
    const qint64 encoder = parentOf(ffmpeg);
    QCOMPARE(programOf(encoder), QStringLiteral("wmaspi.dll"));

    QCOMPARE(::kill(pid_t(victim == QLatin1String("ffmpeg") ? ffmpeg : encoder), SIGKILL), 0);

    const Run run = finish(batch);
    QCOMPARE(run.exitCode, 1);
    const TaskEnd killed = run.ends.value(input);
    QCOMPARE(killed.status, QStringLiteral("Failed"));
    QVERIFY2(!killed.reason.isEmpty(), run.out.constData());
    QCOMPARE(run.ends.value(m_short).status, QStringLiteral("Complete"));
    // No ffmpeg is left at work on the file, and nothing half-written.
    QVERIFY2(RunningProcesses::GoneWithin(input, 30000), "an ffmpeg outlived its encoder");
    QCOMPARE(entries(out), QStringList{"short.avi"});
}

void TestBatchFaults::ffmpegMissing()
{
    const QString out = freshFolder(QStringLiteral("no ffmpeg"));
    const QString nowhere = path(QStringLiteral("nowhere/ffmpeg"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_FFMPEG"), nowhere);

    const Run run = convert({QStringLiteral("--output"), out, m_short, m_long}, environment);

    QCOMPARE(run.exitCode, 1);
    // Adding the files says once that ffmpeg could not be run, and why.
    QCOMPARE(run.err.count(QStringLiteral("The added files show no length or size")), 1);
    QVERIFY2(run.err.contains(u'"' + nowhere + QStringLiteral("\": No such file or directory")),
             qPrintable(run.err));
    // Every task fails with that reason.
    QCOMPARE(run.endOrder, (QStringList{m_short, m_long}));
    for (const TaskEnd &end : run.ends) {
        QCOMPARE(end.status, QStringLiteral("Failed"));
        QCOMPARE(end.reason, QStringLiteral("The encoder program could not run ffmpeg."));
    }
    QCOMPARE(entries(out), QStringList());
}

void TestBatchFaults::awkwardNamesConvert_data()
{
    QTest::addColumn<QString>("folder"); // under the test's folder
    QTest::addColumn<QString>("name");   // the input's base name
    QTest::newRow("newline") << "names"
                             << "first\nsecond";
    QTest::newRow("leading dash") << "names"
                                  << "-y";
    QTest::newRow("dollar") << "names"
                            << "cost $HOME $(id)";
    QTest::newRow("quotes") << "names"
                            << "it's \"quoted\"";
    QTest::newRow("backslash") << "names"
                               << "back\\slash \\\"";
    // Folders of 200 characters each, to a path of 4,000 characters.
    QString deep = QStringLiteral("deep");
    while (deep.size() < 3900)
        deep += u'/' + QString(200, u'd');
    QTest::newRow("4000-character path") << deep << "clip";
}

void TestBatchFaults::awkwardNamesConvert()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const QString inputDir = path(folder);
    QVERIFY(QDir().mkpath(inputDir));
    const QString input = inputDir + u'/' + name + QStringLiteral(".mp4");
    QFile::remove(input);
    QVERIFY(QFile::copy(m_short, input));
    // The output beside the input: the long path's output path is as long.
    const QString output = inputDir + u'/' + name + QStringLiteral(".avi");
    QFile::remove(output);
    QVERIFY(output.size() < 4096);
    if (folder != QLatin1String("names"))
        QVERIFY(output.size() > 4000);

    const Run run =
        convert({QStringLiteral("--profile"), QStringLiteral("AVI - MPEG-4 Video and MP3 Audio"),
                 QStringLiteral("--output"), inputDir, input});

    QVERIFY2(run.exitCode == 0, qPrintable(run.err + QString::fromUtf8(run.out)));
    QCOMPARE(run.ends.value(input).status, QStringLiteral("Complete"));
    QCOMPARE(run.ends.value(input).output, output);
    QCOMPARE(TestClips::CodecNames(TestClips::Probe(output), QStringLiteral("video")),
             QStringList{"mpeg4"});
    QCOMPARE(entries(inputDir).filter(QStringLiteral(".wmaspi")), QStringList());
}

void TestBatchFaults::unusablePreferences_data()
{
    DamagedFiles::AddPreferencesRows(2463534242u);
}

void TestBatchFaults::unusablePreferences()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString programDir = freshFolder(QStringLiteral("preferences program"));
    const QString preferences = DamagedFiles::ProgramWithPreferences(programDir, bytes);
    QVERIFY(!preferences.isEmpty());
    const QString out = freshFolder(QStringLiteral("preferences out"));

    QProcess batch;
    batch.start(programDir + QStringLiteral("/korvel-batch"),
                {QStringLiteral("--json"), QStringLiteral("--output"), out, m_short});
    const Run run = finish(batch);

    // The defaults select the first profile, which converts.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.ends.value(m_short).status, QStringLiteral("Complete"));
    // Said once, naming the file and why.
    QCOMPARE(run.err.count(preferences), 1);
    QVERIFY2(run.err.contains(why), qPrintable(run.err));
    if (!DamagedFiles::IsFolder(bytes))
        QCOMPARE(TestFiles::Contents(preferences), bytes);
}

void TestBatchFaults::unusableProfile_data()
{
    DamagedFiles::AddProfileRows(2463534242u);
}

void TestBatchFaults::unusableProfile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString profile = m_programDir + QStringLiteral("/Profiles/Damaged.apf");
    QVERIFY(TestFiles::Write(profile, bytes));
    const QString out = freshFolder(QStringLiteral("profile out"));

    const Run run = convert({QStringLiteral("--profile"), QStringLiteral("Damaged"),
                             QStringLiteral("--output"), out, m_short});

    QFile::remove(profile);
    // A usage error naming the file and why; nothing converted with a
    // profile that is not one.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count(profile), 1);
    QVERIFY2(run.err.contains(why), qPrintable(run.err));
    QCOMPARE(entries(out), QStringList());
}

QTEST_GUILESS_MAIN(TestBatchFaults)
#include "test_batch_faults.moc"
