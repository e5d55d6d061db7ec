#pragma once

#include "MediaProbe.h"
#include "convert/ConversionTask.h"
#include "ltvItemData.h"

#include <QString>

#include <array>

// How a record travels between a task list row and memory. A row holds
// eleven texts: index 0 is the caption, index n + 1 is sub-item n.
namespace TaskRecord {

constexpr int TextCount = 11;
using RowTexts = std::array<QString, TextCount>;

// Selectors of GetItemData and SetItemData: -2 the whole row, -1 the caption,
// n (0 to 9) sub-item n alone; any other selector reaches nothing.
constexpr int WholeRow = -2;
constexpr int Caption = -1;

// The sub-items, each under the selector that reaches it alone.
namespace SubItem {
constexpr int Length = 0;
constexpr int Size = 1;
constexpr int Status = 2;
constexpr int NewName = 3;
constexpr int NewExt = 4;
constexpr int SourceStart = 5;
constexpr int SourceEnd = 6;
constexpr int ClipLength = 7;
constexpr int StartTime = 8;
constexpr int EndTime = 9;
} // namespace SubItem

// Where the text that selector reaches alone (the caption or a sub-item)
// stands in RowTexts.
constexpr int TextIndex(int selector)
{
    return selector + 1;
}
constexpr int CaptionText = TextIndex(Caption);

// Copies the texts the selector reaches from row into data; for every time
// text among them the number too, -1 when the text is not a time text.
void ReadRow(const RowTexts &row, int selector, ltvItemData &data);
// Copies the texts the selector reaches from data into row; the numbers of
// data play no part.
void WriteRow(const ltvItemData &data, int selector, RowTexts &row);

// The record of a task just added for fileName.
ltvItemData ForNewTask(const QString &fileName, const ProbeResult &probe, const QString &outputExt);

// What the batch needs of a record read with its numbers (selector -2).
ConversionTask ForConversion(const ltvItemData &data);

} // namespace TaskRecord
