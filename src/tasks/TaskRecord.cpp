/*
 * Moves a task record between the eleven texts of a list row and an ltvItemData, and builds the
 * records for a new task and for conversion. A selector becomes the list of text indices it
 * reaches. Each index names a QString member through a member-pointer table, and six time texts
 * also name a seconds member. ReadRow fills both the text and its number, while WriteRow copies
 * texts only.
 */
#include "TaskRecord.h"

#include "TimeText.h"
#include "app/FileNames.h"

#include <QList>

namespace TaskRecord {
namespace {

// The order must match the row's: index 0 (the caption) is InputFile and index n + 1 is sub-item
// n, so reordering shifts every field.
QString ltvItemData::*const TextFields[TextCount] = {
    &ltvItemData::InputFile,   &ltvItemData::Length,    &ltvItemData::Size,
    &ltvItemData::Status,      &ltvItemData::NewName,   &ltvItemData::NewExt,
    &ltvItemData::SourceStart, &ltvItemData::SourceEnd, &ltvItemData::ClipLength,
    &ltvItemData::StartTime,   &ltvItemData::EndTime};

// The number that follows each text, by text index; null where none does.
double ltvItemData::*numberOf(int index)
{
    switch (index) {
    case TextIndex(SubItem::Length):
        return &ltvItemData::LengthSec;
    case TextIndex(SubItem::SourceStart):
        return &ltvItemData::SourceStartSec;
    case TextIndex(SubItem::SourceEnd):
        return &ltvItemData::SourceEndSec;
    case TextIndex(SubItem::ClipLength):
        return &ltvItemData::ClipLengthSec;
    case TextIndex(SubItem::StartTime):
        return &ltvItemData::StartSec;
    case TextIndex(SubItem::EndTime):
        return &ltvItemData::EndSec;
    default:
        return nullptr;
    }
}

// The row texts a selector reaches, by index.
QList<int> textsOf(int selector)
{
    if (selector == WholeRow) {
        QList<int> all;
        for (int index = 0; index < TextCount; ++index)
            all.append(index);
        return all;
    }
    // Selector 9 (EndTime) gives index 10, the last; selector 10 gives 11, which is not below
    // TextCount and so reaches nothing, as does -3.
    if (selector >= Caption && TextIndex(selector) < TextCount)
        return {TextIndex(selector)};
    return {};
}

} // namespace

void ReadRow(const RowTexts &row, int selector, ltvItemData &data)
{
    for (int index : textsOf(selector)) {
        data.*TextFields[index] = row[index];
        // The record's numbers mark a text that is no time (an unknown
        // length's "N/A") with -1.
        if (double ltvItemData::*number = numberOf(index))
            data.*number = TimeTextToSeconds(row[index]).value_or(-1);
    }
}

void WriteRow(const ltvItemData &data, int selector, RowTexts &row)
{
    for (int index : textsOf(selector))
        row[index] = data.*TextFields[index];
}

// Both lengths take the probe's duration and both time pairs its start and end, so a new task
// clips the whole file. Only texts are set here.
ltvItemData ForNewTask(const QString &fileName, const ProbeResult &probe, const QString &outputExt)
{
    ltvItemData data;
    data.InputFile = fileName;
    data.Length = probe.duration;
    data.Size = probe.frameSize;
    data.Status = QStringLiteral("OK");
    data.NewName = StripFileExt(ExtractFileName(fileName));
    data.NewExt = outputExt;
    data.SourceStart = probe.start;
    data.SourceEnd = probe.end;
    data.ClipLength = probe.duration;
    data.StartTime = probe.start;
    data.EndTime = probe.end;
    return data;
}

// The seconds fields are only meaningful when data was read whole.
ConversionTask ForConversion(const ltvItemData &data)
{
    ConversionTask task;
    task.inputFile = data.InputFile;
    task.newName = data.NewName;
    task.startTime = data.StartTime;
    task.lengthSec = data.LengthSec;
    task.sourceStartSec = data.SourceStartSec;
    task.clipLengthSec = data.ClipLengthSec;
    task.startSec = data.StartSec;
    return task;
}

} // namespace TaskRecord
