/*
 * Counts elapsed seconds and extrapolates the time left from the percent done.
 */
#include "ProgressClock.h"

#include <cmath>

void ProgressClock::Reset()
{
    m_elapsedSeconds = 0;
    m_remainingSeconds = 0;
}

void ProgressClock::Tick(int totalPercent)
{
    ++m_elapsedSeconds;
    if (totalPercent == 0)
        return;
    const double elapsed = m_elapsedSeconds;
    // Example: 30 s at 25% gives 30 / 0.25 − 30 = 90 s left.
    m_remainingSeconds =
        static_cast<int>(std::nearbyint(elapsed / (totalPercent / 100.0) - elapsed));
}
