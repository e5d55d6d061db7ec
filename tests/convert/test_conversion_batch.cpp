/*
 * Tests a conversion batch that runs one encoder process per task. Most tests use a fake encoder
 * that replays scripted output chunks, and a few use real shell scripts. BatchRecorder stands in
 * for the window: it hands the batch its tasks and options through BatchTasks, and it records
 * every signal as an ordered event string plus per-row status, detail and output maps. Each test
 * fills m_front.tasks, builds a ConversionBatch over m_front, and calls prepare or prepareReal to
 * install a process factory and command builder and to attach the recorder. It then runs the event
 * loop until batchEnded and compares the recorded events, the fake encoder's runs and the BatchEnd
 * summary; shown() turns a summary into the completion actions. init resets the output folder,
 * recorder and encoder before each test, and cleanup waits until every encoder process has been
 * deleted.
 */
#include "EncoderScripts.h"
#include "FakeEncoderProcess.h"
#include "TestFiles.h"
#include "convert/BatchCompletion.h"
#include "convert/BatchTasks.h"
#include "convert/ConversionBatch.h"
#include "convert/SleepInhibitor.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The task list and options a batch reads, and a record of what the batch
// told, in order, as the window shows it.
class BatchRecorder : public BatchTasks
{
public:
    // Row numbers are positions in this list; ReadTask reads with at(), so a row past the end is
    // never valid.
    QList<ConversionTask> tasks;
    // Rows whose task is not ready yet.
    QSet<int> waiting;
    // Rows ready whose times are not known yet.
    QSet<int> unmeasured;
    // Set by init to m_out, which ends in a slash, so output names are the folder followed
    // directly by the file name.
    QString outputDir;
    // Read through Overwrite(); true gives encoders the replace flag, false makes the batch only
    // pick free names.
    bool overwrite = true;

    // Set to Converting at taskStarted and to the final status at taskEnded; a row with no entry
    // never started, which several tests check with contains().
    QMap<int, QString> statuses;
    // Why a task failed, with the encoder's last lines, or why a complete
    // task's output took another name: the status cell's tool tip.
    QMap<int, QString> details;
    // Holds the planned path from taskStarted, then is replaced by the path taskEnded reports, so
    // a name the encoder chose itself shows up here.
    QMap<int, QString> outputs;
    // Strings such as "batch started", "status 1 Converting", "file a.mov", "progress 50 12",
    // "status 0 Complete earlier" and "batch ended", in the order the signals came; tests filter
    // them by prefix with Events().
    QStringList events;
    // "row: current total" for each progress report.
    QStringList progress;
    // One entry per batchEnded, so a size of 1 shows the batch ended exactly once.
    QList<ConversionBatch::BatchEnd> ends;
    // Called after each event is recorded.
    std::function<void(const QString &event)> onEvent;

    // Each connection uses the batch as its context, so the lambdas go with the batch; calling
    // Attach twice on one batch would record each signal twice.
    void Attach(ConversionBatch &batch)
    {
        QObject::connect(&batch, &ConversionBatch::batchStarted, &batch,
                         [this] { Record(QStringLiteral("batch started")); });
        QObject::connect(&batch, &ConversionBatch::taskStarted, &batch,
                         [this](int row, const QString &inputFile, const QString &outputPath) {
                             // The path the batch plans for the row before the encoder runs.
                             outputs[row] = outputPath;
                             statuses[row] = StatusText(TaskStatus::Converting);
                             // A rerun of the same batch must not keep the tool tip of the row's
                             // earlier run.
                             details.remove(row);
                             // Status is recorded before the file name, so a hook reacting to
                             // "status" runs before the "file" event exists.
                             Record(QStringLiteral("status %1 Converting").arg(row));
                             Record(QStringLiteral("file ") + QFileInfo(inputFile).fileName());
                         });
        QObject::connect(&batch, &ConversionBatch::progressChanged, &batch,
                         [this](int row, int current, int total) {
                             // Unlike the event string, this keeps the row, which concurrent tests
                             // need to tell bars apart.
                             progress
                                 << QStringLiteral("%1: %2 %3").arg(row).arg(current).arg(total);
                             Record(QStringLiteral("progress %1 %2").arg(current).arg(total));
                         });
        QObject::connect(&batch, &ConversionBatch::taskEnded, &batch,
                         [this](const ConversionBatch::TaskEnd &end) {
                             outputs[end.row] = end.outputPath;
                             statuses[end.row] = StatusText(end.status);
                             // The tool tip is the reason, if any, then the encoder's lines, one
                             // per line; with no reason it is the lines alone, and with neither it
                             // is empty.
                             QStringList detail;
                             if (!end.reason.isEmpty())
                                 detail << end.reason;
                             detail << end.lines;
                             details[end.row] = detail.join(u'\n');
                             // " earlier" marks a task the batch passed over because an
                             // interrupted run had converted it.
                             Record(QStringLiteral("status %1 %2%3")
                                        .arg(end.row)
                                        .arg(StatusText(end.status),
                                             end.earlier ? QStringLiteral(" earlier") : QString()));
                         });
        QObject::connect(&batch, &ConversionBatch::batchEnded, &batch,
                         [this](const ConversionBatch::BatchEnd &end) {
                             ends << end;
                             Record(QStringLiteral("batch ended"));
                         });
    }

    // Keeps the order of events; a prefix such as "status " with its space matches only status
    // events.
    QStringList Events(const QString &prefix) const
    {
        QStringList matching;
        for (const QString &event : events) {
            if (event.startsWith(prefix))
                matching << event;
        }
        return matching;
    }

    // The most tasks that were converting at one time.
    int PeakRunning() const
    {
        // Counts +1 for each " Converting" status and -1 for any other status. For example,
        // "status 0 Converting", "status 1 Converting", "status 0 Complete" gives 1, 2, 1, so the
        // peak is 2.
        int running = 0;
        int peak = 0;
        for (const QString &event : events) {
            if (!event.startsWith(QStringLiteral("status ")))
                continue;
            running += event.endsWith(QStringLiteral(" Converting")) ? 1 : -1;
            peak = std::max(peak, running);
        }
        return peak;
    }

