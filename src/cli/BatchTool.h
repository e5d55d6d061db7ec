#pragma once

#include "BatchArguments.h"
#include "ChunkedRun.h"
#include "app/ProgramPlaces.h"
#include "convert/ConversionBatch.h"

#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

class BatchConsole;
class BatchJournal;
class ConversionBatch;
class EncoderProcess;
class TaskAdding;
class TaskTable;
struct AddingReport;

// korvel-batch from its command line to its exit status: the preferences
// and profiles the window uses (the program folder's, or the user's in an
// installed copy), the task list built by the program's own adding, and the
// same batch the window runs, driven by the event loop. Files are probed
// ahead of the encodes, several at once, and a task starts as soon as its
// own file is probed.
class BatchTool : public QObject
{
    Q_OBJECT

public:
    // After a signal the status is 128 + its number, as a shell reports it.
    enum ExitStatus { Converted = 0, TasksFailed = 1, UsageError = 2, InterruptedBase = 128 };

    // places: where the encoder, the profiles and the preferences are.
    BatchTool(ProgramPlaces places, std::FILE *out, std::FILE *err, QObject *parent = nullptr);
    ~BatchTool() override;

    // Begins what the command line asks; finished follows from the event
    // loop. unnamable: the arguments that name no file (ProgramArguments).
    void Start(const QStringList &arguments, const QHash<QString, QString> &unnamable = {});
    // A signal asked the run to stop (Ctrl+C, a hang-up, a termination): the
    // probes and the encoders stop, and the run ends with 128 + signal.
    void Interrupt(int signal);

Q_SIGNALS:
    void finished(int exitStatus);

private:
    int Run(const QStringList &arguments);
    int Usage(const QString &problem);
    int ListProfiles();
    int ShowProfile(const QString &name);
    // --resume --journal FILE without files: the run the journal records.
    int ResumeRecordedRun(const BatchArguments &arguments);
    // Sets the conversion up and starts it; the exit status when it ended
    // before anything had to wait, else -1.
    int Convert(const BatchArguments &arguments);
    // Starts the run's journal, with what the interrupted run converted when
    // it resumes: those outputs by input file, or the usage error when the
    // journal there is not this run's.
    Result<QHash<QString, QString>> BeginJournal(const QString &profileName);
    void RecordTaskEnd(const ConversionBatch::TaskEnd &end);
    // Says which arguments add nothing before the list is made.
    void ReportSkippedArguments(const QStringList &paths);
    void AddingReported(const AddingReport &report);
    // A row's file is probed: its times are set, and its task may start.
    void TaskFilled(int row);
    // Filled first, a row's file is probed: its times count from now on.
    void TaskProbed(int row);
    void AddingFinished();
    // Every file long enough is scanned: the tasks are made and started.
    void ChunksScanned();
    void JoinEnded(const ChunkedRun::JoinEnd &end);
    void JoinsIdle();
    void BatchEnded(const ConversionBatch::BatchEnd &end);
    void PrintDryRun();
    // Asks the encoder program whether it takes the first task's arguments.
    void CheckArguments();
    void Finish(int exitStatus);
    int Ending() const { return m_skipped > 0 ? TasksFailed : Converted; }
    void Warn(const QString &text);

    ProgramPlaces m_places;
    QString m_encoderPath;
    std::FILE *m_out;
    std::FILE *m_err;
    QHash<QString, QString> m_unnamable;

    QStringList m_commandLine;
    BatchArguments m_arguments;
    QString m_argumentText;
    QString m_profileName;
    int m_chunkLength = 0;
    int m_joinsFailed = 0;
    int m_skipped = 0;
    int m_interruption = 0;
    bool m_finished = false;
    // The run goes on from the event loop.
    bool m_waiting = false;
    std::unique_ptr<TaskTable> m_tasks;
    std::unique_ptr<BatchConsole> m_console;
    std::unique_ptr<TaskAdding> m_adding;
    std::unique_ptr<ConversionBatch> m_batch;
    std::unique_ptr<EncoderProcess> m_check;
    std::unique_ptr<BatchJournal> m_journal;
    // Held for the run's life: no second run of the same journal at once.
    std::unique_ptr<QLockFile> m_runLock;
    std::unique_ptr<ChunkedRun> m_chunked;
    // The rows of the batch that are pieces of chunked files.
    QSet<int> m_pieceRows;
    // The batch's end, while joins that follow it still run.
    std::optional<ConversionBatch::BatchEnd> m_heldEnd;
    // Rows whose task may start: filled and trimmed.
    QList<bool> m_ready;
    // Rows whose file is probed, when rows are filled before.
    QList<bool> m_measured;
};
