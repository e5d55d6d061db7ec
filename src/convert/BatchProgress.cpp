/*
 * Keeps one record per running row and a sum of finished lengths. StartTask opens a record, Update
 * moves it on from encoder chunks, and FinishTask folds its length into the sum. LearnLength
 * places a length that arrived late into a running record, or straight into the sum for a row that
 * already finished.
 */
#include "BatchProgress.h"

#include "ConversionRules.h"

void BatchProgress::StartTask(int row, double clipLengthSec)
{
    // insert replaces any earlier record for the row, so a restarted row begins again at 0.
    m_running.insert(row, Running{clipLengthSec, 0, 0});
}

void BatchProgress::Update(int row, const QByteArray &chunk)
{
    const auto task = m_running.find(row);
    if (task == m_running.end())
        return;
    const std::optional<double> reported = ConversionRules::ProgressTime(chunk);
    if (reported && *reported > task->reached)
        task->reached = *reported;
    // A position the bar refuses (a negative one, from a length the probe
    // could not read) ends the update: the total keeps its value as well.
    if (task->seconds != 0) {
        const auto current = ConversionRules::Percent(task->reached, task->seconds);
        if (!current)
            return;
        task->percent = *current;
    }
    if (m_totalSeconds != 0) {
        // For example, 60 s finished plus 30 s reached by running tasks gives 90 of the total
        // seconds.
        double reached = m_doneSeconds;
        for (const Running &running : std::as_const(m_running))
            reached += running.reached;
        if (const auto total = ConversionRules::Percent(reached, m_totalSeconds))
            m_totalPercent = *total;
    }
}

void BatchProgress::LearnLength(int row, double clipLengthSec)
{
    if (const auto task = m_running.find(row); task != m_running.end() && task->seconds == 0)
        task->seconds = clipLengthSec;
    else if (m_endedUnmeasured.remove(row))
        m_doneSeconds += clipLengthSec;
}

void BatchProgress::FinishTask(int row)
{
    const auto task = m_running.find(row);
    if (task == m_running.end())
        return;
    // Adds 0 now; LearnLength adds the real length later through this set.
    if (task->seconds == 0)
        m_endedUnmeasured.insert(row);
    m_doneSeconds += task->seconds;
    m_running.erase(task);
}
