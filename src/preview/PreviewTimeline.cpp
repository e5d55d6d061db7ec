#include "PreviewTimeline.h"

#include <algorithm>
#include <limits>

namespace PreviewTimeline {
namespace {

// Tick marks a bar shows at most; the pane's bar is about 230 pixels wide.
constexpr int MaxTicks = 30;

} // namespace

int WholeSeconds(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    return int(std::min<qint64>(seconds, std::numeric_limits<int>::max()));
}

qint64 SeekTargetMs(int position, int rangeEnd, qint64 stopMs)
{
    if (rangeEnd <= 0 || stopMs <= 0)
        return 0;
    const qint64 x = std::clamp(position, 0, rangeEnd);
    // Split so that position × stop cannot overflow on a very long file.
    return stopMs / rangeEnd * x + stopMs % rangeEnd * x / rangeEnd;
}

int TickInterval(int rangeEnd)
{
    if (rangeEnd <= MaxTicks)
        return 1;
    return (rangeEnd + MaxTicks - 1) / MaxTicks;
}

} // namespace PreviewTimeline
