#include "BatchConsole.h"

#include "app/NameBytes.h"
#include "convert/ConversionBatch.h"
#include "tasks/TaskTable.h"
#include "tasks/TimeText.h"

#include <QJsonDocument>

BatchConsole::BatchConsole(TaskTable &tasks, Options options, std::FILE *out, std::FILE *err)
    : m_tasks(tasks), m_options(std::move(options)), m_out(out), m_err(err)
{
    m_wallClock.start();
}

qint64 BatchConsole::Now() const
{
    return m_now ? m_now() : m_wallClock.elapsed();
}

int BatchConsole::TaskCount()
{
    return m_tasks.Count();
}

ConversionTask BatchConsole::ReadTask(int row)
{
    return m_tasks.ConversionTaskAt(row);
}

void BatchConsole::SetTaskOutput(int row, const QString &outputPath)
{
    if (row < 0)
        return;
    // Tasks are added after the console has been made.
    if (row >= m_outputs.size())
        m_outputs.resize(row + 1);
    m_outputs[row] = outputPath;
}

void BatchConsole::SetTaskStatus(int row, const QString &status, const QString &detail)
{
    ltvItemData data;
    data.Status = status;
    m_tasks.SetItemData(row, TaskRecord::SubItem::Status, data);
    const QString input = m_tasks.Row(row)[0];
    const QString output = m_outputs.value(row);
    const int count = m_tasks.Count();

    if (status == TaskStatus::Converting) {
        m_row = row;
        if (m_options.json) {
            WriteEvent(
                "task-started",
                {{"index", row + 1}, {"count", count}, {"input", input}, {"output", output}});
        }
        return;
    }

    if (status == TaskStatus::Complete)
        ++m_counts.converted;
    else if (status == TaskStatus::Failed)
        ++m_counts.failed;
    else if (status == TaskStatus::Stop)
        ++m_counts.stopped;
    // The first line says why; the encoder's last lines follow it.
    const qsizetype lineEnd = detail.indexOf(u'\n');
    const QString reason = lineEnd < 0 ? detail : detail.left(lineEnd);
    const QString log = lineEnd < 0 ? QString() : detail.mid(lineEnd + 1);
    if (m_options.json) {
        QJsonObject fields{{"index", row + 1}, {"count", count},   {"input", input},
                           {"output", output}, {"status", status}, {"reason", reason}};
        if (!log.isEmpty())
            fields.insert(QStringLiteral("log"), log);
        WriteEvent("task-ended", fields);
        return;
    }
    EndProgressLine();
    Print(
        m_out,
        QStringLiteral("[%1/%2] %3: %4 -> %5").arg(row + 1).arg(count).arg(status, input, output));
    if (!detail.isEmpty()) {
        QStringList lines = detail.split(u'\n');
        for (QString &line : lines)
            line = QStringLiteral("  ") + line;
        Print(m_err, lines.join(u'\n'));
    }
}

void BatchConsole::ShowIdleDisplay()
{
    EndProgressLine();
}

void BatchConsole::ShowConvertingFile(const QString &fileName)
{
    m_convertingFile = fileName;
}

void BatchConsole::ShowProgress(int currentPercent, int totalPercent)
{
    const bool changed = currentPercent != m_currentPercent || totalPercent != m_totalPercent;
    m_currentPercent = currentPercent;
    m_totalPercent = totalPercent;
    if (!changed)
        return;
    if (m_options.json) {
        const qint64 now = Now();
        if (m_lastJsonProgressMs >= 0 && now - m_lastJsonProgressMs < JsonProgressIntervalMs)
            return;
        m_lastJsonProgressMs = now;
        WriteEvent("progress", {{"index", m_row + 1},
                                {"current", currentPercent},
                                {"total", totalPercent},
                                {"elapsed", m_clock.ElapsedSeconds()},
                                {"remaining", m_clock.RemainingSeconds()}});
        return;
    }
    PrintProgressLine();
}

void BatchConsole::StartClock()
{
    m_clock.Reset();
    m_clockStartMs = Now();
    m_batchStartMs = m_clockStartMs;
}