    int TaskCount() override { return int(tasks.size()); }
    ConversionTask ReadTask(int row) override { return tasks.at(row); }
    // Rows listed in waiting are not ready; a test clears the set and calls TasksReady to release
    // them.
    bool TaskReady(int row) override { return !waiting.contains(row); }
    // A row counts as measured only when it is also ready, so a waiting row is never measured.
    bool TaskMeasured(int row) override { return TaskReady(row) && !unmeasured.contains(row); }
    QString OutputDirectory() override { return outputDir; }
    // Fixed extension: every expected output name in these tests is the new name plus ".mp4".
    QString OutputExt() override { return QStringLiteral(".mp4"); }
    bool Overwrite() override { return overwrite; }

private:
    // The event is stored before the hook runs, so a hook that stops the batch sees its own event
    // already in the list.
    void Record(const QString &event)
    {
        events << event;
        if (onEvent)
            onEvent(event);
    }
};

// What the window does for these completion actions, in the order it does it.
QStringList shown(const CompletionActions &actions)
{
    // Checks actions in a fixed order: power off, close, message, open folder. A row that asks for
    // power off therefore lists "close" right after it.
    QStringList done;
    if (actions.powerOff)
        done << QStringLiteral("power off");
    if (actions.closeProgram)
        done << QStringLiteral("close");
    if (!actions.message.isEmpty())
        done << QStringLiteral("message [%1] %2").arg(actions.caption, actions.message);
    if (actions.openOutputDirectory)
        done << QStringLiteral("open dir");
    return done;
}

// Options default to none asked for, so only the outcome's message can appear.
QStringList shown(const ConversionBatch::BatchEnd &end, const CompletionOptions &options = {})
{
    return shown(CompletionActions::For(end, options));
}

// Handed to Start as the encoder program; the fake records it per run without starting it, and the
// command checks compare against it.
const QString Encoder = QStringLiteral("/program/wmaspi.dll");
// Starts with a space because the command text is joined by plain concatenation after the input
// argument.
const QString Args = QStringLiteral(" -vcodec mpeg4 -b 800k");

// The fake emits the chunks in order and then ends with the given exit code; failingEncoder sets
// the crash flag on the result afterwards.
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
    // One temporary folder for the whole run; init recreates its out/ folder, and the real-process
    // tests write their scripts and FIFO beside it.
    QTemporaryDir m_dir;
    QString m_out;
    BatchRecorder m_front;
    // Run i uses scripts[i] when the list has that many entries and defaultScript otherwise. A
    // test that gives one script for two tasks therefore runs its second task on the default.
    FakeEncoder m_encoder;

    // A task of a source of lengthSec seconds, converted from startSec for
    // clipSec seconds.
    ConversionTask task(const QString &name, double lengthSec, double startSec = 0,
                        double clipSec = -2, const QString &startTime = QString())
    {
        // A clip of -2 means the whole source, because -1 already stands for an unknown length:
        // task("a", 60) converts 60 s from 0.
        ConversionTask result;
        result.inputFile = QStringLiteral("/src/") + name + QStringLiteral(".mov");
        result.newName = name;
        // An empty start time falls back to the zero time; trimArguments passes "" for rows that
        // do not start later.
        result.startTime = startTime.isEmpty() ? QStringLiteral("00:00:00.0") : startTime;
        result.lengthSec = lengthSec;
        result.sourceStartSec = 0;
        result.startSec = startSec;
        result.clipLengthSec = clipSec == -2 ? lengthSec : clipSec;
        return result;
    }

    // Fake processes and the real command builder; the recorder is attached once per batch.
    void prepare(ConversionBatch &batch)
    {
        batch.SetProcessFactory(m_encoder.Factory());
        batch.SetCommandBuilder(&EncoderCommand::Conversion);
        m_front.Attach(batch);
    }

    // The real process layer; watch sees each process before it starts.
    void prepareReal(ConversionBatch &batch, std::function<void(EncoderProcess &)> watch = {})
    {
        // The factory is called for each task, and watch runs before the process starts, so its
        // connections exist before any output arrives.
        batch.SetProcessFactory([watch] {
            std::unique_ptr<EncoderProcess> process = EncoderProcess::Create();
            if (watch)
                watch(*process);
            return process;
        });
        batch.SetCommandBuilder(&EncoderCommand::Conversion);
        m_front.Attach(batch);
    }

    // Starts the batch and runs the event loop until it has ended; false
    // when it did not start or did not end within timeoutMs.
    static bool run(ConversionBatch &batch, const QString &encoder = Encoder, int timeoutMs = 30000,
                    const QHash<QString, QString> &converted = {})
    {
        // The spy exists before Start, so a batchEnded emitted from inside Start, such as on a
        // start failure, is already counted and no wait is needed.
        QSignalSpy ended(&batch, &ConversionBatch::batchEnded);
        if (!batch.Start(encoder, Args, converted))
            return false;
        return !ended.isEmpty() || ended.wait(timeoutMs);
    }

    ConversionBatch::BatchEnd lastEnd() const
    {
        // A default-constructed summary when nothing ended, so a failed run() does not index an
        // empty list.
        return m_front.ends.isEmpty() ? ConversionBatch::BatchEnd{} : m_front.ends.last();
    }

private Q_SLOTS:
    void init()
    {
        m_out = m_dir.path() + QStringLiteral("/out/");
        // Outputs of the previous test would otherwise make names look taken.
        QDir(m_out).removeRecursively();
        QVERIFY(QDir().mkpath(m_out));
        // A fresh recorder also drops the previous test's onEvent hook and restores overwrite to
        // true.
        m_front = BatchRecorder();
        m_front.outputDir = m_out;
        m_encoder = FakeEncoder();
        // Two chunks without a time, then one with a time, so every default run reports progress
        // once.
        m_encoder.defaultScript = script({"banner", "input", "time=1.00 "});
    }
    // The processes of a batch go once the event loop has run their
    // deferred deletes.
    void cleanup() { QTRY_COMPARE(m_encoder.liveProcesses, 0); }

    void trimArguments_data();
    void trimArguments();
    void trimBelongsToItsTask();
    void outputsReplaceNothingTheUserKeeps();
    void progressFromTheThirdChunk();
    void encoderThatNeverPrintsTime();
    void stopDuringTheSecondOfThree_data();
    void stopDuringTheSecondOfThree();
    void stopBetweenTasksStartsNoFurtherTask();
    void stopWhileTheEncoderIsSilent();
    void stopAsTheEncoderEnds();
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
    void tasksRunAtOnceUpToTheLimit_data();
    void tasksRunAtOnceUpToTheLimit();
    void namesStayUniqueAcrossConcurrentTasks_data();
    void namesStayUniqueAcrossConcurrentTasks();
    void totalPercentOverConcurrentTasks();
    void taskNotReadyWaitsInListOrder();
    void lengthLearntAfterTheTaskEnded();
    void convertedTasksArePassedOver_data();
    void convertedTasksArePassedOver();
};

