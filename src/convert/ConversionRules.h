#pragma once

#include "ConversionTask.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

// The decisions the batch takes for one task, free of any window.
namespace ConversionRules {

// outputDir + newName + outputExt, a separator between folder and name.
QString PlainOutputPath(const ConversionTask &task, const QString &outputDir,
                        const QString &outputExt);

// Where the task's output goes. The plain name is outputDir + newName +
// outputExt. The numbered name outputDir + newName + "_" + (row + 1) +
// outputExt takes its place when the plain name is taken and overwrite is
// off, and always when the plain name is the input file itself. With
// overwrite off no taken name is ever chosen: when the numbered name is
// taken too, "_2", "_3", ... is appended to it until the name is free. A
// symbolic link takes its name whether or not its target exists.
// writtenByBatch: the outputs the batch has written so far. Overwriting is
// for files from before: a name among them is taken as if overwrite were off,
// so one task never replaces another's output.
QString OutputPath(const ConversionTask &task, int row, const QString &outputDir,
                   const QString &outputExt, bool overwrite,
                   const QSet<QString> &writtenByBatch = {});

// The name the encoder saved the output under: the path its last line
// `wmaspi: saved as "PATH"` names, when that is plannedPath or a numbered
// name made from it (plannedPath's name with "_N" before its extension,
// possibly more than once); plannedPath otherwise.
QString SavedOutputPath(const QByteArray &encoderOutputEnd, const QString &plannedPath);

// " -ss " StartTime when the task starts later than its source, then
// " -t " and the clip length in whole seconds (halves to even) when it is
// shorter than the source; empty for an untrimmed task.
QString TrimArguments(const ConversionTask &task);

// The seconds in an encoder progress report: the text that begins one
// character after the first "time" and runs to the next blank, read with "."
// as the decimal point whatever the locale. Nothing when the chunk holds no
// such report or the text is not a finite number.
std::optional<double> ProgressTime(const QByteArray &chunk);

// part / whole * 100 rounded halves to even and capped at 100; nothing when
// whole is 0 or the result is negative (a bar refuses such a position).
std::optional<int> Percent(double part, double whole);

} // namespace ConversionRules
