#pragma once

#include "BatchProgress.h"
#include "ConversionTask.h"
#include "process/EncoderProcess.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class BatchTasks;
class SleepLock;

// The batch: converts every task of the list, top to bottom, with one run
// of the encoder each, and ends with the cancel, failure or completion end.
// It is driven by the event loop (the encoder's output and exit) and tells
// what happens through its signals; Start returns at once. The window runs
// one task at a time; a front end may let several run at once, each output
// name still chosen once.
class ConversionBatch : public QObject
{
    Q_OBJECT

public:
    enum State { Idle = 0, Running = 1, CancelRequested = 2 };
    enum class Outcome { Completed, Cancelled, StartFailed };

    struct TaskEnd
    {
        int row = -1;
        TaskStatus status = TaskStatus::Complete;
        QString inputFile;
        // Where the output is: the name the encoder saved under.
        QString outputPath;
        // Why a task failed; for a complete task, why its output does not
        // have the name it was planned to have; empty otherwise.
        QString reason;
        // The encoder's last lines, for a failed task.
        QStringList lines;
        // Converted by an interrupted run of the batch and passed over.
        bool earlier = false;
    };

    struct BatchEnd
    {
        Outcome outcome = Outcome::Completed;
        int taskCount = 0;
        int converted = 0;
        int failed = 0;
        int stopped = 0;
        double seconds = 0;
        // When the encoder could not be started: the message that says so.
        QString startError;
        // Stopped because the program is closing: nothing is to be shown.
        bool quiet = false;

        int NotRun() const { return taskCount - converted - failed - stopped; }
    };

    using ProcessFactory = std::function<std::unique_ptr<EncoderProcess>()>;
    // replace: whether an existing output may be replaced (EncoderCommand).
    using CommandBuilder = std::function<EncoderCommand(
        const QString &inputPath, const QString &argumentText, const QString &trimText,
        const QString &outputPath, bool replace)>;

    explicit ConversionBatch(BatchTasks &tasks, QObject *parent = nullptr);
    // Kills and reaps the encoders that still run.
    ~ConversionBatch() override;

    // The program passes EncoderProcess::Create and EncoderCommand::Conversion;
    // tests pass their own. Without a factory every start fails.
    void SetProcessFactory(ProcessFactory factory);
    void SetCommandBuilder(CommandBuilder builder);
    // How many tasks run at once; one unless set.
    void SetMaxRunningTasks(int count);

    int RunState() const { return m_runState; }
    bool IsRunning() const { return m_runState != Idle; }

    // argumentText: the profile's encoder arguments, the same for every task.
    // converted: the outputs an interrupted run of this batch left, by input
    // file; their tasks are passed over as complete. False, and nothing
    // happens, while a batch runs.
    bool Start(const QString &encoderPath, const QString &argumentText,
               const QHash<QString, QString> &converted = {});
    // The Stop button: while running, records the request and kills the
    // encoders; the batch then takes the cancel end. Otherwise nothing.
    void Stop();
    // As Stop, without the cancel message: the program is closing.
    void StopQuietly();
    // Tasks that were not ready (BatchTasks::TaskReady) may be now.
    void TasksReady();

    // What the batch would run for the task at row now: where its output
    // goes and the encoder's command line. Numbered names are chosen against
    // the output folder as it is at the moment of the call and the outputs
    // this batch has written or is writing.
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

Q_SIGNALS:
    void batchStarted();
    void taskStarted(int row, const QString &inputFile, const QString &outputPath);
    // A task's bar and the batch's; currentPercent 0 for a task that is over
    // while another follows.
    void progressChanged(int row, int currentPercent, int totalPercent);
    void taskEnded(const ConversionBatch::TaskEnd &end);
    void batchEnded(const ConversionBatch::BatchEnd &end);

private:
    struct TaskRun;

    TaskPlan PlanTask(int row, const ConversionTask &task, const QString &argumentText) const;
    // Counts the lengths of the tasks whose times have become known.
    void CountReadyTasks();
    // Starts what may start; ends the batch when nothing runs or waits.
    void StartTasks();
    // False when the encoder could not be started; the batch then ends.
    bool StartTask(int row);
    void PassConverted(int row, const QString &outputPath);
    // The task's length as far as the batch knows it: 0 until counted.
    double CountedLength(int row, const ConversionTask &task) const;
    void TaskOutput(int row, const QByteArray &chunk);
    void TaskOutputEnded(int row);
    void TaskFinished(int row, const EncoderProcess::ExitStatus &status);
    void EndTask(TaskEnd end);
    // Kills every running encoder; each tells its end later.
    void TerminateRunning();
    void EndBatch(Outcome outcome, const QString &startError = QString());

    BatchTasks &m_tasks;
    ProcessFactory m_processFactory;
    CommandBuilder m_commandBuilder;
    int m_maxRunning = 1;

    int m_runState = Idle;
    bool m_quietCancel = false;
    QString m_encoderPath;
    QString m_argumentText;
    QHash<QString, QString> m_converted;
    int m_nextRow = 0;
    // The row whose taskStarted is being told, or -1.
    int m_startingRow = -1;
    int m_taskCount = 0;
    QSet<int> m_countedRows;
    std::map<int, std::unique_ptr<TaskRun>> m_running;
    BatchProgress m_progress;
    BatchEnd m_end;
    QString m_startError;
    QElapsedTimer m_clock;
    std::unique_ptr<SleepLock> m_awake;
    // The outputs of this batch's tasks, written or being written.
    QSet<QString> m_written;
};

Q_DECLARE_METATYPE(ConversionBatch::TaskEnd)
Q_DECLARE_METATYPE(ConversionBatch::BatchEnd)
