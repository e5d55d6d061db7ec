/*
 * Implements the front end without a window. The batch calls SetTaskStatus, ShowProgress and
 * ProcessEvents as it works. Statuses and messages become lines on standard output, with details
 * on standard error, and progress becomes a single standard-error line that is rewritten in place.
 * m_progressLineOpen ties the two together: any full line first ends an open progress line, so
 * that it is not written over. The ProgressClock is driven from ProcessEvents, and its ticks are
 * counted against a QElapsedTimer.
 */
#include "HeadlessFrontEnd.h"

#include "tasks/TimeText.h"

#include <cstdio>

namespace {

void printLine(FILE *stream, const QString &text)
{
    // Flushed at once so each line shows while the batch runs, even when the stream is a pipe or
    // file.
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

} // namespace

HeadlessFrontEnd::HeadlessFrontEnd(QList<ConversionTask> tasks, Options options)
    : m_tasks(std::move(tasks)), m_options(std::move(options)), m_statuses(int(m_tasks.size()))
{
}

void HeadlessFrontEnd::SetTaskStatus(int row, const QString &status, const QString &detail)
{
    // Rows outside the task list are ignored.
    if (row < 0 || row >= m_statuses.size())
        return;
    m_statuses[row] = status;
    EndProgressLine();
    // The two-string arg fills %3 and %4 in one step, e.g. "[2/5] Done: /in/b.avi" for row 1 of
    // five tasks.
    printLine(stdout, QStringLiteral("[%1/%2] %3: %4")
                          .arg(row + 1)
                          .arg(m_tasks.size())
                          .arg(status, m_tasks[row].inputFile));
    if (!detail.isEmpty())
        printLine(stderr, detail);
}

void HeadlessFrontEnd::ShowIdleDisplay()
{
    EndProgressLine();
}

void HeadlessFrontEnd::ShowConvertingFile(const QString &fileName)
{
    m_convertingFile = fileName;
}

void HeadlessFrontEnd::ShowProgress(int currentPercent, int totalPercent)
{
    // Only a change rewrites the line, so repeated calls with the same percentages print nothing.
    const bool changed = currentPercent != m_currentPercent || totalPercent != m_totalPercent;
    m_currentPercent = currentPercent;
    m_totalPercent = totalPercent;
    if (changed)
        PrintProgress();
}

void HeadlessFrontEnd::StartClock()
{
    m_clock.Reset();
    m_clockTimer.start();
}

void HeadlessFrontEnd::StopClock()
{
    // An invalid timer stops the catch-up ticks in ProcessEvents.
    m_clockTimer.invalidate();
}

void HeadlessFrontEnd::ProcessEvents()
{
    // The window's clock ticks once a second while the batch handles
    // events; here the ticks due by now are made up at each hand-over.
    if (m_clockTimer.isValid()) {
        bool ticked = false;
        // Ticks until the clock's seconds catch up with the real time, so a hand-over after a long
        // stretch can run several ticks in a row. At 3400 ms with the clock at 1 s, the threshold
        // is 2000 ms.
        while (m_clockTimer.elapsed() >= (m_clock.ElapsedSeconds() + 1) * qint64(1000)) {
            m_clock.Tick(m_totalPercent);
            ticked = true;
        }
        if (ticked)
            PrintProgress();
    }
    // Runs after the clock is brought up to date, at each hand-over, whether the clock runs or
    // not.
    if (m_eventHandler)
        m_eventHandler();
}

void HeadlessFrontEnd::ShowMessage(const QString &text, const QString &caption)
{
    printLine(stdout, (caption.isEmpty() ? QStringLiteral("headless_batch") : caption) +
                          QStringLiteral(": ") + text);
}

void HeadlessFrontEnd::PrintProgress()
{
    if (!m_options.showProgress)
        return;
    // The leading \r returns to the start of the line so the new text overwrites the previous
    // progress.
    const QString line = QStringLiteral("\r%1: %2%, all %3%, elapsed %4, remaining %5")
                             .arg(m_convertingFile)
                             .arg(m_currentPercent)
                             .arg(m_totalPercent)
                             .arg(SecondsToTimeText(m_clock.ElapsedSeconds()),
                                  SecondsToTimeText(m_clock.RemainingSeconds()));
    // The ANSI erase-to-end-of-line sequence clears what is left of a longer previous line.
    std::fprintf(stderr, "%s\x1b[K", line.toLocal8Bit().constData());
    std::fflush(stderr);
    m_progressLineOpen = true;
}

void HeadlessFrontEnd::EndProgressLine()
{
    if (!m_progressLineOpen)
        return;
    // A newline moves later output below the progress line, which then counts as closed.
    std::fputc('\n', stderr);
    m_progressLineOpen = false;
}