void BatchConsole::StopClock()
{
    m_clockStartMs = -1;
}

void BatchConsole::ProcessEvents()
{
    // A window's clock ticks once a second while the batch handles events;
    // here the ticks due by now are made up at each hand-over.
    if (m_clockStartMs >= 0) {
        bool ticked = false;
        while (Now() - m_clockStartMs >= (m_clock.ElapsedSeconds() + 1) * qint64(1000)) {
            m_clock.Tick(m_totalPercent);
            ticked = true;
        }
        if (ticked && !m_options.json)
            PrintProgressLine();
    }
    if (m_eventHandler)
        m_eventHandler();
}

void BatchConsole::ShowMessage(const QString &text, const QString &caption)
{
    // The end of the batch is summed up by ReportBatchEnd in the console's
    // own words; the window's completion and cancel boxes are not repeated.
    if (text == ConversionBatch::CanceledText() || caption == QLatin1String("Complete"))
        return;
    if (m_options.json) {
        WriteEvent("message", {{"text", text}});
        return;
    }
    EndProgressLine();
    Print(m_err, QStringLiteral("korvel-batch: ") + text);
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

void BatchConsole::ReportBatchEnd(bool interrupted)
{
    const int notRun = m_tasks.Count() - m_counts.converted - m_counts.failed - m_counts.stopped;
    // The batch's own wall time, from its start to its end, without the
    // probes before it.
    const double seconds = m_batchStartMs < 0 ? 0 : (Now() - m_batchStartMs) / 1000.0;
    if (m_options.json) {
        WriteEvent("batch-ended", {{"converted", m_counts.converted},
                                   {"failed", m_counts.failed},
                                   {"stopped", m_counts.stopped},
                                   {"not-run", notRun},
                                   {"interrupted", interrupted},
                                   {"seconds", seconds}});
        return;
    }
    EndProgressLine();
    QString summary = QStringLiteral("%1 converted, %2 failed in %3")
                          .arg(m_counts.converted)
                          .arg(m_counts.failed)
                          .arg(SecondsToTimeText(seconds));
    if (interrupted)
        summary += QStringLiteral(", interrupted (%1 stopped, %2 not started)")
                       .arg(m_counts.stopped)
                       .arg(notRun);
    else if (notRun > 0)
        summary += QStringLiteral(", %1 not started").arg(notRun);
    Print(m_out, summary + u'.');
}

void BatchConsole::WriteEvent(const char *event, QJsonObject fields)
{
    fields.insert(QStringLiteral("event"), QLatin1String(event));
    std::fprintf(m_out, "%s\n", QJsonDocument(fields).toJson(QJsonDocument::Compact).constData());
    std::fflush(m_out);
}

void BatchConsole::PrintProgressLine()
{
    if (!m_options.progressLine || m_row < 0)
        return;
    const QString line = QStringLiteral("\r[%1/%2] %3: %4%, all %5%, elapsed %6, remaining %7")
                             .arg(m_row + 1)
                             .arg(m_tasks.Count())
                             .arg(NameBytes::Printable(m_convertingFile))
                             .arg(m_currentPercent)
                             .arg(m_totalPercent)
                             .arg(SecondsToTimeText(m_clock.ElapsedSeconds()),
                                  SecondsToTimeText(m_clock.RemainingSeconds()));
    // Erase what a longer line before left behind.
    std::fprintf(m_err, "%s\x1b[K", line.toLocal8Bit().constData());
    std::fflush(m_err);
    m_progressLineOpen = true;
}

void BatchConsole::EndProgressLine()
{
    if (!m_progressLineOpen)
        return;
    std::fputc('\n', m_err);
    m_progressLineOpen = false;
}

void BatchConsole::Print(std::FILE *stream, const QString &text)
{
    // Names and the encoder's lines hold what their makers put there: no
    // control character reaches the terminal, but the line breaks put here.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = NameBytes::Printable(line);
    std::fprintf(stream, "%s\n", lines.join(u'\n').toLocal8Bit().constData());
    std::fflush(stream);
}