void TestConversionBatch::trimArguments_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("clip");
    QTest::addColumn<QString>("startTime");
    QTest::addColumn<QString>("trim");
    // Whole source from its start: no trim arguments at all.
    QTest::newRow("source as it is") << 60.0 << 0.0 << 60.0 << ""
                                     << "";
    // Start 10 s and 50 s long become " -ss 00:00:10 -t 50".
    QTest::newRow("from 10 s to the end") << 60.0 << 10.0 << 50.0 << "00:00:10"
                                          << " -ss 00:00:10 -t 50";
    // Halves round to the even second: 12.5 gives 12, while 13.5 gives 14.
    QTest::newRow("12.5 s rounds down") << 60.0 << 0.0 << 12.5 << ""
                                        << " -t 12";
    QTest::newRow("13.5 s rounds up") << 60.0 << 0.0 << 13.5 << ""
                                      << " -t 14";
    // An unknown length (-1) adds no trim.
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
    // startTime is only the text the task carries; startSec is its number.
    m_front.tasks = {task(QStringLiteral("a"), length, start, clip, startTime)};
    ConversionBatch batch(m_front);
    prepare(batch);
    QVERIFY(run(batch));
    QCOMPARE(lastEnd().outcome, ConversionBatch::Outcome::Completed);
    QCOMPARE(m_encoder.runs.size(), 1);
    QCOMPARE(m_encoder.runs[0].program, Encoder);
    // For "from 10 s to the end" this is ` -y -i "/src/a.mov" -vcodec mpeg4 -b 800k -ss 00:00:10
    // -t 50 "<out>a.mp4"`; -y comes from the default overwrite.
    QCOMPARE(m_encoder.runs[0].command.text,
             QStringLiteral(" -y -i \"/src/a.mov\"") + Args + trim + " \"" + m_out + "a.mp4\"");
}

// The first task's trim must not carry over into the second task's options.
void TestConversionBatch::trimBelongsToItsTask()
{
    m_front.tasks = {task(QStringLiteral("a"), 60, 10, 50, QStringLiteral("00:00:10")),
                     task(QStringLiteral("b"), 60)};
    ConversionBatch batch(m_front);
    prepare(batch);
    QVERIFY(run(batch));
    QCOMPARE(m_encoder.runs.size(), 2);
    const QStringList args{"-vcodec", "mpeg4", "-b", "800k"};
    // The options are the split command: the shared arguments, then this task's trim.
    QCOMPARE(m_encoder.runs[0].options, (args + QStringList{"-ss", "00:00:10", "-t", "50"}));
    QCOMPARE(m_encoder.runs[1].options, args);
}

// Overwriting replaces files from before the batch, never a file the batch
// itself wrote; renaming never replaces at all, and the name the encoder
// took is the one reported.
void TestConversionBatch::outputsReplaceNothingTheUserKeeps()
{
    ConversionTask second = task(QStringLiteral("b"), 10);
    // The second task asks for the first task's name, "a".
    second.newName = QStringLiteral("a");
    m_front.tasks = {task(QStringLiteral("a"), 10), second, task(QStringLiteral("c"), 10)};
    // An empty file from before the batch, which overwriting may replace.
    QVERIFY(QFile(m_out + QStringLiteral("a.mp4")).open(QIODevice::WriteOnly));
    m_encoder.scripts = {script({"banner", "input", "time=10.00 "}),
                         script({"banner", "input", "time=10.00 "}),
                         script({"banner", "input", "time=10.00 ",
                                 "\nwmaspi: saved as \"" + m_out.toUtf8() + "c_2.mp4\"\n"})};
    // The third encoder finds its name taken at its end and writes the
    // numbered one, which it then names.
    m_encoder.onRead = [&](int run, int reads) {
        QFile numbered(m_out + QStringLiteral("c_2.mp4"));
        if (run == 2 && reads == 4 && numbered.open(QIODevice::WriteOnly))
            numbered.write("converted");
    };
    m_front.overwrite = true;
    ConversionBatch batch(m_front);
    prepare(batch);
    QVERIFY(run(batch));
    QCOMPARE(m_encoder.runs.size(), 3);
    // The first run may replace the a.mp4 that existed before the batch.
    QVERIFY(m_encoder.runs[0].replace);
    QCOMPARE(m_encoder.runs[0].output, m_out + QStringLiteral("a.mp4"));
    // The second task's plain name holds the first task's output.
    QCOMPARE(m_encoder.runs[1].output, m_out + QStringLiteral("a_2.mp4"));
    QCOMPARE(m_front.outputs.value(1), m_out + QStringLiteral("a_2.mp4"));
    QCOMPARE(m_front.statuses.value(1), StatusText(TaskStatus::Complete));
    QCOMPARE(m_front.details.value(1),
             QStringLiteral("\"a.mp4\" holds the output of an earlier task of this batch, which "
                            "overwriting does not replace; this output is \"a_2.mp4\"."));
    // A task saved under its planned name gets no tool tip.
    QCOMPARE(m_front.details.value(0), QString());
    // The encoder saved elsewhere than planned: the batch reports its name.
    QCOMPARE(m_front.outputs.value(2), m_out + QStringLiteral("c_2.mp4"));
    QCOMPARE(m_front.details.value(2),
             QStringLiteral("\"c.mp4\" was taken while the task converted; the output was saved "
                            "as \"c_2.mp4\"."));

    // Renaming: no task may replace anything, so none is given -y.
    m_encoder.runs.clear();
    // The same batch runs again, now with a.mp4, a_2.mp4 and the others present from the first
    // pass.
    m_front.overwrite = false;
    QVERIFY(run(batch));
    QCOMPARE(m_encoder.runs.size(), 3);
    // Every run's command text is shown when one of them carries the replace flag.
    for (const FakeEncoder::Run &run : std::as_const(m_encoder.runs))
        QVERIFY2(!run.replace, qPrintable(run.command.text));
}

