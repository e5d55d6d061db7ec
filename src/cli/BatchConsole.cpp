/*
 * Turns what a ConversionBatch signals into console output, and gives the batch its task list and
 * output settings through the BatchTasks overrides. Each event takes one of two paths. With json
 * set, it becomes one compact JSON object per line on standard output. Otherwise it becomes a
 * readable line, and any open progress line on standard error is ended first so the two never
 * share a line. Running tasks and their percents live in m_running from TaskStarted to TaskEnded.
 * The progress clock is reset by BatchStarted, ticked by the timer and by every signal, and
 * stopped by BatchEnded.
 */
#include "BatchConsole.h"

#include "app/NameBytes.h"
#include "tasks/TaskTable.h"
#include "tasks/TimeText.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Both the timer's interval and the length of one clock tick, so each tick stands for one second
// of the batch.
constexpr int TickMs = 1000;

} // namespace

BatchConsole::BatchConsole(TaskTable &tasks, Options options, std::FILE *out, std::FILE *err,
                           QObject *parent)
    : QObject(parent), m_tasks(tasks), m_options(std::move(options)), m_out(out), m_err(err)
{
    // Only differences of Now are used, from m_clockStartMs on, so the moment this starts does not
    // matter.
    m_wallClock.start();
    m_ticker.setInterval(TickMs);
    // The ticker runs only from BatchStarted to BatchEnded; it keeps the line moving while no
    // progress signal comes.
    connect(&m_ticker, &QTimer::timeout, this, [this] { TickClock(); });
}

void BatchConsole::Follow(ConversionBatch &batch, bool withEnd)
{
    // withEnd false leaves BatchEnded to the caller, so joins reported after the last task can
    // still come before the summary.
    connect(&batch, &ConversionBatch::batchStarted, this, &BatchConsole::BatchStarted);
    connect(&batch, &ConversionBatch::taskStarted, this, &BatchConsole::TaskStarted);
    connect(&batch, &ConversionBatch::progressChanged, this, &BatchConsole::ProgressChanged);
    connect(&batch, &ConversionBatch::taskEnded, this, &BatchConsole::TaskEnded);
    if (withEnd)
        connect(&batch, &ConversionBatch::batchEnded, this, &BatchConsole::BatchEnded);
}

qint64 BatchConsole::Now() const
{
    // A clock set through SetClock wins; otherwise milliseconds since construction.
    return m_now ? m_now() : m_wallClock.elapsed();
}

int BatchConsole::TaskCount()
{
    return m_tasks.Count();
}

ConversionTask BatchConsole::ReadTask(int row)
{
    // Piece rows get their own output and encoder arguments laid over the table's task; every
    // other row is returned as the table holds it.
    ConversionTask task = m_tasks.ConversionTaskAt(row);
    if (const auto piece = m_pieces.constFind(row); piece != m_pieces.cend()) {
        task.pieceOutput = piece->outputPath;
        task.pieceArguments = piece->arguments;
    }
    return task;
}

void BatchConsole::ReportJoin(const ChunkedRun::JoinEnd &end)
{
    // A join done by another process counts neither as joined nor as failed; it is only reported.
    if (end.joined)
        ++m_joined;
    else if (!end.byAnother)
        ++m_joinsFailed;
    if (m_options.json) {
        QJsonObject fields{{"input", end.inputFile},
                           {"chunks", end.chunks},
                           {"status", end.byAnother ? QStringLiteral("by-another-process")
                                      : end.joined  ? StatusText(TaskStatus::Complete)
                                                    : StatusText(TaskStatus::Failed)}};
        if (end.joined)
            fields.insert(QStringLiteral("output"), end.outputPath);
        if (!end.reason.isEmpty())
            fields.insert(QStringLiteral("reason"), end.reason);
        if (!end.lines.isEmpty())
            fields.insert(QStringLiteral("log"), end.lines.join(u'\n'));
        WriteEvent("joined", fields);
        return;
    }
    // The open progress line is ended first, so the join line starts on a line of its own.
    EndProgressLine();
    if (end.byAnother) {
        Print(m_err, QStringLiteral("korvel-batch: the %1 chunks of \"%2\" are joined by another "
                                    "process of the run")
                         .arg(end.chunks)
                         .arg(end.inputFile));
        return;
    }
    Print(m_out, QStringLiteral("[join] %1: %2 -> %3 (%4 chunks)")
                     .arg(StatusText(end.joined ? TaskStatus::Complete : TaskStatus::Failed),
                          end.inputFile, end.joined ? end.outputPath : QStringLiteral("-"),
                          QString::number(end.chunks)));
    PrintDetail(end.reason, end.lines);
}

void BatchConsole::BatchStarted()
{
    // From here on TickClock makes up the ticks due since this moment; before it, m_clockStartMs
    // is -1 and no tick is made.
    m_clock.Reset();
    m_clockStartMs = Now();
    m_ticker.start();
}

