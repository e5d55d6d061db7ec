/*
 * Drives BatchConsole through scripted steps under a fake clock and captures what it writes to its
 * out and err streams in memory. Each row is then compared as exact text in three modes: plain
 * text, a terminal with a rewritten progress line, and JSON lines. writes builds a two-task table,
 * so indexes read as "[k/2]". It keeps the batch-end counters in step with the steps it plays, and
 * it sets the clock through a captured variable before each report. MemoryStream supplies the FILE
 * pointers, and ended builds the end report for a task.
 */
#include "cli/BatchConsole.h"
#include "tasks/TaskTable.h"

#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

// A stream in memory whose text can be read back.
class MemoryStream
{
public:
    // open_memstream allocates and grows m_buffer itself, updating m_buffer and m_size on each
    // flush or close.
    MemoryStream() { m_file = ::open_memstream(&m_buffer, &m_size); }
    ~MemoryStream()
    {
        // The stream is closed before the buffer is freed, because closing may still write to and
        // move the buffer.
        std::fclose(m_file);
        std::free(m_buffer);
    }
    // Copies are deleted because two owners would close the same stream and free the same buffer.
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;

    std::FILE *File() const { return m_file; }
    QString Text()
    {
        // The flush brings m_buffer and m_size up to date, and the pointer is read again after it
        // because the buffer may have moved.
        std::fflush(m_file);
        return QString::fromUtf8(m_buffer, qsizetype(m_size));
    }

private:
    char *m_buffer = nullptr;
    std::size_t m_size = 0;
    std::FILE *m_file = nullptr;
};

// Row 0 becomes input "/v/clip1.avi", matching the names the table was built with. The reason and
// the log lines default to empty.
ConversionBatch::TaskEnd ended(int row, TaskStatus status, const QString &output,
                               const QString &reason = {}, const QStringList &lines = {})
{
    return {row, status, QStringLiteral("/v/clip%1.avi").arg(row + 1), output, reason, lines};
}

} // namespace

// What the console writes for what the batch tells, at the times its clock
// hook gives: the lines of a terminal, a script's JSON lines, and the
// progress events no more often than ten times a second.
class TestBatchConsole : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writes_data();
    void writes();
};

