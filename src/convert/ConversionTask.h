#pragma once

#include <QString>

// What the batch needs of one task of the list, read from its row when the
// task starts. Numbers are seconds; -1 stands for a time the probe did not
// find.
struct ConversionTask
{
    QString inputFile;
    QString newName;   // output name without folder and extension
    QString startTime; // where the conversion starts, as a time text
    double lengthSec = 0;
    double sourceStartSec = 0;
    double clipLengthSec = 0;
    double startSec = 0;
};

// The status texts the batch writes into a task's row.
namespace TaskStatus {
inline const QString Converting = QStringLiteral("Converting");
inline const QString Complete = QStringLiteral("Complete");
inline const QString Stop = QStringLiteral("Stop");
// The encoder ended with an error, was killed from outside, wrote no output
// file or could not be started.
inline const QString Failed = QStringLiteral("Failed");
} // namespace TaskStatus
