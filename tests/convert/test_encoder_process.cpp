#include "convert/EncoderProcess.h"

#include "EncoderScripts.h"
#include "RunningProcesses.h"
#include "TestClips.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString EncoderPath = QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll");

// Reads until the pipe closes; each chunk as it came.
QList<QByteArray> ReadChunks(EncoderProcess &process)
{
    QList<QByteArray> chunks;
    char buffer[4095];
    for (qint64 got; (got = process.Read(buffer, sizeof buffer)) > 0;)
        chunks << QByteArray(buffer, got);
    return chunks;
}

// The process id a fake encoder prints first; 0 when it prints none.
pid_t ReadProcessId(EncoderProcess &process)
{
    char buffer[64];
    const qint64 got = process.Read(buffer, sizeof buffer);
    return got > 0 ? QByteArray(buffer, got).trimmed().toInt() : 0;
}

} // namespace

class TestEncoderProcess : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString fake(const QString &name, const QByteArray &body)
    {
        const QString path = EncoderScripts::Write(m_dir.path(), name, body);
        if (path.isEmpty())
            qFatal("cannot write the fake encoder %s", qPrintable(name));
        return path;
    }

    // A gate a fake encoder waits at with `read _ < gate`, until the test
    // opens it: what the fake does next happens after what the test did.
    QString gate(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("cannot make the gate %s", qPrintable(path));
        return path;
    }
    static QByteArray waitAt(const QString &gate) { return "read _ < '" + gate.toUtf8() + "'"; }
    static void open(const QString &gate)
    {
        // Blocks until the fake waits at the gate.
        QFile fifo(gate);
        if (!fifo.open(QIODevice::WriteOnly) || fifo.write("\n") != 1)
            qFatal("cannot open the gate %s", qPrintable(gate));
    }

    // Starts a fake encoder written from body; false when it did not start.
    bool startFake(EncoderProcess &process, const QString &name, const QByteArray &body)
    {
        return process.Start(fake(name, body), EncoderCommand::Probe(QStringLiteral("x"))) ==
               EncoderProcess::StartResult::Started;
    }

private Q_SLOTS:
    void argumentsArriveWhole();
    void outputAndErrorShareThePipe();
    void readsAreChunksOfAtMost4095Bytes();
    void outputInSeveralReadsThenExitCode();
    void standardInputIsEmpty();
    void programThatCannotBeExecuted_data();
    void programThatCannotBeExecuted();
    void pipeThatCannotBeCreated();
    void waitForOutputWhileTheChildIsSilent();
    void terminateEndsReadingAndTheChild();
    void destroyingKillsTheChild();
    void terminateLeavesNoFfmpeg();
    void onlyTheStandardDescriptorsAreInherited_data();
    void onlyTheStandardDescriptorsAreInherited();
};

void TestEncoderProcess::argumentsArriveWhole()
{
    const QString echo = fake(QStringLiteral("echo-arguments"), "printf '[%s]\\n' \"$@\"");
    const QString input = QStringLiteral("-in \"1\"  é\\\" 東京.avi");
    const QString output = m_dir.filePath(QStringLiteral("out 'x' ü.mp4"));
    const auto process = EncoderProcess::Create();

    QCOMPARE(process->Start(echo, EncoderCommand::Conversion(
                                      input, QStringLiteral(" -metadata \"title=a b\" -an"),
                                      QStringLiteral(" -ss 00:00:01.5 -t 2"), output)),
             EncoderProcess::StartResult::Started);

    QCOMPARE(QString::fromUtf8(ReadChunks(*process).join()),
             QStringLiteral("[-y]\n[-i]\n[") + input +
                 QStringLiteral("]\n[-metadata]\n[title=a b]\n[-an]\n[-ss]\n[00:00:01.5]\n"
                                "[-t]\n[2]\n[") +
                 output + QStringLiteral("]\n"));
}

void TestEncoderProcess::outputAndErrorShareThePipe()
{
    const auto process = EncoderProcess::Create();
    QVERIFY(startFake(*process, QStringLiteral("both-streams"), "echo out; echo err >&2"));

    QCOMPARE(ReadChunks(*process).join(), QByteArray("out\nerr\n"));
}

void TestEncoderProcess::readsAreChunksOfAtMost4095Bytes()
{
    const auto process = EncoderProcess::Create();
    QVERIFY(
        startFake(*process, QStringLiteral("big-output"), "head -c 10000 /dev/zero | tr '\\0' x"));

    char buffer[8192];
    qint64 total = 0;
    for (qint64 got; (got = process->Read(buffer, sizeof buffer)) > 0; total += got)
        QVERIFY(got <= 4095);
    QCOMPARE(total, qint64(10000));
}

