/*
 * Collects and prints how the encoder's output arrived. ReadTimingProcess forwards each call to
 * the wrapped EncoderProcess and adds to a ReadTimings that it shares with every other process
 * built with the same object; ReadTimings::Print reports each list. The stopwatch restarts at
 * Start and after every Read, so each value is the time since the previous read or the start of
 * the run.
 */
#include "ReadTimingProcess.h"

#include <algorithm>
#include <cstdio>

namespace {

// Takes the list by value, so sorting leaves the caller's lists in their recorded order.
void printFigures(const char *what, QList<double> values)
{
    if (values.isEmpty())
        return;
    std::sort(values.begin(), values.end());
    const auto at = [&values](double share) {
        // Index is share times size, truncated and clamped to the last element: with 10 values,
        // 0.5 gives index 5 and 0.99 gives 9.9, which becomes 9.
        return values[std::min<qsizetype>(values.size() - 1, qsizetype(share * values.size()))];
    };
    std::printf("  %-28s median %6.1f ms, 99th percentile %6.1f ms, longest %6.1f ms (%lld)\n",
                what, at(0.5), at(0.99), values.last(), static_cast<long long>(values.size()));
}

} // namespace

void ReadTimings::Print() const
{
    std::printf("encoder output over %d runs (%d waits ran out before output came):\n", runs,
                emptyWaits);
    printFigures("start to first output", firstMs);
    printFigures("between two outputs", betweenMs);
    printFigures("last output to the end", lastMs);
}

ReadTimingProcess::ReadTimingProcess(std::unique_ptr<EncoderProcess> process, ReadTimings &timings)
    : m_process(std::move(process)), m_timings(timings)
{
}

EncoderProcess::StartResult ReadTimingProcess::Start(const QString &program,
                                                     const EncoderCommand &command)
{
    // The runs count goes up with each Start, whether or not it succeeds.
    ++m_timings.runs;
    m_hadOutput = false;
    m_sinceOutput.start();
    return m_process->Start(program, command);
}

qint64 ReadTimingProcess::Read(char *buffer, qint64 maxBytes)
{
    const qint64 count = m_process->Read(buffer, maxBytes);
    const double waitedMs = m_sinceOutput.nsecsElapsed() / 1e6;
    m_sinceOutput.restart();
    // A negative count is taken as the end of the run's output and times the stretch after the
    // last output.
    if (count < 0)
        m_timings.lastMs << waitedMs;
    else if (m_hadOutput)
        m_timings.betweenMs << waitedMs;
    else
        m_timings.firstMs << waitedMs;
    // After the first read of a run, every later non-negative read counts as between outputs.
    m_hadOutput = true;
    return count;
}

bool ReadTimingProcess::WaitForOutput(int timeoutMs)
{
    const bool ready = m_process->WaitForOutput(timeoutMs);
    // Only waits that return false are counted.
    if (!ready)
        ++m_timings.emptyWaits;
    return ready;
}