void TestConversionBatch::progressFromTheThirdChunk()
{
    // 10 s and 30 s make 40 s in all.
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 30)};
    // A time in the banner is no progress; a chunk without a time repeats
    // the last figures; 12.5 % and 62.5 % round to the even neighbour.
    m_encoder.defaultScript =
        script({"banner time=9.00 ", "input", "time=5.00 ", "noise", "time=10.00 "});
    // The first run uses the default script named here; the second reports 15 of 30 s, then 30 of
    // 30 s.
    m_encoder.scripts = {m_encoder.defaultScript,
                         script({"banner", "input", "time=15.00 ", "time=30.00 "})};
    ConversionBatch batch(m_front);
    prepare(batch);
    QVERIFY(run(batch));
    // Task a: 5 s gives 50 and 5/40 = 12.5 → 12; "noise" repeats 50 12; 10 s gives 100 and 25.
    // Task b: 15 s gives 50 and 25/40 = 62.5 → 62; 30 s gives 100 and 100.
    QCOMPARE(m_front.Events(QStringLiteral("progress")),
             QStringList({"progress 50 12", "progress 50 12", "progress 100 25",
                          "progress 0 25", // the next task's bar starts at 0
                          "progress 50 62", "progress 100 100"}));
    QCOMPARE(m_front.statuses.value(0), StatusText(TaskStatus::Complete));
    QCOMPARE(m_front.statuses.value(1), StatusText(TaskStatus::Complete));
    // One file event per task, in row order.
    QCOMPARE(m_front.Events(QStringLiteral("file")), QStringList({"file a.mov", "file b.mov"}));
}

void TestConversionBatch::encoderThatNeverPrintsTime()
{
    // 20 s in all: the first task's 10 s make 50 % of the batch.
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    m_encoder.scripts = {script({"banner", "input", "time=10.00 "}),
                         script({"banner", "input", "frame=1", "frame=2"})};
    ConversionBatch batch(m_front);
    prepare(batch);
    QVERIFY(run(batch));
    // The second run never prints a time: after its starting 0, each of its timeless chunks
    // repeats 0 50.
    QCOMPARE(m_front.Events(QStringLiteral("progress")),
             QStringList({"progress 100 50", "progress 0 50", "progress 0 50", "progress 0 50"}));
    // Missing times do not fail a task that exited normally.
    QCOMPARE(m_front.statuses.value(1), StatusText(TaskStatus::Complete));
}

void TestConversionBatch::stopDuringTheSecondOfThree_data()
{
    // True calls StopQuietly instead of Stop.
    QTest::addColumn<bool>("quietly"); // the program is closing
    QTest::addColumn<QStringList>("shownAtTheEnd");

    // Stop: only the cancel message shows.
    QTest::newRow("Stop") << false << QStringList({"message [Cancel] The Coversion is canceled."});
    // Closing: nothing shows at all.
    QTest::newRow("closing the program") << true << QStringList();
}

void TestConversionBatch::stopDuringTheSecondOfThree()
{
    QFETCH(bool, quietly);
    QFETCH(QStringList, shownAtTheEnd);
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10),
                     task(QStringLiteral("c"), 10)};
    // Two timed chunks, so the third read of a run is its first progress report.
    m_encoder.defaultScript = script({"banner", "input", "time=5.00 ", "time=10.00 "});
    ConversionBatch batch(m_front);
    prepare(batch);
    // Once the second task's first progress report has been shown.
    m_front.onEvent = [&](const QString &) {
        // Acts only while the batch still runs, so events recorded during the stop do not call
        // Stop again.
        if (m_encoder.runs.size() == 2 && m_encoder.runs[1].reads == 3 && batch.IsRunning()) {
            if (quietly)
                batch.StopQuietly();
            else
                batch.Stop();
        }
    };
    QVERIFY(run(batch));

    // The third task never gets a run.
    QCOMPARE(m_encoder.runs.size(), 2);
    QVERIFY(m_encoder.runs[1].killedWhileRunning);
    QCOMPARE(m_front.statuses.value(0), StatusText(TaskStatus::Complete));
    QCOMPARE(m_front.statuses.value(1), StatusText(TaskStatus::Stop));
    QVERIFY(!m_front.statuses.contains(2));
    // The stopped status is told before the batch ends, and nothing comes after it.
    QCOMPARE(m_front.events.mid(m_front.events.size() - 2),
             QStringList({"status 1 Stop", "batch ended"}));
    const ConversionBatch::BatchEnd end = lastEnd();
    QCOMPARE(end.outcome, ConversionBatch::Outcome::Cancelled);
    QCOMPARE(end.quiet, quietly);
    QCOMPARE(end.taskCount, 3);
    QCOMPARE(end.converted, 1);
    QCOMPARE(end.stopped, 1);
    QCOMPARE(end.failed, 0);
    // The third task counts as not run: 3 tasks minus 1 converted and 1 stopped.
    QCOMPARE(end.NotRun(), 1);
    // A cancel takes no completion action, whatever the options say.
    QCOMPARE(shown(end, {true, true, true}), shownAtTheEnd);
    QCOMPARE(batch.RunState(), int(ConversionBatch::Idle));
    // Once idle, Stop does nothing and a new batch can start.
    batch.Stop();
    QCOMPARE(batch.RunState(), int(ConversionBatch::Idle));
    m_front.onEvent = nullptr;
    // The hook is gone, so the second run completes all three tasks on the same batch object.
    QVERIFY(run(batch));
    QCOMPARE(lastEnd().outcome, ConversionBatch::Outcome::Completed);
    QCOMPARE(lastEnd().converted, 3);
}

