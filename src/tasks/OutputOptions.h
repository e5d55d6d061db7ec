#pragma once

#include "ltvItemData.h"

#include <QString>

#include <array>

// The output options of one task as the user types them in the output
// editor: a new file name and the start and end of the part to convert.
namespace OutputOptions {

// The editor's rows; they are found by key without regard to letter case.
inline const QString NewFilenameKey = QStringLiteral("New Filename");
inline const QString StartTimeKey = QStringLiteral("Start Time");
inline const QString EndTimeKey = QStringLiteral("End Time");

// What leaving an edited value stores: task as read from its row (numbers
// included), changed in NewName, NewExt, StartTime, EndTime and ClipLength.
// A start or end that is not a time text, or fails its check, is replaced by
// the task's previous one without a word: a start must be at least 0, before
// the end and before the source's end; an end must be after 0, after the
// start and after the source's start; and the part between them must not be
// cut to nothing (CutsToNothing). An end beyond the source is kept.
ltvItemData Validate(const ltvItemData &task, const QString &newFilename, const QString &startTime,
                     const QString &endTime);

// True when converting from startSec to endSec would give an empty file: the
// end is not after the start, or the length, which the encoder is given in
// whole seconds (halves to the even neighbour), comes to no second at all.
bool CutsToNothing(double startSec, double endSec);

// The selectors the options are written back with, in this order; caption,
// length, size and status stay as they are.
constexpr std::array<int, 5> WrittenSelectors = {3, 4, 7, 8, 9};

} // namespace OutputOptions
