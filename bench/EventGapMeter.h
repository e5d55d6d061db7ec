#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// How long the event loop goes without handling events: a precise timer
// fires every few milliseconds, and every gap between two of its ticks that
// is longer than the interval is time in which no event was handled.
class EventGapMeter : public QObject
{
    Q_OBJECT

public:
    struct Gap
    {
        qint64 atMs = 0; // when the gap ended, from Start
        qint64 lengthMs = 0;
        QString context; // what the program was doing before and after it
    };

    explicit EventGapMeter(int intervalMs = 2);

    // context: a short text of what runs, recorded with each long gap.
    void SetContext(std::function<QString()> context) { m_context = std::move(context); }
    void Start();
    void Stop();

    qint64 LongestMs() const;
    // Gaps longer than limitMs.
    int CountOver(qint64 limitMs) const;
    // The longest gaps, longest first, at most count.
    QList<Gap> Longest(int count) const;
    // Every gap of at least 10 ms, in order.
    const QList<Gap> &Gaps() const { return m_gaps; }
    int Ticks() const { return m_ticks; }

private:
    void Tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    std::function<QString()> m_context;
    QString m_lastContext;
    qint64 m_lastTickNs = 0;
    int m_ticks = 0;
    QList<Gap> m_gaps;
};
