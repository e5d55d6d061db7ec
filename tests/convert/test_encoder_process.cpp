#include "process/EncoderProcess.h"

#include "EncoderScripts.h"
#include "FfmpegStandIns.h"
#include "ProcessTranscript.h"
#include "RunningProcesses.h"
#include "TestClips.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString EncoderPath = QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll");

// The process id a fake encoder prints first; 0 when it prints none.
pid_t firstProcessId(ProcessTranscript &transcript)
{
    return transcript.WaitForChunks(1) ? transcript.chunks[0].trimmed().toInt() : 0;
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
        // A gate of an earlier row or case is made anew.
        QFile::remove(path);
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

    // Lets the event loop deliver whatever is due now: a start that failed
    // has nothing to tell.
    static void deliverPending()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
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
    void silentChildLeavesTheEventLoopFree();
    void childThatLingersAfterItsOutput_data();
    void childThatLingersAfterItsOutput();
    void terminateEndsReadingAndTheChild();
    void terminateTellsTheEndFromTheEventLoop();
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
    ProcessTranscript transcript(*process);

    QCOMPARE(process->Start(echo, EncoderCommand::Conversion(
                                      input, QStringLiteral(" -metadata \"title=a b\" -an"),
                                      QStringLiteral(" -ss 00:00:01.5 -t 2"), output)),
             EncoderProcess::StartResult::Started);

    QVERIFY(transcript.WaitForFinished());
    QCOMPARE(QString::fromUtf8(transcript.Output()),
             QStringLiteral("[-y]\n[-i]\n[") + input +
                 QStringLiteral("]\n[-metadata]\n[title=a b]\n[-an]\n[-ss]\n[00:00:01.5]\n"
                                "[-t]\n[2]\n[") +
                 output + QStringLiteral("]\n"));
}

void TestEncoderProcess::outputAndErrorShareThePipe()
{
    const auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("both-streams"), "echo out; echo err >&2"));

    QVERIFY(transcript.WaitForFinished());
    QCOMPARE(transcript.Output(), QByteArray("out\nerr\n"));
}

void TestEncoderProcess::readsAreChunksOfAtMost4095Bytes()
{
    // The whole output waits in the pipe before the first read: the fake
    // reaches its gate only once it has written all of it.
    const QString written = gate(QStringLiteral("written"));
    const auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("big-output"),
                      "head -c 10000 /dev/zero | tr '\\0' x; " + waitAt(written)));
    open(written);

    QVERIFY(transcript.WaitForFinished());
    QList<qsizetype> sizes;
    for (const QByteArray &chunk : std::as_const(transcript.chunks))
        sizes << chunk.size();
    QCOMPARE(sizes, QList<qsizetype>({4095, 4095, 1810}));
    QCOMPARE(transcript.Output(), QByteArray(10000, 'x'));
}

void TestEncoderProcess::outputInSeveralReadsThenExitCode()
{
    const QString second = gate(QStringLiteral("second"));
    const QString third = gate(QStringLiteral("third"));
    const auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("slow"),
                      "printf one; " + waitAt(second) + "; printf two; " + waitAt(third) +
                          "; printf three; exit 3"));

    // Each piece is written after the one before was read.
    QVERIFY(transcript.WaitForChunks(1));
    QCOMPARE(transcript.chunks, QList<QByteArray>({"one"}));
    open(second);
    QVERIFY(transcript.WaitForChunks(2));
    QCOMPARE(transcript.chunks, QList<QByteArray>({"one", "two"}));
    open(third);
    QVERIFY(transcript.WaitForFinished());
    QCOMPARE(transcript.chunks, QList<QByteArray>({"one", "two", "three"}));
    QCOMPARE(transcript.order, QStringList({"output", "output", "output", "ended", "finished"}));
    QVERIFY(!transcript.status->crashed);
    QCOMPARE(transcript.status->exitCode, 3);
    QVERIFY(!process->IsRunning());
}

