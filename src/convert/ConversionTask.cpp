/*
 * Maps each task status to the fixed word its row shows.
 */
#include "ConversionTask.h"

QString StatusText(TaskStatus status)
{
    switch (status) {
    case TaskStatus::Converting:
        return QStringLiteral("Converting");
    case TaskStatus::Complete:
        return QStringLiteral("Complete");
    case TaskStatus::Stop:
        return QStringLiteral("Stop");
    case TaskStatus::Failed:
        break;
    }
    // Failed breaks to here, as does any value outside the enum, so every input returns a text.
    return QStringLiteral("Failed");
}
