#include "EncoderScripts.h"
#include "FakeEncoderProcess.h"
#include "convert/ConversionBatch.h"
#include "convert/ConversionFrontEnd.h"
#include "convert/SleepInhibitor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// A front end that records what the batch showed and asked, in order.
class RecordingFrontEnd : public ConversionFrontEnd
{
public:
    QList<ConversionTask> tasks;
    QMap<int, QString> statuses;
    QMap<int, QString> details;
    QMap<int, QString> outputs;
    QStringList events;
    QString outputDir;
    bool overwrite = true;
    CompletionOptions completion;
    std::function<void()> onProcessEvents;

    QStringList Events(const QString &prefix) const
    {
        QStringList matching;
        for (const QString &event : events) {
            if (event.startsWith(prefix))
                matching << event;
        }
        return matching;
    }

    int TaskCount() override { return int(tasks.size()); }
    ConversionTask ReadTask(int row) override { return tasks.at(row); }
    void SetTaskStatus(int row, const QString &status, const QString &detail) override
    {
        statuses[row] = status;
        details[row] = detail;
        events << QStringLiteral("status %1 %2").arg(row).arg(status);
    }
    void SetTaskOutput(int row, const QString &outputPath) override { outputs[row] = outputPath; }
    QString OutputDirectory() override { return outputDir; }
    QString OutputExt() override { return QStringLiteral(".mp4"); }
    bool Overwrite() override { return overwrite; }
    CompletionOptions Completion() override { return completion; }
    void ShowRunDisplay() override { events << QStringLiteral("run display"); }
    void ShowIdleDisplay() override { events << QStringLiteral("idle display"); }
    void ShowConvertingFile(const QString &fileName) override
    {
        events << QStringLiteral("file ") + fileName;
    }
    void ShowProgress(int current, int total) override
    {
        events << QStringLiteral("progress %1 %2").arg(current).arg(total);
    }
    void StartClock() override { events << QStringLiteral("clock on"); }
    void StopClock() override { events << QStringLiteral("clock off"); }
    void ProcessEvents() override
    {
        if (onProcessEvents)
            onProcessEvents();
    }
    void ShowMessage(const QString &text, const QString &caption) override
    {
        events << QStringLiteral("message [%1] %2").arg(caption, text);
    }
    void PowerOff() override { events << QStringLiteral("power off"); }
    void CloseProgram() override { events << QStringLiteral("close"); }
    void OpenOutputDirectory() override { events << QStringLiteral("open dir"); }
};

const QString Encoder = QStringLiteral("/program/wmaspi.dll");
const QString Args = QStringLiteral(" -vcodec mpeg4 -b 800k");

FakeEncoderScript script(const QList<QByteArray> &chunks, int exitCode = 0)
{
    FakeEncoderScript result;
    result.chunks = chunks;
    result.exitStatus = {false, exitCode};
    return result;
}

} // namespace

class TestConversionBatch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_out;
    RecordingFrontEnd m_front;
    FakeEncoder m_encoder;

    // A task of a source of lengthSec seconds, converted from startSec for
    // clipSec seconds.
    ConversionTask task(const QString &name, double lengthSec, double startSec = 0,
                        double clipSec = -2, const QString &startTime = QString())
    {
        ConversionTask result;
        result.inputFile = QStringLiteral("/src/") + name + QStringLiteral(".mov");
        result.newName = name;
        result.startTime = startTime.isEmpty() ? QStringLiteral("00:00:00.0") : startTime;
        result.lengthSec = lengthSec;
        result.sourceStartSec = 0;
        result.startSec = startSec;
        result.clipLengthSec = clipSec == -2 ? lengthSec : clipSec;
        return result;
    }

    void prepare(ConversionBatch &batch)
    {
        batch.SetProcessFactory(m_encoder.Factory());
        batch.SetCommandBuilder(&EncoderCommand::Conversion);
    }