void BatchConsole::TaskStarted(int row, const QString &inputFile, const QString &outputPath)
{
    // Ticks due so far are made with the total percent as it stood before this event.
    TickClock();
    m_outputs.insert(row, outputPath);
    // A task starts with a bar at 0; nothing is drawn until its first progress change.
    m_running.insert(row, 0);
    if (m_options.json) {
        WriteEvent("task-started", {{"index", row + 1},
                                    {"count", m_tasks.Count()},
                                    {"input", inputFile},
                                    {"output", outputPath}});
    }
}

void BatchConsole::ProgressChanged(int row, int currentPercent, int totalPercent)
{
    TickClock();
    const auto running = m_running.find(row);
    // A task over while the next follows shows no bar of its own any more.
    if (running == m_running.end())
        return;
    // Compared before the stored values are overwritten; a report with no change only ticks the
    // clock.
    const bool changed = currentPercent != *running || totalPercent != m_totalPercent;
    *running = currentPercent;
    m_totalPercent = totalPercent;
    if (!changed)
        return;
    if (m_options.json) {
        const qint64 now = Now();
        // The first event always passes because the last time starts at -1. After one at 0 ms, one
        // at 60 ms is dropped and one at 120 ms passes.
        if (m_lastJsonProgressMs >= 0 && now - m_lastJsonProgressMs < JsonProgressIntervalMs)
            return;
        m_lastJsonProgressMs = now;
        WriteEvent("progress", {{"index", row + 1},
                                {"current", currentPercent},
                                {"total", totalPercent},
                                {"elapsed", m_clock.ElapsedSeconds()},
                                {"remaining", m_clock.RemainingSeconds()}});
        return;
    }
    PrintProgressLine();
}

void BatchConsole::TaskEnded(const ConversionBatch::TaskEnd &end)
{
    TickClock();
    // Taken out of m_running before printing, so later progress lines no longer show the finished
    // task.
    m_running.remove(end.row);
    m_outputs.insert(end.row, end.outputPath);
    const QString status = StatusText(end.status);
    const int count = m_tasks.Count();
    // earlier marks a task the interrupted run already converted; m_passed feeds the "resumed"
    // count in the summary.
    if (end.earlier)
        ++m_passed;
    if (m_options.json) {
        QJsonObject fields{{"index", end.row + 1},     {"count", count},   {"input", end.inputFile},
                           {"output", end.outputPath}, {"status", status}, {"reason", end.reason}};
        if (const auto piece = m_pieces.constFind(end.row); piece != m_pieces.cend())
            fields.insert(QStringLiteral("piece"), piece->label);
        if (end.earlier)
            fields.insert(QStringLiteral("resumed"), true);
        if (!end.lines.isEmpty())
            fields.insert(QStringLiteral("log"), end.lines.join(u'\n'));
        WriteEvent("task-ended", fields);
        return;
    }
    EndProgressLine();
    const auto piece = m_pieces.constFind(end.row);
    // For example: "[3/10] <status>: in.mkv (<piece label>) -> out.mp4", with the resume remark
    // added for an earlier task.
    Print(m_out,
          QStringLiteral("[%1/%2] %3: %4%5 -> %6%7")
              .arg(end.row + 1)
              .arg(count)
              .arg(status, end.inputFile,
                   piece != m_pieces.cend() ? QStringLiteral(" (%1)").arg(piece->label) : QString(),
                   end.outputPath,
                   end.earlier ? QStringLiteral(" (by the interrupted run)") : QString()));
    PrintDetail(end.reason, end.lines);
}

void BatchConsole::BatchEnded(const ConversionBatch::BatchEnd &end)
{
    m_ticker.stop();
    // Set to -1 so that a signal arriving after the end cannot tick the clock or redraw the line.
    m_clockStartMs = -1;
    // A start error is reported before the summary, so it is read first.
    if (!end.startError.isEmpty())
        ReportMessage(end.startError);
    // Only a cancelled batch lists both stopped and not-started tasks; otherwise a not-started
    // count appears only when it is above 0.
    const bool interrupted = end.outcome == ConversionBatch::Outcome::Cancelled;
    if (m_options.json) {
        QJsonObject fields{{"converted", end.converted}, {"failed", end.failed},
                           {"stopped", end.stopped},     {"not-run", end.NotRun()},
                           {"interrupted", interrupted}, {"seconds", end.seconds}};
        // Of the converted, those an interrupted run converted.
        if (m_passed > 0)
            fields.insert(QStringLiteral("resumed"), m_passed);
        if (m_joined > 0 || m_joinsFailed > 0) {
            fields.insert(QStringLiteral("joined"), m_joined);
            fields.insert(QStringLiteral("joins-failed"), m_joinsFailed);
        }
        WriteEvent("batch-ended", fields);
        return;
    }
    EndProgressLine();
    const QString passed =
        m_passed > 0 ? QStringLiteral(" (%1 by the interrupted run)").arg(m_passed) : QString();
    // For example, 8 converted with 2 of them by the interrupted run and 1 failed gives "8
    // converted (2 by the interrupted run), 1 failed in <time>".
    QString summary = QStringLiteral("%1 converted%2, %3 failed in %4")
                          .arg(end.converted)
                          .arg(passed)
                          .arg(end.failed)
                          .arg(SecondsToTimeText(end.seconds));
    if (m_joined > 0 || m_joinsFailed > 0)
        summary += QStringLiteral(", %1 joined from chunks, %2 joins failed")
                       .arg(m_joined)
                       .arg(m_joinsFailed);
    if (interrupted)
        summary += QStringLiteral(", interrupted (%1 stopped, %2 not started)")
                       .arg(end.stopped)
                       .arg(end.NotRun());
    else if (end.NotRun() > 0)
        summary += QStringLiteral(", %1 not started").arg(end.NotRun());
    Print(m_out, summary + u'.');
}

