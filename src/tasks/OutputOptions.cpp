#include "OutputOptions.h"

#include "TimeText.h"
#include "app/FileNames.h"

namespace OutputOptions {

ltvItemData Validate(const ltvItemData &task, const QString &newFilename, const QString &startTime,
                     const QString &endTime)
{
    ltvItemData result = task;
    result.NewName = StripFileExt(newFilename);
    result.NewExt = ExtractFileExt(newFilename);

    double start = TimeTextToSeconds(startTime);
    double end = TimeTextToSeconds(endTime);
    if (start == -1)
        start = task.StartSec;
    if (end == -1)
        end = task.EndSec;
    // The end check sees the start as its own check left it, so a start and
    // an end typed together are judged against each other.
    if (!(start >= 0) || start >= end || start >= task.SourceEndSec)
        start = task.StartSec;
    if (!(end > 0) || end <= start || end <= task.SourceStartSec)
        end = task.EndSec;

    result.StartTime = SecondsToTimeText(start);
    result.EndTime = SecondsToTimeText(end);
    result.ClipLength = SecondsToTimeText(end - start);
    return result;
}

} // namespace OutputOptions
