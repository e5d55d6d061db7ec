#pragma once

// The batch's clock: one tick a second while the batch handles events, and
// an estimate of the time still needed, assuming each percent of the batch
// takes as long as the percents so far.
class ProgressClock
{
public:
    void Reset();
    // totalPercent: the whole batch's bar (0 to 100). At 0 the estimate
    // keeps its last value.
    void Tick(int totalPercent);

    int ElapsedSeconds() const { return m_elapsedSeconds; }
    int RemainingSeconds() const { return m_remainingSeconds; }

private:
    int m_elapsedSeconds = 0;
    int m_remainingSeconds = 0;
};