void TestBatchConsole::writes_data()
{
    QTest::addColumn<QString>("mode"); // "text", "terminal" (progress line) or "json"
    // What happens, one step each: "@MS" sets the clock, "start", "task ROW",
    // "progress ROW CURRENT TOTAL", "done ROW" (complete), "failed ROW",
    // "stopped ROW", "skipped", "end", "interrupted".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // The clock stays at 0 until the first progress report, then moves to 0.4 s and 1.2 s, so the
    // summary shows 00:00:01.2.
    const QStringList oneTask{
        "start",  "task 0", "@400", "progress 0 50 25", "@1200", "progress 0 100 50",
        "done 0", "end"};
    // Plain text mode prints no progress, only one line per ended task and the summary. One of the
    // two tasks never ran, so the summary says "1 not started".
    QTest::newRow("text") << "text" << oneTask
                          << "[1/2] Complete: /v/clip1.avi -> /o/clip1.mp4\n"
                             "1 converted, 0 failed in 00:00:01.2, 1 not started.\n"
                          << "";
    // Progress goes to err: each report starts with "\r" and ends with "\x1b[K" to clear the rest
    // of the line, and the batch end adds the closing newline. The first progress number is the
    // task's percent and the second is the whole batch's percent.
    QTest::newRow("terminal")
        << "terminal" << oneTask
        << "[1/2] Complete: /v/clip1.avi -> /o/clip1.mp4\n"
           "1 converted, 0 failed in 00:00:01.2, 1 not started.\n"
        << "\r[1/2] clip1.avi: 50%, all 25%, elapsed 00:00:00, remaining 00:00:00\x1b[K"
           // The clock's first tick, made up when the next report comes.
           "\r[1/2] clip1.avi: 50%, all 25%, elapsed 00:00:01, remaining 00:00:03\x1b[K"
           "\r[1/2] clip1.avi: 100%, all 50%, elapsed 00:00:01, remaining 00:00:03\x1b[K\n";
    // Keys come out in alphabetical order. "index" is one-based, "elapsed" counts whole seconds,
    // and the batch's "seconds" keeps the fraction (1200 ms becomes 1.2).
    QTest::newRow("json")
        << "json" << oneTask
        << "{\"count\":2,\"event\":\"task-started\",\"index\":1,\"input\":\"/v/clip1.avi\","
           "\"output\":\"/o/clip1.mp4\"}\n"
           "{\"current\":50,\"elapsed\":0,\"event\":\"progress\",\"index\":1,\"remaining\":0,"
           "\"total\":25}\n"
           "{\"current\":100,\"elapsed\":1,\"event\":\"progress\",\"index\":1,\"remaining\":3,"
           "\"total\":50}\n"
           "{\"count\":2,\"event\":\"task-ended\",\"index\":1,\"input\":\"/v/clip1.avi\","
           "\"output\":\"/o/clip1.mp4\",\"reason\":\"\",\"status\":\"Complete\"}\n"
           "{\"converted\":1,\"event\":\"batch-ended\",\"failed\":0,\"interrupted\":false,"
           "\"not-run\":1,\"seconds\":1.2,\"stopped\":0}\n"
        << "";
    // A progress event is written only when 100 ms have passed since the last one written. Reports
    // at 0 and 100 ms go out, while those at 50, 99 and 150 ms are dropped.
    QTest::newRow("json, at most ten progress events a second")
        << "json"
        << QStringList{"start",
                       "task 0",
                       "progress 0 10 5",
                       "@50",
                       "progress 0 20 10",
                       "@99",
                       "progress 0 30 15",
                       "@100",
                       "progress 0 40 20",
                       "@150",
                       "progress 0 40 20"}
        << "{\"count\":2,\"event\":\"task-started\",\"index\":1,\"input\":\"/v/clip1.avi\","
           "\"output\":\"/o/clip1.mp4\"}\n"
           "{\"current\":10,\"elapsed\":0,\"event\":\"progress\",\"index\":1,\"remaining\":0,"
           "\"total\":5}\n"
           "{\"current\":40,\"elapsed\":0,\"event\":\"progress\",\"index\":1,\"remaining\":0,"
           "\"total\":20}\n"
        << "";
    // The task's line on out says only "Failed". The reason and each log line go to err, indented
    // by two spaces. The clock never moves, so the time reads 00:00:00.
    QTest::newRow("a failed task says why")
        << "text" << QStringList{"start", "task 0", "failed 0", "task 1", "done 1", "end"}
        << "[1/2] Failed: /v/clip1.avi -> /o/clip1.mp4\n"
           "[2/2] Complete: /v/clip2.avi -> /o/clip2.mp4\n"
           "1 converted, 1 failed in 00:00:00.\n"
        << "  The encoder ended with exit code 1.\n  [avi] broken\n  Conversion failed!\n";
    // In JSON the log lines are joined with "\n" into one "log" field, apart from "reason". No
    // "start" step is played, yet task events are still written.
    QTest::newRow("json, a failed task's lines")
        << "json" << QStringList{"task 0", "failed 0"}
        << "{\"count\":2,\"event\":\"task-started\",\"index\":1,\"input\":\"/v/clip1.avi\","
           "\"output\":\"/o/clip1.mp4\"}\n"
           "{\"count\":2,\"event\":\"task-ended\",\"index\":1,\"input\":\"/v/clip1.avi\","
           "\"log\":\"[avi] broken\\nConversion failed!\",\"output\":\"/o/clip1.mp4\","
           "\"reason\":\"The encoder ended with exit code 1.\",\"status\":\"Failed\"}\n"
        << "";
    // A Cancelled outcome adds the "interrupted" clause with the stopped and not-started counts,
    // and the stopped task's status prints as "Stop".
    QTest::newRow("interrupted")
        << "text" << QStringList{"start", "task 0", "@2500", "stopped 0", "interrupted"}
        << "[1/2] Stop: /v/clip1.avi -> /o/clip1.mp4\n"
           "0 converted, 0 failed in 00:00:02.5, interrupted (1 stopped, 1 not started).\n"
        << "";
    // One progress line holds every running task, and a task shows 0% until its own first report.
    QTest::newRow("two tasks at once on a terminal")
        << "terminal"
        << QStringList{"start", "task 0", "task 1", "progress 0 40 20", "progress 1 10 25"} << ""
        << "\r[1/2] clip1.avi: 40%, [2/2] clip2.avi: 0%, all 20%, elapsed 00:00:00, remaining "
           "00:00:00\x1b[K"
           "\r[1/2] clip1.avi: 40%, [2/2] clip2.avi: 10%, all 25%, elapsed 00:00:00, remaining "
           "00:00:00\x1b[K";
    QTest::newRow("skipped, and control characters in a name")
        << "text" << QStringList{"skipped"} << ""
        << "korvel-batch: skipped \"/v/red\\x1B[31m.avi\": no such file or folder\n";
    QTest::newRow("json, skipped")
        << "json" << QStringList{"skipped"}
        << "{\"event\":\"skipped\",\"path\":\"/v/red\\u001b[31m.avi\",\"reason\":\"no such file "
           "or folder\"}\n"
        << "";
}