void TestEncoderProcess::standardInputIsEmpty()
{
    const auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("reads-input"),
                      "if read line; then echo got; else echo none; fi"));

    QVERIFY(transcript.WaitForFinished());
    QCOMPARE(transcript.Output(), QByteArray("none\n"));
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
    ProcessTranscript transcript(*process);

    QCOMPARE(process->Start(program, EncoderCommand::Probe(QStringLiteral("x"))),
             EncoderProcess::StartResult::ProcessFailed);

    QVERIFY2(process->ErrorString().contains(program), qPrintable(process->ErrorString()));
    QVERIFY(!process->IsRunning());
    deliverPending();
    QCOMPARE(transcript.order, QStringList());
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
    ProcessTranscript transcript(*process);

    const EncoderProcess::StartResult result =
        process->Start(echo, EncoderCommand::Probe(QStringLiteral("x")));

    for (const int fd : filler)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &original);
    QCOMPARE(result, EncoderProcess::StartResult::PipeFailed);
    QVERIFY(!process->ErrorString().isEmpty());
    QVERIFY(!process->IsRunning());
    deliverPending();
    QCOMPARE(transcript.order, QStringList());
}

void TestEncoderProcess::silentChildLeavesTheEventLoopFree()
{
    const QString speak = gate(QStringLiteral("speak"));
    const auto process = EncoderProcess::Create();
    {
        ProcessTranscript transcript(*process);
        QVERIFY(startFake(*process, QStringLiteral("late"), waitAt(speak) + "; printf late"));
        // Nothing yet: the event loop goes on with other work meanwhile.
        QTimer ticks;
        ticks.setInterval(10);
        QSignalSpy ticked(&ticks, &QTimer::timeout);
        ticks.start();
        QTRY_VERIFY(ticked.size() >= 3);
        QCOMPARE(transcript.order, QStringList());
        QVERIFY(process->IsRunning());
        open(speak);
        QVERIFY(transcript.WaitForFinished());
        QCOMPARE(transcript.chunks, QList<QByteArray>({"late"}));
        QCOMPARE(transcript.order, QStringList({"output", "ended", "finished"}));
    }

    // The same process runs again; a terminated child's pipe is closed at
    // once, and its end follows.
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("mute"), "exec sleep 30"));
    process->Terminate();
    QCOMPARE(transcript.order, QStringList({"ended"}));
    QVERIFY(transcript.WaitForFinished());
    QVERIFY(transcript.status->crashed);
    QCOMPARE(transcript.chunks, QList<QByteArray>());
}

void TestEncoderProcess::childThatLingersAfterItsOutput_data()
{
    QTest::addColumn<bool>("terminate"); // else the child is let go on
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("ends by itself") << false << false << 4;
    QTest::newRow("terminated") << true << true << -1;
}

// The output ends before the child does: its end is told when it comes,
// and until then the child counts as running.
void TestEncoderProcess::childThatLingersAfterItsOutput()
{
    QFETCH(bool, terminate);
    QFETCH(bool, crashed);
    QFETCH(int, exitCode);
    const QString leave = gate(QStringLiteral("leave"));
    const auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("lingering"),
                      "echo banner; exec >&- 2>&-; " + waitAt(leave) + "; exit 4"));

    QVERIFY(transcript.WaitForOutputEnd());
    QCOMPARE(transcript.order, QStringList({"output", "ended"}));
    QVERIFY(process->IsRunning());
    if (terminate)
        process->Terminate();
    else
        open(leave);

    QVERIFY(transcript.WaitForFinished());
    QCOMPARE(transcript.order, QStringList({"output", "ended", "finished"}));
    QCOMPARE(transcript.status->crashed, crashed);
    if (!crashed)
        QCOMPARE(transcript.status->exitCode, exitCode);
    QVERIFY(!process->IsRunning());
}