void TestConversionBatch::stopBetweenTasksStartsNoFurtherTask()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    ConversionBatch batch(m_front);
    prepare(batch);
    // Record runs inside the taskEnded handler, so Stop lands before the batch starts the next
    // task.
    m_front.onEvent = [&](const QString &event) {
        // After the first task, before the second starts.
        if (event == QLatin1String("status 0 Complete"))
            batch.Stop();
    };
    QVERIFY(run(batch));
    QCOMPARE(m_encoder.runs.size(), 1);
    QVERIFY(!m_front.statuses.contains(1));
    QCOMPARE(m_front.ends.size(), 1);
    const ConversionBatch::BatchEnd end = lastEnd();
    QCOMPARE(end.outcome, ConversionBatch::Outcome::Cancelled);
    QCOMPARE(end.converted, 1);
    // Nothing was converting when Stop came, so no task counts as stopped.
    QCOMPARE(end.stopped, 0);
    QCOMPARE(end.NotRun(), 1);
    QCOMPARE(shown(end), QStringList({"message [Cancel] The Coversion is canceled."}));
}

void TestConversionBatch::stopWhileTheEncoderIsSilent()
{
    // A real encoder process that prints a line and then says nothing for a
    // long while, as ffmpeg does while it starts or flushes its last frames.
    const QString encoder =
        EncoderScripts::Write(m_dir.path(), QStringLiteral("silent"), "echo banner; exec sleep 60");
    QVERIFY(!encoder.isEmpty());
    m_front.tasks = {task(QStringLiteral("a"), 10)};
    ConversionBatch batch(m_front);
    // The Stop comes from the event loop once the banner has been read, as
    // a click does while the encoder is silent.
    prepareReal(batch, [&](EncoderProcess &process) {
        // singleShot(0) delivers the Stop on a later pass of the event loop, outside the
        // outputRead handler.
        QObject::connect(&process, &EncoderProcess::outputRead, &batch,
                         [&] { QTimer::singleShot(0, &batch, &ConversionBatch::Stop); });
    });
    // Well before the encoder would end by itself.
    QVERIFY(run(batch, encoder, 30000));
    QCOMPARE(m_front.statuses.value(0), StatusText(TaskStatus::Stop));
    QCOMPARE(lastEnd().outcome, ConversionBatch::Outcome::Cancelled);
}

// The Stop comes as the encoder has just ended, its last output still
// unread: the task is stopped and the batch ends once.
void TestConversionBatch::stopAsTheEncoderEnds()
{
    const QString leave = m_dir.filePath(QStringLiteral("leave"));
    // The folder is shared by all tests and data rows, so an earlier FIFO must go before mkfifo.
    QFile::remove(leave);
    QCOMPARE(mkfifo(QFile::encodeName(leave).constData(), 0600), 0);
    const QString encoder =
        EncoderScripts::Write(m_dir.path(), QStringLiteral("quick"),
                              "echo $$; read _ < '" + leave.toUtf8() + "'; echo last; exit 0");
    QVERIFY(!encoder.isEmpty());
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    ConversionBatch batch(m_front);
    prepareReal(batch, [&](EncoderProcess &process) {
        QObject::connect(
            &process, &EncoderProcess::outputRead, &batch, [&](const QByteArray &chunk) {
                // Only the first chunk triggers this; once Stop has run, the "last" chunk finds
                // the batch no longer running.
                if (batch.RunState() != ConversionBatch::Running)
                    return;
                // Let it end, and leave it for the process layer
                // to reap.
                QFile gate(leave);
                // Opening the FIFO for writing and sending a newline releases the script's read.
                QVERIFY(gate.open(QIODevice::WriteOnly) && gate.write("\n") == 1);
                gate.close();
                siginfo_t info{};
                // WNOWAIT waits until the script has exited without reaping it, so the process has
                // ended but its last output is still unread when Stop comes.
                QCOMPARE(waitid(P_PID, id_t(chunk.trimmed().toInt()), &info, WEXITED | WNOWAIT), 0);
                batch.Stop();
            });
    });
    QVERIFY(run(batch, encoder));
    // An end racing with Stop still gives one batchEnded.
    QCOMPARE(m_front.ends.size(), 1);
    QCOMPARE(lastEnd().outcome, ConversionBatch::Outcome::Cancelled);
    QCOMPARE(m_front.statuses.value(0), StatusText(TaskStatus::Stop));
    QVERIFY(!m_front.statuses.contains(1));
}

void TestConversionBatch::encoderThatLingersAfterItsOutput_data()
{
    QTest::addColumn<bool>("stop"); // once the output has ended
    QTest::addColumn<ConversionBatch::Outcome>("outcome");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("detail");
    QTest::newRow("Stop while it lingers")
        << true << ConversionBatch::Outcome::Cancelled << StatusText(TaskStatus::Stop) << QString();
    QTest::newRow("stopped after 10 s")
        << false << ConversionBatch::Outcome::Completed << StatusText(TaskStatus::Failed)
        << "The encoder was still running 10 seconds after its output ended and was stopped.";
}

void TestConversionBatch::encoderThatLingersAfterItsOutput()
{
    QFETCH(bool, stop);
    QFETCH(ConversionBatch::Outcome, outcome);
    QFETCH(QString, status);
    QFETCH(QString, detail);
    // A real encoder process that closes its output and then stays for a
    // minute: the batch has read the end of the output and waits for the exit.
    const QString encoder = EncoderScripts::Write(m_dir.path(), QStringLiteral("lingering"),
                                                  "echo banner; exec >&- 2>&-; exec sleep 60");
    QVERIFY(!encoder.isEmpty());
    m_front.tasks = {task(QStringLiteral("a"), 10)};
    ConversionBatch batch(m_front);
    prepareReal(batch, [&](EncoderProcess &process) {
        if (stop) {
            QObject::connect(&process, &EncoderProcess::outputEnded, &batch,
                             [&] { QTimer::singleShot(0, &batch, &ConversionBatch::Stop); });
        }
    });

    // Neither case waits for the encoder to end by itself.
    QVERIFY(run(batch, encoder, 40000));

    QCOMPARE(lastEnd().outcome, outcome);
    QCOMPARE(m_front.statuses.value(0), status);
    // Only the start is compared because the encoder's lines follow the reason; an empty expected
    // detail always matches.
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
    QVERIFY(run(batch));
    // The second task: 5 of its 10 s, (-1 + 5) of the 9 s in all.
    QCOMPARE(m_front.Events(QStringLiteral("progress")),
             QStringList({"progress 0 0", "progress 0 0", "progress 50 44"}));
}

