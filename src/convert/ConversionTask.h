#pragma once

#include <QString>
#include <QStringList>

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
    // A piece of a file converted in chunks (ChunkPlan): the encoder
    // program's arguments as they stand, and the one file they write, never
    // under another name. Empty for a task that converts a file whole.
    QString pieceOutput;
    QStringList pieceArguments;

    // What an interrupted run's record of converted tasks knows this task by.
    const QString &ConvertedKey() const { return pieceOutput.isEmpty() ? inputFile : pieceOutput; }
};

// The states the batch gives a task.
enum class TaskStatus {
    Converting,
    Complete,
    Stop,
    // The encoder ended with an error, was killed from outside, wrote no
    // output file or could not be started.
    Failed,
};

// What a task's row shows in each state.
QString StatusText(TaskStatus status);