void BatchConsole::ReportSkipped(const QString &path, const QString &reason)
{
    if (m_options.json) {
        WriteEvent("skipped", {{"path", path}, {"reason", reason}});
        return;
    }
    EndProgressLine();
    Print(m_err, QStringLiteral("korvel-batch: skipped \"%1\": %2").arg(path, reason));
}

void BatchConsole::ReportMessage(const QString &text)
{
    if (m_options.json) {
        WriteEvent("message", {{"text", text}});
        return;
    }
    EndProgressLine();
    Print(m_err, QStringLiteral("korvel-batch: ") + text);
}

void BatchConsole::TickClock()
{
    // A window's clock ticks once a second with the whole batch's bar; here
    // the ticks due by now are made up whenever something happens.
    if (m_clockStartMs < 0)
        return;
    bool ticked = false;
    // The next tick is due once ElapsedSeconds + 1 whole seconds have passed since the start. At
    // 2500 ms with 2 seconds already ticked, 2500 < 3000, so none is made.
    while (Now() - m_clockStartMs >= (m_clock.ElapsedSeconds() + 1) * qint64(TickMs)) {
        m_clock.Tick(m_totalPercent);
        ticked = true;
    }
    // Redrawn only when a tick happened, and never in JSON mode, which has no progress line.
    if (ticked && !m_options.json)
        PrintProgressLine();
}

void BatchConsole::WriteEvent(const char *event, QJsonObject fields)
{
    // The name goes into the caller's fields as "event", replacing any key of that name.
    fields.insert(QStringLiteral("event"), QLatin1String(event));
    std::fprintf(m_out, "%s\n", QJsonDocument(fields).toJson(QJsonDocument::Compact).constData());
    // Flushed after every event, so a script reading a pipe gets each line as it is written.
    std::fflush(m_out);
}

void BatchConsole::PrintProgressLine()
{
    // No line while no task runs, for example before the first start or between tasks.
    if (!m_options.progressLine || m_running.isEmpty())
        return;
    // Every task in flight with its bar, then the whole batch.
    QStringList tasks;
    for (auto task = m_running.cbegin(); task != m_running.cend(); ++task) {
        // Rows count from 0 here but are shown from 1; only the file name of the caption is shown.
        tasks << QStringLiteral("[%1/%2] %3: %4%")
                     .arg(task.key() + 1)
                     .arg(m_tasks.Count())
                     .arg(NameBytes::Printable(
                         QFileInfo(m_tasks.Row(task.key())[TaskRecord::CaptionText]).fileName()))
                     .arg(task.value());
    }
    // "\r" returns to the start of the line, so each draw overwrites the one before.
    const QString line = QStringLiteral("\r%1, all %2%, elapsed %3, remaining %4")
                             .arg(tasks.join(QStringLiteral(", ")))
                             .arg(m_totalPercent)
                             .arg(SecondsToTimeText(m_clock.ElapsedSeconds()),
                                  SecondsToTimeText(m_clock.RemainingSeconds()));
    // Erase what a longer line before left behind.
    std::fprintf(m_err, "%s\x1b[K", line.toLocal8Bit().constData());
    std::fflush(m_err);
    // Marked open, so the next regular output first ends this line with a newline.
    m_progressLineOpen = true;
}

void BatchConsole::EndProgressLine()
{
    if (!m_progressLineOpen)
        return;
    // Only a newline is written: the last progress line stays visible above what follows.
    std::fputc('\n', m_err);
    m_progressLineOpen = false;
}

void BatchConsole::PrintDetail(const QString &reason, const QStringList &lines)
{
    QStringList detail;
    if (!reason.isEmpty())
        detail << reason;
    // The reason comes first, then the encoder's lines, each indented by two spaces; when both are
    // empty nothing is printed.
    detail << lines;
    for (QString &line : detail)
        line = QStringLiteral("  ") + line;
    if (!detail.isEmpty())
        Print(m_err, detail.join(u'\n'));
}

void BatchConsole::Print(std::FILE *stream, const QString &text)
{
    // Names and the encoder's lines hold what their makers put there: no
    // control character reaches the terminal, but the line breaks put here.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = NameBytes::Printable(line);
    // Encoded in the locale's 8-bit encoding and flushed at once, so lines on the two streams keep
    // their order on a terminal.
    std::fprintf(stream, "%s\n", lines.join(u'\n').toLocal8Bit().constData());
    std::fflush(stream);
}