void TestConversionBatch::failingEncoder_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<bool>("writeOutput");
    QTest::addColumn<QString>("reason");
    // A normal end with exit code 1.
    QTest::newRow("exit code") << 1 << false << true << "The encoder ended with exit code 1.";
    // A crashed end; the code given is -1.
    QTest::newRow("killed from outside")
        << -1 << true << true << "The encoder was killed or ended abnormally.";
    // Exit 0 but no file on disk; the reason text continues after this prefix.
    QTest::newRow("no output file") << 0 << false << false << "The encoder wrote no output file";
}

void TestConversionBatch::failingEncoder()
{
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    QFETCH(bool, writeOutput);
    QFETCH(QString, reason);
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    // Lines end with \r\n and chunks may hold several lines; the detail must come out split into
    // plain lines with no empty last line.
    FakeEncoderScript failing =
        script({"banner\n", "Stream #0:0: Video: h264\r\n",
                "[mp4 @ 0x1] Could not find tag for codec\r\nConversion failed!\r\n"},
               exitCode);
    failing.exitStatus.crashed = crashed;
    failing.writeOutput = writeOutput;
    // Only the first run fails; the second runs the default script.
    m_encoder.scripts = {failing};
    ConversionBatch batch(m_front);
    prepare(batch);
    QVERIFY(run(batch));
    // A failed task does not stop the batch, so the outcome is still Completed.
    QCOMPARE(lastEnd().outcome, ConversionBatch::Outcome::Completed);

    QCOMPARE(m_front.statuses.value(0), StatusText(TaskStatus::Failed));
    const QString detail = m_front.details.value(0);
    QVERIFY2(detail.startsWith(reason), qPrintable(detail));
    QVERIFY2(detail.endsWith(QStringLiteral("\nbanner\nStream #0:0: Video: h264\n"
                                            "[mp4 @ 0x1] Could not find tag for codec\n"
                                            "Conversion failed!")),
             qPrintable(detail));
    // The batch goes on, and the end does not claim success.
    QCOMPARE(m_front.statuses.value(1), StatusText(TaskStatus::Complete));
    const ConversionBatch::BatchEnd end = lastEnd();
    QCOMPARE(end.failed, 1);
    QCOMPARE(end.converted, 1);
    const QStringList messages = shown(end);
    QCOMPARE(messages.size(), 1);
    // The message names the failures: 1 of 2 here.
    QVERIFY2(messages[0].startsWith(QStringLiteral("message [Complete] ")) &&
                 messages[0].contains(QStringLiteral("1 of 2 tasks failed")),
             qPrintable(messages[0]));
}

void TestConversionBatch::startFailures_data()
{
    // -1 stands for no factory at all; the cast below then never matters.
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
    // The first run succeeds, the second fails to start, so with a factory the failure lands on
    // row 1.
    m_encoder.scripts = {script({"time=1 "}), failing};
    ConversionBatch batch(m_front);
    prepare(batch);
    if (result < 0)
        batch.SetProcessFactory(nullptr);
    QVERIFY(run(batch));

    const int failedRow = result < 0 ? 0 : 1;
    QCOMPARE(m_front.statuses.value(failedRow), StatusText(TaskStatus::Failed));
    // The detail is the process layer's error string alone.
    QCOMPARE(m_front.details.value(failedRow), detail);
    // A start failure ends the batch: the third task never starts.
    QVERIFY(!m_front.statuses.contains(2));
    const ConversionBatch::BatchEnd end = lastEnd();
    QCOMPARE(end.outcome, ConversionBatch::Outcome::StartFailed);
    QCOMPARE(end.startError, message);
    // Row 1 failing leaves 1 converted; row 0 failing leaves none.
    QCOMPARE(end.converted, failedRow);
    QCOMPARE(end.failed, 1);
    // The framework's simple box, captioned with the program's title; no
    // completion action follows.
    QCOMPARE(shown(end, {true, true, true}),
             QStringList({QStringLiteral("message [] ") + message}));
    QCOMPARE(m_front.events.last(), QStringLiteral("batch ended"));
    QCOMPARE(batch.RunState(), int(ConversionBatch::Idle));
}

void TestConversionBatch::startWhileRunningDoesNothing()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    ConversionBatch batch(m_front);
    prepare(batch);
    QList<bool> nested;
    // Tries a nested Start on every event but the last, while the batch is running.
    m_front.onEvent = [&](const QString &event) {
        if (event != QLatin1String("batch ended"))
            nested << batch.Start(Encoder, Args);
    };
    QVERIFY(run(batch));
    QCOMPARE(lastEnd().outcome, ConversionBatch::Outcome::Completed);
    QVERIFY(!nested.isEmpty());
    // Every nested Start returned false.
    QVERIFY(!nested.contains(true));
    // No extra runs and no second batch started or ended.
    QCOMPARE(m_encoder.runs.size(), 2);
    QCOMPARE(m_front.Events(QStringLiteral("batch started")).size(), 1);
    QCOMPARE(m_front.ends.size(), 1);
}

void TestConversionBatch::completion_data()
{
    QTest::addColumn<ConversionBatch::Outcome>("outcome");
    QTest::addColumn<int>("failed"); // of two tasks
    QTest::addColumn<bool>("turnOff");
    QTest::addColumn<bool>("exit");
    QTest::addColumn<bool>("openDir");
    QTest::addColumn<QStringList>("actions");
    using Outcome = ConversionBatch::Outcome;
    const QString done =
        QStringLiteral("message [Complete] The coversion is completed successfully.");
    QTest::newRow("message only") << Outcome::Completed << 0 << false << false << false
                                  << QStringList({done});
    QTest::newRow("message, then the folder")
        << Outcome::Completed << 0 << false << false << true << QStringList({done, "open dir"});
    // Closing shows no message and does not open the folder.
    QTest::newRow("exit wins over the folder")
        << Outcome::Completed << 0 << false << true << true << QStringList({"close"});
    // Power off is followed by close.
    QTest::newRow("turn off wins over exit")
        << Outcome::Completed << 0 << true << true << true << QStringList({"power off", "close"});
    // Power off closes the program even when close was not asked for.
    QTest::newRow("turn off alone")
        << Outcome::Completed << 0 << true << false << false << QStringList({"power off", "close"});
    // With failures the message names them and the folder still opens.
    QTest::newRow("failed tasks: told, then the folder")
        << Outcome::Completed << 1 << false << false << true
        << QStringList({"message [Complete] The conversion is completed, but 1 of 2 tasks "
                        "failed. Point at a \"Failed\" status to see the encoder's last lines.",
                        "open dir"});
    QTest::newRow("failed tasks: turn off all the same")
        << Outcome::Completed << 1 << true << false << false << QStringList({"power off", "close"});
    // A cancel shows its message and nothing else, whatever the options.
    QTest::newRow("cancelled: no action")
        << Outcome::Cancelled << 0 << true << true << true
        << QStringList({"message [Cancel] The Coversion is canceled."});
}

