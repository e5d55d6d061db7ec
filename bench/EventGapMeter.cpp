/*
 * Measures how long the event loop goes without handling events. Start clears the record, starts
 * the elapsed clock and a precise repeating timer whose timeout runs Tick. Tick takes the time
 * since the previous tick and keeps any gap of at least RecordedGapMs, together with the context
 * text from before and after it. Stop runs one last Tick so the stretch after the last timeout is
 * counted, then stops the timer. The query methods only read the recorded list.
 */
#include "EventGapMeter.h"

#include <algorithm>

namespace {

// Shorter gaps are the timer's own jitter; they are counted in no figure.
constexpr qint64 RecordedGapMs = 10;

} // namespace

EventGapMeter::EventGapMeter(int intervalMs)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &EventGapMeter::Tick);
}

void EventGapMeter::Start()
{
    m_gaps.clear();
    m_ticks = 0;
    m_clock.start();
    m_lastTickNs = 0;
    // Taken at Start so that the first gap can report what was running when it began.
    m_lastContext = m_context ? m_context() : QString();
    m_timer.start();
}

void EventGapMeter::Stop()
{
    // The stretch since the last tick counts too.
    Tick();
    m_timer.stop();
}

void EventGapMeter::Tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    // Truncated to whole milliseconds: 25,300,000 ns minus 12,100,000 ns gives 13 ms, which is
    // recorded; 9,900,000 ns gives 9 ms, which is not.
    const qint64 gapMs = (now - m_lastTickNs) / 1000000;
    m_lastTickNs = now;
    ++m_ticks;
    const QString context = m_context ? m_context() : QString();
    if (gapMs >= RecordedGapMs)
        m_gaps.append({now / 1000000, gapMs, m_lastContext + QStringLiteral(" -> ") + context});
    m_lastContext = context;
}

qint64 EventGapMeter::LongestMs() const
{
    qint64 longest = 0;
    for (const Gap &gap : m_gaps)
        longest = std::max(longest, gap.lengthMs);
    return longest;
}

int EventGapMeter::CountOver(qint64 limitMs) const
{
    return int(std::count_if(m_gaps.begin(), m_gaps.end(),
                             [limitMs](const Gap &gap) { return gap.lengthMs > limitMs; }));
}

QList<EventGapMeter::Gap> EventGapMeter::Longest(int count) const
{
    QList<Gap> sorted = m_gaps;
    // A stable sort keeps gaps of equal length in the order they happened.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Gap &a, const Gap &b) { return a.lengthMs > b.lengthMs; });
    // mid returns the whole list when count exceeds its size.
    return sorted.mid(0, count);
}
