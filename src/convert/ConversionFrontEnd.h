#pragma once

#include "ConversionTask.h"

#include <QString>

// The completion options, read when the last task is done.
struct CompletionOptions
{
    bool turnOff = false;
    bool exit = false;
    bool openDir = false;
};

// What a batch asks of the program around it: the main window, or a front
// end without windows. Every call comes from the thread that runs the batch.
class ConversionFrontEnd
{
public:
    virtual ~ConversionFrontEnd() = default;

    // The task list, rows counted from 0. A row is read when its task starts,
    // so options changed for a later task while the batch runs are used.
    virtual int TaskCount() = 0;
    virtual ConversionTask ReadTask(int row) = 0;
    // detail: why a "Failed" task failed, with the encoder's last lines;
    // empty for every other status.
    virtual void SetTaskStatus(int row, const QString &status, const QString &detail) = 0;
    // Where the task's output goes, told when the task starts, before its
    // "Converting" status.
    virtual void SetTaskOutput(int row, const QString &outputPath)
    {
        Q_UNUSED(row);
        Q_UNUSED(outputPath);
    }

    // Options, read at the moment they are needed.
    virtual QString OutputDirectory() = 0;
    virtual QString OutputExt() = 0; // the loaded profile's type with its dot
    virtual bool Overwrite() = 0;
    virtual CompletionOptions Completion() = 0;

    // The progress display: cleared and shown when the batch starts, the
    // idle display shown again when it ends (not when the program closes).
    virtual void ShowRunDisplay() = 0;
    virtual void ShowIdleDisplay() = 0;
    virtual void ShowConvertingFile(const QString &fileName) = 0;
    virtual void ShowProgress(int currentPercent, int totalPercent) = 0;
    // The clock of elapsed and remaining time: reset and started, stopped.
    virtual void StartClock() = 0;
    virtual void StopClock() = 0;

    // Handles what the user did meanwhile; a Stop arrives here.
    virtual void ProcessEvents() = 0;
    // A message the user acknowledges; an empty caption means the program's
    // title.
    virtual void ShowMessage(const QString &text, const QString &caption) = 0;

    // The completion actions.
    virtual void PowerOff() = 0;
    virtual void CloseProgram() = 0;
    virtual void OpenOutputDirectory() = 0;
};
