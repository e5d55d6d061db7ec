#pragma once

#include <QByteArray>

// The progress arithmetic of one batch: how far the current task and the
// whole batch have come, in whole percent, from the times the encoder
// reports.
class BatchProgress
{
public:
    // Sum of the clip lengths of all tasks, taken once when the batch starts.
    void AddToTotal(double clipLengthSec) { m_totalSeconds += clipLengthSec; }
    void StartTask(double clipLengthSec);
    // A chunk of encoder output: a larger reported time moves the current
    // task on. Both percentages are recomputed even when the chunk reports
    // nothing new; a length of 0 leaves its percentage alone, and a
    // percentage that cannot be shown ends the update, so it and the ones
    // after it keep their last values.
    void Update(const QByteArray &chunk);
    void FinishTask();
    // The current task's bar goes back to 0 between tasks.
    void ResetCurrentPercent() { m_currentPercent = 0; }

    int CurrentPercent() const { return m_currentPercent; }
    int TotalPercent() const { return m_totalPercent; }
    double CurrentSeconds() const { return m_currentSeconds; }

private:
    double m_totalSeconds = 0;
    double m_doneSeconds = 0;
    double m_taskSeconds = 0;
    double m_currentSeconds = 0;
    int m_currentPercent = 0;
    int m_totalPercent = 0;
};