private Q_SLOTS:
    void init()
    {
        m_out = m_dir.path() + QStringLiteral("/out/");
        QDir(m_out).removeRecursively();
        QVERIFY(QDir().mkpath(m_out));
        m_front = RecordingFrontEnd();
        m_front.outputDir = m_out;
        m_encoder = FakeEncoder();
        m_encoder.defaultScript = script({"banner", "input", "time=1.00 "});
    }
    void cleanup() { QCOMPARE(m_encoder.liveProcesses, 0); }

    void trimArguments_data();
    void trimArguments();
    void trimBelongsToItsTask();
    void outputsReplaceNothingTheUserKeeps();
    void progressFromTheThirdChunk();
    void encoderThatNeverPrintsTime();
    void stopDuringTheSecondOfThree();
    void stopBetweenTasksStartsNoFurtherTask();
    void stopWhileTheEncoderIsSilent();
    void encoderThatLingersAfterItsOutput_data();
    void encoderThatLingersAfterItsOutput();
    void refusedTaskPositionEndsTheUpdate();
    void failingEncoder_data();
    void failingEncoder();
    void startFailures_data();
    void startFailures();
    void startWhileRunningDoesNothing();
    void completion_data();
    void completion();
    void sleepLockHeldWhileRunning_data();
    void sleepLockHeldWhileRunning();
};

void TestConversionBatch::trimArguments_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("clip");
    QTest::addColumn<QString>("startTime");
    QTest::addColumn<QString>("trim");
    QTest::newRow("source as it is") << 60.0 << 0.0 << 60.0 << ""
                                     << "";
    QTest::newRow("from 10 s to the end") << 60.0 << 10.0 << 50.0 << "00:00:10"
                                          << " -ss 00:00:10 -t 50";
    QTest::newRow("12.5 s rounds down") << 60.0 << 0.0 << 12.5 << ""
                                        << " -t 12";
    QTest::newRow("13.5 s rounds up") << 60.0 << 0.0 << 13.5 << ""
                                      << " -t 14";
    QTest::newRow("unknown length") << -1.0 << 0.0 << -1.0 << ""
                                    << "";
}

void TestConversionBatch::trimArguments()
{
    QFETCH(double, length);
    QFETCH(double, start);
    QFETCH(double, clip);
    QFETCH(QString, startTime);
    QFETCH(QString, trim);
    m_front.tasks = {task(QStringLiteral("a"), length, start, clip, startTime)};
    ConversionBatch batch(m_front);
    prepare(batch);
    QCOMPARE(batch.Run(Encoder, Args), ConversionBatch::Outcome::Completed);
    QCOMPARE(m_encoder.runs.size(), 1);
    QCOMPARE(m_encoder.runs[0].program, Encoder);
    QCOMPARE(m_encoder.runs[0].command.text,
             QStringLiteral(" -y -i \"/src/a.mov\"") + Args + trim + " \"" + m_out + "a.mp4\"");
}

void TestConversionBatch::trimBelongsToItsTask()
{
    m_front.tasks = {task(QStringLiteral("a"), 60, 10, 50, QStringLiteral("00:00:10")),
                     task(QStringLiteral("b"), 60)};
    ConversionBatch batch(m_front);
    prepare(batch);
    batch.Run(Encoder, Args);
    QCOMPARE(m_encoder.runs.size(), 2);
    const QStringList args{"-vcodec", "mpeg4", "-b", "800k"};
    QCOMPARE(m_encoder.runs[0].options, (args + QStringList{"-ss", "00:00:10", "-t", "50"}));
    QCOMPARE(m_encoder.runs[1].options, args);
}

