#pragma once

#include "ConversionTask.h"
#include "EncoderProcess.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class ConversionFrontEnd;
class BatchProgress;

// The batch: converts every task of the front end's list, top to bottom,
// with one run of the encoder each, and ends with the cancel, failure or
// completion end. It runs on the caller's thread and hands control to the
// front end's ProcessEvents before each task and before each read of the
// encoder's output, which is where Stop arrives.
class ConversionBatch
{
public:
    enum State { Idle = 0, Running = 1, CancelRequested = 2 };
    enum class Outcome { NotStarted, Completed, Cancelled, Failed };

    using ProcessFactory = std::function<std::unique_ptr<EncoderProcess>()>;
    // replace: whether an existing output may be replaced (EncoderCommand).
    using CommandBuilder = std::function<EncoderCommand(
        const QString &inputPath, const QString &argumentText, const QString &trimText,
        const QString &outputPath, bool replace)>;

    explicit ConversionBatch(ConversionFrontEnd &frontEnd);
    ~ConversionBatch();

    // The program passes EncoderProcess::Create and EncoderCommand::Conversion;
    // tests pass their own. Without a factory every start fails.
    void SetProcessFactory(ProcessFactory factory);
    void SetCommandBuilder(CommandBuilder builder);

    int RunState() const { return m_runState; }
    bool IsRunning() const { return m_runState != Idle; }
    // Tasks of the last batch that failed.
    int FailedCount() const { return m_failedCount; }

    // argumentText: the profile's encoder arguments, the same for every task.
    // Returns at once with NotStarted while a batch runs.
    Outcome Run(const QString &encoderPath, const QString &argumentText);
    // The Stop button: while running, records the request and kills the
    // encoder; the batch then takes the cancel end. Otherwise nothing.
    void Stop();
    // As Stop, without the cancel message: the program is closing.
    void StopQuietly();

    // What the batch would run for the task at row now: where its output
    // goes and the encoder's command line. Numbered names are chosen against
    // the output folder as it is at the moment of the call and the outputs
    // this batch has written.
    struct TaskPlan
    {
        QString outputPath;
        EncoderCommand command;
        // Why the output does not take the plain name the user would expect
        // with overwriting on; empty otherwise.
        QString note;
    };
    TaskPlan PlanTask(int row, const QString &argumentText) const;

    static QString CompletedText();
    static QString CanceledText();

private:
    enum class TaskEnd { Done, Cancelled, StartFailed };

    TaskPlan PlanTask(int row, const ConversionTask &task, const QString &argumentText) const;
    TaskEnd RunTask(int row, const QString &encoderPath, const QString &argumentText,
                    BatchProgress &progress);
    void CancelEnd(int row);
    void FailureEnd();
    void Completion(int taskCount);

    ConversionFrontEnd &m_frontEnd;
    ProcessFactory m_processFactory;
    CommandBuilder m_commandBuilder;
    std::unique_ptr<EncoderProcess> m_process;
    int m_runState = Idle;
    bool m_quietCancel = false;
    int m_failedCount = 0;
    // The outputs of this batch's tasks so far.
    QSet<QString> m_written;
};