void TestConversionBatch::completion()
{
    QFETCH(ConversionBatch::Outcome, outcome);
    QFETCH(int, failed);
    QFETCH(bool, turnOff);
    QFETCH(bool, exit);
    QFETCH(bool, openDir);
    QFETCH(QStringList, actions);
    ConversionBatch::BatchEnd end;
    end.outcome = outcome;
    end.taskCount = 2;
    end.failed = failed;
    // A completed batch of two with one failure has 1 converted; a cancelled one has 0.
    end.converted = outcome == ConversionBatch::Outcome::Completed ? 2 - failed : 0;
    QCOMPARE(shown(end, {turnOff, exit, openDir}), actions);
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
        // held counts the locks alive: the constructor adds one, the destructor removes it.
        explicit CountedLock(int &held) : m_held(held) { ++m_held; }
        ~CountedLock() override { --m_held; }
        int &m_held;
    };
    int held = 0;
    QStringList requests;
    // Each request is recorded as what|who|why, and each returns a counted lock.
    SleepInhibitor::SetHandler([&](const QString &what, const QString &who, const QString &why) {
        requests << what + u'|' + who + u'|' + why;
        return std::make_unique<CountedLock>(held);
    });
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10)};
    if (ending == QLatin1String("start failure")) {
        FakeEncoderScript failing;
        // The first run cannot start, so the batch ends with a start failure.
        failing.startResult = EncoderProcess::StartResult::ProcessFailed;
        m_encoder.scripts = {failing};
    }
    ConversionBatch batch(m_front);
    prepare(batch);
    QList<int> heldWhileRunning;
    m_front.onEvent = [&](const QString &event) {
        if (event == QLatin1String("batch ended"))
            return;
        // Every event before the end must see exactly one lock held.
        heldWhileRunning << held;
        // Stopping at the first progress report.
        if (ending == QLatin1String("stopped") && event.startsWith(QStringLiteral("progress")))
            batch.Stop();
    };
    const bool ended = run(batch);
    // The handler is reset before QVERIFY, which returns early on failure and would otherwise
    // leave it installed for later tests.
    SleepInhibitor::SetHandler(nullptr);
    QVERIFY(ended);

    // One request for the whole batch, not one per task.
    QCOMPARE(requests, QStringList({"sleep:idle|Korvel WMV Video Converter|Converting videos"}));
    QVERIFY(!heldWhileRunning.isEmpty());
    QVERIFY(std::all_of(heldWhileRunning.begin(), heldWhileRunning.end(),
                        [](int count) { return count == 1; }));
    // Every lock was released after the batch ended.
    QCOMPARE(held, 0);
}

void TestConversionBatch::tasksRunAtOnceUpToTheLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("peak"); // of three tasks
    QTest::newRow("one at a time") << 1 << 1;
    QTest::newRow("two at once") << 2 << 2;
    // Five allowed but three tasks: at most three run.
    QTest::newRow("more allowed than there are") << 5 << 3;
    // A limit below one behaves as one at a time.
    QTest::newRow("no limit below one") << 0 << 1;
}

void TestConversionBatch::tasksRunAtOnceUpToTheLimit()
{
    QFETCH(int, limit);
    QFETCH(int, peak);
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10),
                     task(QStringLiteral("c"), 10)};
    ConversionBatch batch(m_front);
    prepare(batch);
    batch.SetMaxRunningTasks(limit);
    QVERIFY(run(batch));

    QCOMPARE(m_front.PeakRunning(), peak);
    QCOMPARE(m_encoder.runs.size(), 3);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(m_front.statuses.value(row), StatusText(TaskStatus::Complete));
        // Runs start in row order: run i converts row i.
        QCOMPARE(m_encoder.runs[row].input, m_front.tasks[row].inputFile);
    }
    const ConversionBatch::BatchEnd end = lastEnd();
    QCOMPARE(end.outcome, ConversionBatch::Outcome::Completed);
    QCOMPARE(end.converted, 3);
}

void TestConversionBatch::namesStayUniqueAcrossConcurrentTasks_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("overwriting") << true;
    QTest::newRow("renaming") << false;
}

// Tasks that run at once and want the same names: each output name is
// chosen once. Nothing stands on disk while they run, as the encoder
// program writes its output under a temporary name until it ends: only
// the batch's own record keeps the names apart.
void TestConversionBatch::namesStayUniqueAcrossConcurrentTasks()
{
    QFETCH(bool, overwrite);
    ConversionTask second = task(QStringLiteral("b"), 10);
    second.newName = QStringLiteral("a");
    ConversionTask third = task(QStringLiteral("c"), 10);
    // The third task asks for the name the second task will be numbered to.
    third.newName = QStringLiteral("a_2"); // the second task's numbered name
    m_front.tasks = {task(QStringLiteral("a"), 10), second, third};
    m_front.overwrite = overwrite;
    // No run writes a file, so nothing on disk keeps the names apart.
    m_encoder.defaultScript.writeOutput = false;
    ConversionBatch batch(m_front);
    prepare(batch);
    // All three tasks run at once.
    batch.SetMaxRunningTasks(3);
    QVERIFY(run(batch));

    QCOMPARE(m_front.PeakRunning(), 3);
    QStringList outputs;
    for (const FakeEncoder::Run &run : std::as_const(m_encoder.runs))
        outputs << run.output.mid(m_out.size());
    // Row 1 gets "a_2"; row 2 finds a_2.mp4 chosen and is numbered after its row, giving "a_2_3".
    QCOMPARE(outputs, QStringList({"a.mp4", "a_2.mp4", "a_2_3.mp4"}));
}