// Overwriting replaces files from before the batch, never a file the batch
// itself wrote; renaming never replaces at all, and the name the encoder
// took is the one reported.
void TestConversionBatch::outputsReplaceNothingTheUserKeeps()
{
    ConversionTask second = task(QStringLiteral("b"), 10);
    second.newName = QStringLiteral("a");
    m_front.tasks = {task(QStringLiteral("a"), 10), second, task(QStringLiteral("c"), 10)};
    QVERIFY(QFile(m_out + QStringLiteral("a.mp4")).open(QIODevice::WriteOnly));
    m_encoder.scripts = {script({"banner", "input", "time=10.00 "}),
                         script({"banner", "input", "time=10.00 "}),
                         script({"banner", "input", "time=10.00 ",
                                 "\nwmaspi: saved as \"" + m_out.toUtf8() + "c_2.mp4\"\n"})};
    m_front.overwrite = true;
    ConversionBatch batch(m_front);
    prepare(batch);
    batch.Run(Encoder, Args);
    QCOMPARE(m_encoder.runs.size(), 3);
    QVERIFY(m_encoder.runs[0].replace);
    QCOMPARE(m_encoder.runs[0].output, m_out + QStringLiteral("a.mp4"));
    // The second task's plain name holds the first task's output.
    QCOMPARE(m_encoder.runs[1].output, m_out + QStringLiteral("a_2.mp4"));
    QCOMPARE(m_front.outputs.value(1), m_out + QStringLiteral("a_2.mp4"));
    QCOMPARE(m_front.statuses.value(1), TaskStatus::Complete);
    QCOMPARE(m_front.details.value(1),
             QStringLiteral("\"a.mp4\" holds the output of an earlier task of this batch, which "
                            "overwriting does not replace; this output is \"a_2.mp4\"."));
    QCOMPARE(m_front.details.value(0), QString());
    // The encoder saved elsewhere than planned: the batch reports its name.
    QCOMPARE(m_front.outputs.value(2), m_out + QStringLiteral("c_2.mp4"));
    QCOMPARE(m_front.details.value(2),
             QStringLiteral("\"c.mp4\" was taken while the task converted; the output was saved "
                            "as \"c_2.mp4\"."));

    // Renaming: no task may replace anything, so none is given -y.
    m_encoder.runs.clear();
    m_front.overwrite = false;
    batch.Run(Encoder, Args);
    QCOMPARE(m_encoder.runs.size(), 3);
    for (const FakeEncoder::Run &run : std::as_const(m_encoder.runs))
        QVERIFY2(!run.replace, qPrintable(run.command.text));
}

void TestConversionBatch::progressFromTheThirdChunk()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 30)};
    // A time in the banner is no progress; a chunk without a time repeats
    // the last figures; 12.5 % and 62.5 % round to the even neighbour.
    m_encoder.defaultScript =
        script({"banner time=9.00 ", "input", "time=5.00 ", "noise", "time=10.00 "});
    m_encoder.scripts = {m_encoder.defaultScript,
                         script({"banner", "input", "time=15.00 ", "time=30.00 "})};
    ConversionBatch batch(m_front);
    prepare(batch);
    batch.Run(Encoder, Args);
    QCOMPARE(m_front.Events(QStringLiteral("progress")),
             QStringList({"progress 50 12", "progress 50 12", "progress 100 25",
                          "progress 0 25", // the next task's bar starts at 0
                          "progress 50 62", "progress 100 100"}));
    QCOMPARE(m_front.statuses.value(0), TaskStatus::Complete);
    QCOMPARE(m_front.statuses.value(1), TaskStatus::Complete);
    QCOMPARE(m_front.Events(QStringLiteral("file")), QStringList({"file a.mov", "file b.mov"}));
}

void TestConversionBatch::encoderThatNeverPrintsTime()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    m_encoder.scripts = {script({"banner", "input", "time=10.00 "}),
                         script({"banner", "input", "frame=1", "frame=2"})};
    ConversionBatch batch(m_front);
    prepare(batch);
    batch.Run(Encoder, Args);
    QCOMPARE(m_front.Events(QStringLiteral("progress")),
             QStringList({"progress 100 50", "progress 0 50", "progress 0 50", "progress 0 50"}));
    QCOMPARE(m_front.statuses.value(1), TaskStatus::Complete);
}

void TestConversionBatch::stopDuringTheSecondOfThree()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10),
                     task(QStringLiteral("c"), 10)};
    m_encoder.defaultScript = script({"banner", "input", "time=5.00 ", "time=10.00 "});
    ConversionBatch batch(m_front);
    prepare(batch);
    m_front.onProcessEvents = [&] {
        if (m_encoder.runs.size() == 2 && m_encoder.runs[1].reads == 3)
            batch.Stop();
    };
    QCOMPARE(batch.Run(Encoder, Args), ConversionBatch::Outcome::Cancelled);

    QCOMPARE(m_encoder.runs.size(), 2);
    QVERIFY(m_encoder.runs[1].killedWhileRunning);
    QCOMPARE(m_front.statuses.value(0), TaskStatus::Complete);
    QCOMPARE(m_front.statuses.value(1), TaskStatus::Stop);
    QVERIFY(!m_front.statuses.contains(2));
    QCOMPARE(m_front.events.mid(m_front.events.size() - 4),
             QStringList({"clock off", "status 1 Stop",
                          "message [Cancel] The Coversion is canceled.", "idle display"}));
    QCOMPARE(batch.RunState(), int(ConversionBatch::Idle));
    // Once idle, Stop does nothing and a new batch can start.
    batch.Stop();
    QCOMPARE(batch.RunState(), int(ConversionBatch::Idle));
    m_front.onProcessEvents = nullptr;
    QCOMPARE(batch.Run(Encoder, Args), ConversionBatch::Outcome::Completed);
}