void TestEncoderProcess::terminateEndsReadingAndTheChild()
{
    // The grandchild keeps the pipe's write end open: reading must stop at
    // Terminate all the same.
    const auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("stubborn"), "sleep 600 & echo $!; wait"));
    const pid_t grandchild = firstProcessId(transcript);
    QVERIFY(grandchild > 0);

    process->Terminate();

    QVERIFY(transcript.WaitForFinished());
    QCOMPARE(transcript.order, QStringList({"output", "ended", "finished"}));
    QVERIFY(transcript.status->crashed);
    kill(grandchild, SIGKILL);
}

// A child that has ended while its last output still waits in the pipe:
// Terminate stops the reading at once, but the end is told from the event
// loop, never from within the call, so a caller walking its runs is not
// pulled from under its feet.
void TestEncoderProcess::terminateTellsTheEndFromTheEventLoop()
{
    const QString leave = gate(QStringLiteral("leave"));
    const auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("quick"),
                      "echo $$; " + waitAt(leave) + "; echo unread; exit 5"));
    const pid_t child = firstProcessId(transcript);
    QVERIFY(child > 0);
    open(leave);
    // Ended, and left for the process layer to reap.
    siginfo_t info{};
    QCOMPARE(waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);

    process->Terminate();

    QCOMPARE(transcript.order, QStringList({"output", "ended"}));
    QVERIFY(transcript.WaitForFinished());
    // It had ended by itself: its own status stands.
    QVERIFY(!transcript.status->crashed);
    QCOMPARE(transcript.status->exitCode, 5);
    QCOMPARE(transcript.chunks.size(), 1);
}

void TestEncoderProcess::destroyingKillsTheChild()
{
    auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    QVERIFY(startFake(*process, QStringLiteral("sleeper"), "echo $$; exec sleep 30"));
    const pid_t child = firstProcessId(transcript);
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
    // An endless ffmpeg, so that the conversion is sure to be at work when
    // it is terminated; at a tenth of the clip's pace, to take little of
    // the machine.
    const QString endless =
        FfmpegStandIns::WriteEndless(m_dir.path(), QStringLiteral("endless ffmpeg"), QString());
    QVERIFY(!endless.isEmpty());
    const QByteArray previousFfmpeg = qgetenv("KORVEL_FFMPEG");
    qputenv("KORVEL_FFMPEG", QFile::encodeName(endless));
    const auto process = EncoderProcess::Create();
    ProcessTranscript transcript(*process);
    const EncoderProcess::StartResult started = process->Start(
        EncoderPath, EncoderCommand::Conversion(input, QStringLiteral(" -vf realtime=speed=0.1"),
                                                QString(), output));
    if (previousFfmpeg.isNull())
        qunsetenv("KORVEL_FFMPEG");
    else
        qputenv("KORVEL_FFMPEG", previousFfmpeg);
    QCOMPARE(started, EncoderProcess::StartResult::Started);
    QVERIFY2(transcript.WaitUntil([&] { return transcript.Output().contains("time="); }),
             transcript.Output().constData());
    QCOMPARE(RunningProcesses::WithArgumentContaining(output).size(), 2);

    process->Terminate();

    QVERIFY(transcript.WaitForFinished());
    QVERIFY(transcript.status->crashed);
    QVERIFY2(RunningProcesses::GoneWithin(output, 30000), "ffmpeg outlived the encoder program");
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
    ProcessTranscript transcript(*process);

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
    QVERIFY(transcript.WaitForFinished());
    const QByteArray printed = transcript.Output();
    QVERIFY2(printed.startsWith("0\n1\n2\n3\n"), printed.constData());
    // The encoder program says the lister wrote no output after the list.
    QCOMPARE(printed.size() == 8, !throughTheEncoder);
    if (throughTheEncoder)
        QVERIFY2(printed.mid(8).startsWith("wmaspi: ffmpeg wrote no output file"),
                 printed.constData());
}

QTEST_GUILESS_MAIN(TestEncoderProcess)
#include "test_encoder_process.moc"