void TestConversionBatch::totalPercentOverConcurrentTasks()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 30)};
    m_encoder.scripts = {script({"banner", "input", "time=5.00 ", "time=10.00 "}),
                         script({"banner", "input", "time=15.00 ", "time=30.00 "})};
    ConversionBatch batch(m_front);
    prepare(batch);
    // Both tasks run at once, so their reports interleave.
    batch.SetMaxRunningTasks(2);
    QVERIFY(run(batch));
    // Each task's own bar, and the batch's from the times of both: 5 + 0,
    // 5 + 15, 10 + 15 and 10 + 30 of the 40 s in all.
    QCOMPARE(m_front.progress, QStringList({"0: 50 12", "1: 50 50", "0: 100 62", "1: 100 100"}));
}

// A row still being filled waits, and the rows after it wait behind it,
// until the batch is told that more are ready.
void TestConversionBatch::taskNotReadyWaitsInListOrder()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 10),
                     task(QStringLiteral("c"), 10)};
    // Row 1 is not ready; row 2 waits behind it even though the limit allows two at once.
    m_front.waiting = {1};
    ConversionBatch batch(m_front);
    prepare(batch);
    batch.SetMaxRunningTasks(2);
    QSignalSpy taskEnded(&batch, &ConversionBatch::taskEnded);
    QVERIFY(batch.Start(Encoder, Args));
    // Waits for the first task's end.
    QVERIFY(taskEnded.wait());
    // Whatever the event loop had to do for the first task is done.
    QTRY_COMPARE(m_encoder.liveProcesses, 0);
    QCOMPARE(m_encoder.runs.size(), 1);
    QVERIFY(batch.IsRunning());
    // The batch waits for rows rather than ending.
    QVERIFY(m_front.ends.isEmpty());
    QVERIFY(!m_front.statuses.contains(2));

    m_front.waiting.clear();
    // Tells the batch to read readiness again; rows 1 and 2 start in list order.
    batch.TasksReady();
    QSignalSpy ended(&batch, &ConversionBatch::batchEnded);
    QVERIFY(!ended.isEmpty() || ended.wait());
    QCOMPARE(m_encoder.runs.size(), 3);
    QCOMPARE(m_encoder.runs[1].input, QStringLiteral("/src/b.mov"));
    QCOMPARE(m_encoder.runs[2].input, QStringLiteral("/src/c.mov"));
    QCOMPARE(lastEnd().outcome, ConversionBatch::Outcome::Completed);
    QCOMPARE(lastEnd().converted, 3);
}

// A task that needs nothing of its file's times starts before they are
// known; once they are, its length counts in the batch's progress, even
// when it has ended by then.
void TestConversionBatch::lengthLearntAfterTheTaskEnded()
{
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("b"), 30)};
    // Row 0 is ready, but its times are unknown.
    m_front.unmeasured = {0};
    m_encoder.scripts = {script({"banner", "input", "time=10.00 "}),
                         script({"banner", "input", "time=15.00 "})};
    ConversionBatch batch(m_front);
    prepare(batch);
    connect(&batch, &ConversionBatch::taskEnded, this, [&](const ConversionBatch::TaskEnd &end) {
        // Once row 0 has ended, its length becomes known and the batch is told to read again.
        if (end.row == 0) {
            m_front.unmeasured.clear();
            batch.TasksReady();
        }
    });
    QVERIFY(run(batch));
    QCOMPARE(m_encoder.runs.size(), 2);
    // Unknown, the first task's length moves no bar of its own; the
    // second's half is (10 + 15) of the 40 s.
    QVERIFY2(m_front.progress.first().startsWith(QStringLiteral("0: 0 ")),
             qPrintable(m_front.progress.first()));
    // 15 of 30 s is 50; (10 + 15) of 40 s = 62.5 → 62.
    QVERIFY2(m_front.progress.contains(QStringLiteral("1: 50 62")),
             qPrintable(m_front.progress.join(u',')));
    QCOMPARE(lastEnd().converted, 2);
}

void TestConversionBatch::convertedTasksArePassedOver_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("overwrite") << true;
    QTest::newRow("rename") << false;
}

// A resumed batch passes over what the interrupted run converted: no
// encoder runs for it, it counts as converted, and its output is this
// batch's, which a later task of the same name does not replace.
void TestConversionBatch::convertedTasksArePassedOver()
{
    QFETCH(bool, overwrite);
    ConversionTask again = task(QStringLiteral("b"), 10);
    // The third task asks for row 0's name.
    again.newName = QStringLiteral("a");
    m_front.tasks = {task(QStringLiteral("a"), 10), task(QStringLiteral("c"), 30), again};
    m_front.overwrite = overwrite;
    // The output from the interrupted run, already on disk.
    QVERIFY(TestFiles::Write(m_out + QStringLiteral("a.mp4"), "converted before"));
    m_encoder.scripts = {script({"banner", "input", "time=15.00 "})};
    ConversionBatch batch(m_front);
    prepare(batch);
    // Maps an input file to the output it already converted to; row 0 matches and is passed over.
    QVERIFY(run(batch, Encoder, 30000, {{"/src/a.mov", m_out + QStringLiteral("a.mp4")}}));

    // Row 0 is told as complete earlier, without ever converting.
    QCOMPARE(m_front.Events(QStringLiteral("status ")),
             QStringList({"status 0 Complete earlier", "status 1 Converting", "status 1 Complete",
                          "status 2 Converting", "status 2 Complete"}));
    QStringList inputs;
    for (const FakeEncoder::Run &run : std::as_const(m_encoder.runs))
        inputs << run.input;
    // Runs happen only for rows 1 and 2, in row order.
    QCOMPARE(inputs, QStringList({"/src/c.mov", "/src/b.mov"}));
    QCOMPARE(m_front.outputs[0], m_out + QStringLiteral("a.mp4"));
    // Numbered after its row, as every taken name is.
    QCOMPARE(m_front.outputs[2], m_out + QStringLiteral("a_3.mp4"));
    // The passed-over task counts as converted.
    QCOMPARE(lastEnd().converted, 3);
    // The passed task's length counts as done: the second task's half is
    // (10 + 15) of the 50 s.
    QVERIFY2(m_front.progress.contains(QStringLiteral("1: 50 50")),
             qPrintable(m_front.progress.join(u',')));
}

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestConversionBatch)
#include "test_conversion_batch.moc"