void TestConversionBatch::stopWhileTheEncoderIsSilent()
{
    // A real encoder process that prints a line and then says nothing for a
    // long while, as ffmpeg does while it starts or flushes its last frames.
    const QString encoder =
        EncoderScripts::Write(m_dir.path(), QStringLiteral("silent"), "echo banner; exec sleep 10");
    QVERIFY(!encoder.isEmpty());
    m_front.tasks = {task(QStringLiteral("a"), 10)};
    ConversionBatch batch(m_front);
    batch.SetProcessFactory(&EncoderProcess::Create);
    batch.SetCommandBuilder(&EncoderCommand::Conversion);
    // Events keep being handled while the encoder is silent, so the Stop
    // arrives then; a read that blocked would hand over control only four
    // times in all.
    int handled = 0;
    m_front.onProcessEvents = [&] {
        if (++handled == 10)
            batch.Stop();
    };
    QCOMPARE(batch.Run(encoder, Args), ConversionBatch::Outcome::Cancelled);
    QCOMPARE(m_front.statuses.value(0), TaskStatus::Stop);
}

void TestConversionBatch::encoderThatLingersAfterItsOutput_data()
{
    QTest::addColumn<int>("stopAfterMs"); // -1: no Stop
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("detail");
    QTest::newRow("Stop at 2 s") << 2000 << int(ConversionBatch::Outcome::Cancelled)
                                 << TaskStatus::Stop << QString();
    QTest::newRow("stopped after 10 s")
        << -1 << int(ConversionBatch::Outcome::Completed) << TaskStatus::Failed
        << "The encoder was still running 10 seconds after its output ended and was stopped.";
}

void TestConversionBatch::encoderThatLingersAfterItsOutput()
{
    QFETCH(int, stopAfterMs);
    QFETCH(int, outcome);
    QFETCH(QString, status);
    QFETCH(QString, detail);
    // A real encoder process that closes its output and then stays for a
    // minute: the batch has read the end of the output and waits for the exit.
    const QString encoder = EncoderScripts::Write(m_dir.path(), QStringLiteral("lingering"),
                                                  "echo banner; exec >&- 2>&-; exec sleep 60");
    QVERIFY(!encoder.isEmpty());
    m_front.tasks = {task(QStringLiteral("a"), 10)};
    ConversionBatch batch(m_front);
    batch.SetProcessFactory(&EncoderProcess::Create);
    batch.SetCommandBuilder(&EncoderCommand::Conversion);
    QElapsedTimer running;
    m_front.onProcessEvents = [&] {
        if (stopAfterMs >= 0 && running.hasExpired(stopAfterMs))
            batch.Stop();
    };
    running.start();

    QCOMPARE(int(batch.Run(encoder, Args)), outcome);

    // Neither case waited for the encoder to end by itself.
    QVERIFY2(running.elapsed() < 40000, qPrintable(QString::number(running.elapsed())));
    QCOMPARE(m_front.statuses.value(0), status);
    QVERIFY2(m_front.details.value(0).startsWith(detail), qPrintable(m_front.details.value(0)));
    QCOMPARE(batch.RunState(), int(ConversionBatch::Idle));
}

void TestConversionBatch::refusedTaskPositionEndsTheUpdate()
{
    // The first source's length is unknown (-1): its position is negative,
    // the bar refuses it, and the total is left alone with it.
    m_front.tasks = {task(QStringLiteral("a"), -1), task(QStringLiteral("b"), 10)};
    m_encoder.scripts = {script({"banner", "input", "time=3.00 "})};
    m_encoder.defaultScript = script({"banner", "input", "time=5.00 "});
    ConversionBatch batch(m_front);
    prepare(batch);
    batch.Run(Encoder, Args);
    // The second task: 5 of its 10 s, (-1 + 5) of the 9 s in all.
    QCOMPARE(m_front.Events(QStringLiteral("progress")),
             QStringList({"progress 0 0", "progress 0 0", "progress 50 44"}));
}

