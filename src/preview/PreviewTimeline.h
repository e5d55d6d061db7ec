#pragma once

#include <QtGlobal>

// The preview track bar counts whole seconds; the engine counts
// milliseconds. These rules turn one into the other.
namespace PreviewTimeline {

// Whole seconds of a time in milliseconds, truncated; never below 0, and
// capped to what a slider can hold.
int WholeSeconds(qint64 milliseconds);

// Where releasing the thumb at position on a bar of 0 .. rangeEnd seeks
// to, in milliseconds: position × stop / rangeEnd, truncated. The stop
// position is normally the file's length. A bar of 0 .. 0 (a file shorter
// than a second) seeks to the beginning.
qint64 SeekTargetMs(int position, int rangeEnd, qint64 stopMs);

// The distance between two tick marks on a bar of 0 .. rangeEnd: one a
// second on short files, fewer on long ones so the marks stay apart.
int TickInterval(int rangeEnd);

} // namespace PreviewTimeline
