#include "OutputOptions.h"

#include "TimeText.h"
#include "app/FileNames.h"

#include <cmath>

namespace OutputOptions {

bool CutsToNothing(double startSec, double endSec)
{
    // The length as the task's row keeps it, in tenths. Every text the
    // formatting gives reads back; one that did not would be a part of
    // nothing.
    const double clip = TimeTextToSeconds(SecondsToTimeText(endSec - startSec)).value_or(0);
    return !(endSec > startSec) || std::nearbyint(clip) < 1;
}

ltvItemData Validate(const ltvItemData &task, const QString &newFilename, const QString &startTime,
                     const QString &endTime)
{
    ltvItemData result = task;
    result.NewName = StripFileExt(newFilename);
    result.NewExt = ExtractFileExt(newFilename);

    // A text that is no time stands for the task's previous value. A time
    // of its own, negative ones included, goes through the checks below.
    double start = TimeTextToSeconds(startTime).value_or(task.StartSec);
    double end = TimeTextToSeconds(endTime).value_or(task.EndSec);
    // The end check sees the start as its own check left it, so a start and
    // an end typed together are judged against each other.
    // A part of less than half a second would reach the encoder as "-t 0",
    // an empty file; the whole of a short source is converted whole (no -t).
    const auto cutsToNothing = [&task](double a, double b) {
        return CutsToNothing(a, b) && !(a == task.SourceStartSec && b == task.SourceEndSec);
    };
    if (!(start >= 0) || start >= end || start >= task.SourceEndSec || cutsToNothing(start, end))
        start = task.StartSec;
    if (!(end > 0) || end <= start || end <= task.SourceStartSec || cutsToNothing(start, end))
        end = task.EndSec;

    result.StartTime = SecondsToTimeText(start);
    result.EndTime = SecondsToTimeText(end);
    result.ClipLength = SecondsToTimeText(end - start);
    return result;
}

} // namespace OutputOptions