void TestConversionBatch::stopBetweenTasksStartsNoFurtherTask()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    ConversionBatch batch(m_front);
    prepare(batch);
    m_front.onProcessEvents = [&] {
        // After the first task, before the second starts.
        if (m_front.statuses.value(0) == TaskStatus::Complete)
            batch.Stop();
    };
    QCOMPARE(batch.Run(Encoder, Args), ConversionBatch::Outcome::Cancelled);
    QCOMPARE(m_encoder.runs.size(), 1);
    QVERIFY(!m_front.statuses.contains(1));
    QCOMPARE(m_front.Events(QStringLiteral("message")),
             QStringList({"message [Cancel] The Coversion is canceled."}));
}

void TestConversionBatch::failingEncoder_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<bool>("writeOutput");
    QTest::addColumn<QString>("reason");
    QTest::newRow("exit code") << 1 << false << true << "The encoder ended with exit code 1.";
    QTest::newRow("killed from outside")
        << -1 << true << true << "The encoder was killed or ended abnormally.";
    QTest::newRow("no output file") << 0 << false << false << "The encoder wrote no output file";
}

void TestConversionBatch::failingEncoder()
{
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    QFETCH(bool, writeOutput);
    QFETCH(QString, reason);
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    FakeEncoderScript failing =
        script({"banner\n", "Stream #0:0: Video: h264\r\n",
                "[mp4 @ 0x1] Could not find tag for codec\r\nConversion failed!\r\n"},
               exitCode);
    failing.exitStatus.crashed = crashed;
    failing.writeOutput = writeOutput;
    m_encoder.scripts = {failing};
    ConversionBatch batch(m_front);
    prepare(batch);
    QCOMPARE(batch.Run(Encoder, Args), ConversionBatch::Outcome::Completed);

    QCOMPARE(m_front.statuses.value(0), TaskStatus::Failed);
    const QString detail = m_front.details.value(0);
    QVERIFY2(detail.startsWith(reason), qPrintable(detail));
    QVERIFY2(detail.endsWith(QStringLiteral("\nbanner\nStream #0:0: Video: h264\n"
                                            "[mp4 @ 0x1] Could not find tag for codec\n"
                                            "Conversion failed!")),
             qPrintable(detail));
    // The batch goes on, and the end does not claim success.
    QCOMPARE(m_front.statuses.value(1), TaskStatus::Complete);
    QCOMPARE(batch.FailedCount(), 1);
    const QStringList messages = m_front.Events(QStringLiteral("message"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("message [Complete] ")) &&
                 messages[0].contains(QStringLiteral("1 of 2 tasks failed")),
             qPrintable(messages[0]));
}

void TestConversionBatch::startFailures_data()
{
    QTest::addColumn<int>("result"); // -1: no process layer at all
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::newRow("pipe") << int(EncoderProcess::StartResult::PipeFailed) << "Error On CreatePipe()"
                          << "Too many open files";
    QTest::newRow("missing encoder")
        << int(EncoderProcess::StartResult::ProcessFailed) << "Error on CreateProcess()"
        << "No such file: /program/wmaspi.dll";
    QTest::newRow("no process layer") << -1 << "Error on CreateProcess()"
                                      << "No encoder process layer is available.";
}

void TestConversionBatch::startFailures()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10),
                     task(QStringLiteral("c"), 10)};
    FakeEncoderScript failing;
    failing.startResult = EncoderProcess::StartResult(std::max(result, 0));
    failing.errorString = detail;
    m_encoder.scripts = {script({"time=1 "}), failing};
    ConversionBatch batch(m_front);
    prepare(batch);
    if (result < 0)
        batch.SetProcessFactory(nullptr);
    QCOMPARE(batch.Run(Encoder, Args), ConversionBatch::Outcome::Failed);

    const int failedRow = result < 0 ? 0 : 1;
    QCOMPARE(m_front.statuses.value(failedRow), TaskStatus::Failed);
    QCOMPARE(m_front.details.value(failedRow), detail);
    QVERIFY(!m_front.statuses.contains(2));
    // The framework's simple box: captioned with the program's title.
    QCOMPARE(m_front.Events(QStringLiteral("message")),
             QStringList({QStringLiteral("message [] ") + message}));
    QCOMPARE(m_front.events.mid(m_front.events.size() - 2),
             QStringList({"clock off", "idle display"}));
    QCOMPARE(batch.RunState(), int(ConversionBatch::Idle));
}

