#include "BatchProgress.h"

#include "ConversionRules.h"

void BatchProgress::StartTask(double clipLengthSec)
{
    m_taskSeconds = clipLengthSec;
    m_currentSeconds = 0;
}

void BatchProgress::Update(const QByteArray &chunk)
{
    const std::optional<double> reported = ConversionRules::ProgressTime(chunk);
    if (reported && *reported > m_currentSeconds)
        m_currentSeconds = *reported;
    // A position the bar refuses (a negative one, from a length the probe
    // could not read) ends the update: the total keeps its value as well.
    if (m_taskSeconds != 0) {
        const auto current = ConversionRules::Percent(m_currentSeconds, m_taskSeconds);
        if (!current)
            return;
        m_currentPercent = *current;
    }
    if (m_totalSeconds != 0) {
        if (const auto total =
                ConversionRules::Percent(m_doneSeconds + m_currentSeconds, m_totalSeconds))
            m_totalPercent = *total;
    }
}

void BatchProgress::FinishTask()
{
    m_doneSeconds += m_taskSeconds;
}
