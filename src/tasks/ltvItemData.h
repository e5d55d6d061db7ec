#pragma once

#include <QString>

// One task as a value: the eleven texts its row in the task list keeps, and
// the seconds of its six time texts. The row is the task's only store; a
// record is read from it, changed and written back, and then forgotten.
struct ltvItemData
{
    QString InputFile;   // the row's caption: the input file's full path
    QString Length;      // sub-item 0: the length the probe reported
    QString Size;        // sub-item 1: the frame size, leading blank included
    QString Status;      // sub-item 2: "OK", "Converting", "Complete" or "Stop"
    QString NewName;     // sub-item 3: output name without extension
    QString NewExt;      // sub-item 4: output extension with its dot
    QString SourceStart; // sub-item 5: always "00:00:00.0"
    QString SourceEnd;   // sub-item 6: the same text as Length
    QString ClipLength;  // sub-item 7: EndTime minus StartTime
    QString StartTime;   // sub-item 8: where this task's conversion starts
    QString EndTime;     // sub-item 9: where it ends

    // Never kept in the row: a read computes them from the texts above, -1
    // for a text that is not a time text. Writers ignore them.
    double LengthSec = 0;
    double SourceStartSec = 0;
    double SourceEndSec = 0;
    double ClipLengthSec = 0;
    double StartSec = 0;
    double EndSec = 0;
};