void TestConversionBatch::startWhileRunningDoesNothing()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    ConversionBatch batch(m_front);
    prepare(batch);
    QList<ConversionBatch::Outcome> nested;
    m_front.onProcessEvents = [&] {
        nested << batch.Run(Encoder, Args);
    };
    QCOMPARE(batch.Run(Encoder, Args), ConversionBatch::Outcome::Completed);
    QVERIFY(!nested.isEmpty());
    QVERIFY(std::all_of(nested.begin(), nested.end(),
                        [](auto o) { return o == ConversionBatch::Outcome::NotStarted; }));
    QCOMPARE(m_encoder.runs.size(), 2);
    QCOMPARE(m_front.Events(QStringLiteral("run display")).size(), 1);
}

void TestConversionBatch::completion_data()
{
    QTest::addColumn<bool>("turnOff");
    QTest::addColumn<bool>("exit");
    QTest::addColumn<bool>("openDir");
    QTest::addColumn<QStringList>("actions");
    const QString done =
        QStringLiteral("message [Complete] The coversion is completed successfully.");
    QTest::newRow("message only") << false << false << false << QStringList({done, "idle display"});
    QTest::newRow("message, then the folder")
        << false << false << true << QStringList({done, "open dir", "idle display"});
    QTest::newRow("exit wins over the folder") << false << true << true << QStringList({"close"});
    QTest::newRow("turn off wins over exit")
        << true << true << true << QStringList({"power off", "close"});
    QTest::newRow("turn off alone")
        << true << false << false << QStringList({"power off", "close"});
}

void TestConversionBatch::completion()
{
    QFETCH(bool, turnOff);
    QFETCH(bool, exit);
    QFETCH(bool, openDir);
    QFETCH(QStringList, actions);
    m_front.tasks = {task(QStringLiteral("a"), 10)};
    m_front.completion = {turnOff, exit, openDir};
    ConversionBatch batch(m_front);
    prepare(batch);
    QCOMPARE(batch.Run(Encoder, Args), ConversionBatch::Outcome::Completed);
    const qsizetype clockOff = m_front.events.lastIndexOf(QStringLiteral("clock off"));
    QCOMPARE(m_front.events.mid(clockOff + 1), actions);
    QCOMPARE(batch.RunState(), int(ConversionBatch::Idle));
}

void TestConversionBatch::sleepLockHeldWhileRunning_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("completed") << "completed";
    QTest::newRow("stopped") << "stopped";
    QTest::newRow("encoder cannot start") << "start failure";
}

void TestConversionBatch::sleepLockHeldWhileRunning()
{
    QFETCH(QString, ending);
    struct CountedLock : SleepLock
    {
        explicit CountedLock(int &held) : m_held(held) { ++m_held; }
        ~CountedLock() override { --m_held; }
        int &m_held;
    };
    int held = 0;
    QStringList requests;
    SleepInhibitor::SetHandler([&](const QString &what, const QString &who, const QString &why) {
        requests << what + u'|' + who + u'|' + why;
        return std::make_unique<CountedLock>(held);
    });
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    if (ending == QLatin1String("start failure")) {
        FakeEncoderScript failing;
        failing.startResult = EncoderProcess::StartResult::ProcessFailed;
        m_encoder.scripts = {failing};
    }
    ConversionBatch batch(m_front);
    prepare(batch);
    QList<int> heldWhileRunning;
    m_front.onProcessEvents = [&] {
        heldWhileRunning << held;
        if (ending == QLatin1String("stopped"))
            batch.Stop();
    };
    batch.Run(Encoder, Args);
    SleepInhibitor::SetHandler(nullptr);

    QCOMPARE(requests, QStringList({"sleep:idle|Korvel WMV Video Converter|Converting videos"}));
    QVERIFY(!heldWhileRunning.isEmpty());
    QVERIFY(std::all_of(heldWhileRunning.begin(), heldWhileRunning.end(),
                        [](int count) { return count == 1; }));
    QCOMPARE(held, 0);
}

QTEST_GUILESS_MAIN(TestConversionBatch)
#include "test_conversion_batch.moc"