void TestEncoderProcess::outputInSeveralReadsThenExitCode()
{
    const QString second = gate(QStringLiteral("second"));
    const QString third = gate(QStringLiteral("third"));
    const auto process = EncoderProcess::Create();
    QVERIFY(startFake(*process, QStringLiteral("slow"),
                      "printf one; " + waitAt(second) + "; printf two; " + waitAt(third) +
                          "; printf three; exit 3"));

    // Each piece is written after the one before was read.
    char buffer[16];
    QCOMPARE(QByteArray(buffer, process->Read(buffer, sizeof buffer)), QByteArray("one"));
    open(second);
    QCOMPARE(QByteArray(buffer, process->Read(buffer, sizeof buffer)), QByteArray("two"));
    open(third);
    QCOMPARE(QByteArray(buffer, process->Read(buffer, sizeof buffer)), QByteArray("three"));
    QCOMPARE(process->Read(buffer, sizeof buffer), qint64(-1));
    const EncoderProcess::ExitStatus status = process->Wait();
    QVERIFY(!status.crashed);
    QCOMPARE(status.exitCode, 3);
}

void TestEncoderProcess::standardInputIsEmpty()
{
    const auto process = EncoderProcess::Create();
    QVERIFY(startFake(*process, QStringLiteral("reads-input"),
                      "if read line; then echo got; else echo none; fi"));

    QCOMPARE(ReadChunks(*process).join(), QByteArray("none\n"));
}

void TestEncoderProcess::programThatCannotBeExecuted_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("no such encoder"));
    const QString plain = m_dir.filePath(QStringLiteral("not executable"));
    QFile file(plain);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\necho hi\n") <= 0)
        qFatal("cannot write %s", qPrintable(plain));
    QTest::newRow("not executable") << plain;
    QTest::newRow("a directory") << m_dir.path();
}

void TestEncoderProcess::programThatCannotBeExecuted()
{
    QFETCH(QString, program);
    const auto process = EncoderProcess::Create();

    QCOMPARE(process->Start(program, EncoderCommand::Probe(QStringLiteral("x"))),
             EncoderProcess::StartResult::ProcessFailed);

    QVERIFY2(process->ErrorString().contains(program), qPrintable(process->ErrorString()));
    char buffer[16];
    QCOMPARE(process->Read(buffer, sizeof buffer), qint64(-1));
}

void TestEncoderProcess::pipeThatCannotBeCreated()
{
    const QString echo = fake(QStringLiteral("echo"), "echo hi");
    // Fill this process's table of open files, so that no pipe can be made.
    rlimit original{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = 256;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    QList<int> filler;
    for (int fd; (fd = dup(STDERR_FILENO)) >= 0;)
        filler << fd;
    const auto process = EncoderProcess::Create();

    const EncoderProcess::StartResult result =
        process->Start(echo, EncoderCommand::Probe(QStringLiteral("x")));

    for (const int fd : filler)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &original);
    QCOMPARE(result, EncoderProcess::StartResult::PipeFailed);
    QVERIFY(!process->ErrorString().isEmpty());
}

void TestEncoderProcess::waitForOutputWhileTheChildIsSilent()
{
    const QString speak = gate(QStringLiteral("speak"));
    const auto process = EncoderProcess::Create();
    QVERIFY(startFake(*process, QStringLiteral("late"), waitAt(speak) + "; printf late"));
    // Nothing yet: the waits run out instead of blocking until output comes.
    QVERIFY(!process->WaitForOutput(10));
    QVERIFY(!process->WaitForOutput(50));
    open(speak);
    QVERIFY(process->WaitForOutput(60000));
    char buffer[16];
    QCOMPARE(QByteArray(buffer, process->Read(buffer, sizeof buffer)), QByteArray("late"));
    // The end of the output is something to read as well.
    QVERIFY(process->WaitForOutput(10000));
    QCOMPARE(process->Read(buffer, sizeof buffer), qint64(-1));

    // A terminated child's pipe is closed: nothing to wait for.
    QVERIFY(startFake(*process, QStringLiteral("mute"), "exec sleep 30"));
    process->Terminate();
    QVERIFY(process->WaitForOutput(60000));
    QCOMPARE(process->Read(buffer, sizeof buffer), qint64(-1));
}