void TestBatchConsole::writes()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, steps);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Two rows make every index read as "[k/2]" and leave one task "not started" when only one
    // runs.
    TaskTable tasks;
    tasks.Append(QStringLiteral("/v/clip1.avi"));
    tasks.Append(QStringLiteral("/v/clip2.avi"));
    BatchConsole::Options options;
    options.outputDir = QStringLiteral("/o/");
    options.outputExt = QStringLiteral(".mp4");
    options.json = mode == QLatin1String("json");
    options.progressLine = mode == QLatin1String("terminal");
    MemoryStream outStream;
    MemoryStream errStream;
    BatchConsole console(tasks, options, outStream.File(), errStream.File());
    // The clock hook reads now by reference, so an "@MS" step changes the time seen by every
    // report that follows.
    qint64 now = 0;
    console.SetClock([&now] { return now; });

    ConversionBatch::BatchEnd end;
    // The counters grow with each done, failed or stopped step, so the summary shows exactly what
    // the steps played.
    end.taskCount = 2;
    for (const QString &step : steps) {
        const QStringList words = step.split(u' ');
        // A step without a row number gives an empty word and so row 0.
        const int row = words.value(1).toInt();
        const QString output = QStringLiteral("/o/clip%1.mp4").arg(row + 1);
        if (step.startsWith(u'@')) {
            now = step.mid(1).toLongLong();
        } else if (words[0] == QLatin1String("start")) {
            console.BatchStarted();
        } else if (words[0] == QLatin1String("task")) {
            console.TaskStarted(row, QStringLiteral("/v/clip%1.avi").arg(row + 1), output);
        } else if (words[0] == QLatin1String("progress")) {
            console.ProgressChanged(row, words[2].toInt(), words[3].toInt());
        } else if (words[0] == QLatin1String("done")) {
            ++end.converted;
            console.TaskEnded(ended(row, TaskStatus::Complete, output));
        } else if (words[0] == QLatin1String("failed")) {
            ++end.failed;
            console.TaskEnded(
                ended(row, TaskStatus::Failed, output,
                      QStringLiteral("The encoder ended with exit code 1."),
                      {QStringLiteral("[avi] broken"), QStringLiteral("Conversion failed!")}));
        } else if (words[0] == QLatin1String("stopped")) {
            ++end.stopped;
            console.TaskEnded(ended(row, TaskStatus::Stop, output));
        } else if (words[0] == QLatin1String("skipped")) {
            console.ReportSkipped(QStringLiteral("/v/red\x1b[31m.avi"),
                                  QStringLiteral("no such file or folder"));
        } else {
            // Any other word ends the batch: "interrupted" makes it Cancelled and anything else,
            // such as "end", makes it Completed.
            end.outcome = words[0] == QLatin1String("interrupted")
                              ? ConversionBatch::Outcome::Cancelled
                              : ConversionBatch::Outcome::Completed;
            // The clock is in milliseconds and the batch end wants seconds, so 2500 becomes 2.5.
            end.seconds = now / 1000.0;
            console.BatchEnded(end);
        }
    }
    QCOMPARE(outStream.Text(), out);
    QCOMPARE(errStream.Text(), err);
}

QTEST_GUILESS_MAIN(TestBatchConsole)
#include "test_batch_console.moc"
