#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>

// The progress arithmetic of one batch: how far each running task and the
// whole batch have come, in whole percent, from the times the encoder
// reports. Tasks are known by their row; several may run at once.
class BatchProgress
{
public:
    // The clip lengths of the tasks, added as they become known (all of them
    // when the batch starts, where the list is complete by then).
    void AddToTotal(double clipLengthSec) { m_totalSeconds += clipLengthSec; }
    // clipLengthSec 0: not known yet (LearnLength).
    void StartTask(int row, double clipLengthSec);
    // The length of a task that started before it was known: its bar, and
    // the batch's once the task is over, count it from now on.
    void LearnLength(int row, double clipLengthSec);
    // A chunk of the task's encoder output: a larger reported time moves the
    // task on. Both percentages are recomputed even when the chunk reports
    // nothing new; a length of 0 leaves its percentage alone, and a
    // percentage that cannot be shown ends the update, so it and the ones
    // after it keep their last values.
    void Update(int row, const QByteArray &chunk);
    // The task's whole length counts as done; it leaves the running ones.
    void FinishTask(int row);

    // The task's own bar; 0 for a task that is not running.
    int CurrentPercent(int row) const { return m_running.value(row).percent; }
    int TotalPercent() const { return m_totalPercent; }

private:
    struct Running
    {
        double seconds = 0; // the clip's length
        double reached = 0; // the largest time reported
        int percent = 0;
    };

    double m_totalSeconds = 0;
    double m_doneSeconds = 0;
    QHash<int, Running> m_running;
    // Tasks that ended before their length was known.
    QSet<int> m_endedUnmeasured;
    int m_totalPercent = 0;
};