void TestEncoderProcess::terminateEndsReadingAndTheChild()
{
    // The grandchild keeps the pipe's write end open: reading must stop at
    // Terminate all the same.
    const auto process = EncoderProcess::Create();
    QVERIFY(startFake(*process, QStringLiteral("stubborn"), "sleep 600 & echo $!; wait"));
    const pid_t grandchild = ReadProcessId(*process);
    QVERIFY(grandchild > 0);

    process->Terminate();

    char buffer[64];
    QCOMPARE(process->Read(buffer, sizeof buffer), qint64(-1));
    QVERIFY(process->Wait().crashed);
    kill(grandchild, SIGKILL);
}

void TestEncoderProcess::destroyingKillsTheChild()
{
    auto process = EncoderProcess::Create();
    QVERIFY(startFake(*process, QStringLiteral("sleeper"), "echo $$; exec sleep 30"));
    const pid_t child = ReadProcessId(*process);
    QVERIFY(child > 0);

    process.reset();

    // Killed and reaped: the id no longer names a process.
    QCOMPARE(kill(child, 0), -1);
    QCOMPARE(errno, ESRCH);
}

void TestEncoderProcess::terminateLeavesNoFfmpeg()
{
    const QString input = m_dir.filePath(QStringLiteral("long clip.mp4"));
    QString log;
    QVERIFY2(TestClips::Make(input, 3, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    const QString output = m_dir.filePath(QStringLiteral("terminated \"mid-run\".avi"));
    const auto process = EncoderProcess::Create();
    QCOMPARE(process->Start(EncoderPath, EncoderCommand::Conversion(
                                             input, QStringLiteral(" -vf realtime=speed=0.1"),
                                             QString(), output)),
             EncoderProcess::StartResult::Started);
    char buffer[4095];
    QByteArray seen;
    for (qint64 got; !seen.contains("time=") && (got = process->Read(buffer, sizeof buffer)) > 0;)
        seen.append(buffer, got);
    QVERIFY2(seen.contains("time="), seen.constData());
    QCOMPARE(RunningProcesses::WithArgumentContaining(output).size(), 2);

    process->Terminate();

    QVERIFY(process->Wait().crashed);
    QVERIFY2(RunningProcesses::GoneWithin(output, 5000), "ffmpeg outlived the encoder program");
}

void TestEncoderProcess::onlyTheStandardDescriptorsAreInherited_data()
{
    QTest::addColumn<bool>("throughTheEncoder"); // else the started program lists its own

    QTest::newRow("the encoder program") << false;
    QTest::newRow("ffmpeg, started by the encoder program") << true;
}

void TestEncoderProcess::onlyTheStandardDescriptorsAreInherited()
{
    QFETCH(bool, throughTheEncoder);
    // The lister's own listing of the folder takes the lowest free number:
    // 3 when nothing above standard error was inherited.
    const QString lister = fake(QStringLiteral("list-descriptors"), "exec ls /proc/self/fd");
    // Descriptors this program holds without close-on-exec, as a preview's
    // sockets and files or a caller's descriptors would be.
    const QByteArray inherited = QFile::encodeName(m_dir.filePath(QStringLiteral("inherited")));
    QList<int> held{::open(inherited.constData(), O_WRONLY | O_CREAT, 0600), dup(STDIN_FILENO)};
    int ends[2];
    QCOMPARE(pipe(ends), 0);
    held << ends[0] << ends[1];
    const QByteArray previousFfmpeg = qgetenv("KORVEL_FFMPEG");
    if (throughTheEncoder)
        qputenv("KORVEL_FFMPEG", QFile::encodeName(lister));
    const auto process = EncoderProcess::Create();

    const EncoderProcess::StartResult result =
        throughTheEncoder
            ? process->Start(EncoderPath,
                             EncoderCommand::Conversion(m_dir.filePath(QStringLiteral("in.avi")),
                                                        QStringLiteral(" -an"), QString(),
                                                        m_dir.filePath(QStringLiteral("out.avi"))))
            : process->Start(lister, EncoderCommand::Probe(QStringLiteral("x")));

    if (throughTheEncoder) {
        if (previousFfmpeg.isNull())
            qunsetenv("KORVEL_FFMPEG");
        else
            qputenv("KORVEL_FFMPEG", previousFfmpeg);
    }
    for (const int fd : held)
        close(fd);
    QCOMPARE(result, EncoderProcess::StartResult::Started);
    const QByteArray printed = ReadChunks(*process).join();
    QVERIFY2(printed.startsWith("0\n1\n2\n3\n"), printed.constData());
    // The encoder program says the lister wrote no output after the list.
    QCOMPARE(printed.size() == 8, !throughTheEncoder);
    if (throughTheEncoder)
        QVERIFY2(printed.mid(8).startsWith("wmaspi: ffmpeg wrote no output file"),
                 printed.constData());
}

QTEST_GUILESS_MAIN(TestEncoderProcess)
#include "test_encoder_process.moc"
