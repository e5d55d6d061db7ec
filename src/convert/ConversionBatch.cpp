#include "ConversionBatch.h"

#include "BatchTasks.h"
#include "ConversionRules.h"
#include "SleepInhibitor.h"
#include "process/EncoderOutputTail.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// Progress reports are read from the third chunk on; the first ones hold
// the encoder's banner and the input's description.
constexpr int FirstProgressChunk = 2;
constexpr int DetailLines = 10;
// How long an encoder may still run once its output has ended.
constexpr int LingerLimitMs = 10000;

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The encoder program's own last word on why it stopped: its last line when
// that is one of its own ("wmaspi: ..."), without the prefix.
QString encoderComplaint(const QString &lastLines)
{
    static const QString own = QStringLiteral("wmaspi: ");
    const QString last = lastLines.section(u'\n', -1);
    return last.startsWith(own) ? last.mid(own.size()) : QString();
}

// Why a run whose output ended without a cancel did not convert the task;
// empty when it did.
QString failureReason(const EncoderProcess::ExitStatus &status, const QString &outputPath,
                      const QString &lastLines)
{
    if (status.crashed)
        return QStringLiteral("The encoder was killed or ended abnormally.");
    // A refused argument, a file that may not be replaced: the encoder
    // program says which, in one line.
    if (status.exitCode == EncoderContract::UsageErrorExit || status.exitCode == 1) {
        if (const QString complaint = encoderComplaint(lastLines); !complaint.isEmpty())
            return complaint;
    }
    // The probe of the added files has said this once already; each task
    // says it again in the words the user met there.
    if (status.exitCode == EncoderProcess::CannotRunFfmpegExit)
        return QStringLiteral("The encoder program could not run ffmpeg.");
    if (status.exitCode != 0)
        return QStringLiteral("The encoder ended with exit code %1.").arg(status.exitCode);
    const QFileInfo output(outputPath);
    if (!output.isFile() || output.size() == 0)
        return QStringLiteral("The encoder wrote no output file \"%1\".").arg(outputPath);
    return {};
}

// Said beside "Complete" when the encoder found the name taken at the end.
QString savedNote(const QString &plannedPath, const QString &saved)
{
    return QStringLiteral("\"%1\" was taken while the task converted; the output was saved as "
                          "\"%2\".")
        .arg(fileNameOf(plannedPath), fileNameOf(saved));
}

} // namespace

struct ConversionBatch::TaskRun
{
    ConversionTask task;
    TaskPlan plan;
    std::unique_ptr<EncoderProcess> process;
    EncoderOutputTail tail;
    int chunks = 0;
    bool lingered = false;
    QTimer linger;
};

ConversionBatch::ConversionBatch(BatchTasks &tasks, QObject *parent)
    : QObject(parent), m_tasks(tasks)
{
    qRegisterMetaType<ConversionBatch::TaskEnd>();
    qRegisterMetaType<ConversionBatch::BatchEnd>();
}

ConversionBatch::~ConversionBatch()
{
    // The encoders die with their processes' owners; nothing is told any more.
    blockSignals(true);
    m_running.clear();
}

void ConversionBatch::SetProcessFactory(ProcessFactory factory)
{
    m_processFactory = std::move(factory);
}

void ConversionBatch::SetCommandBuilder(CommandBuilder builder)
{
    m_commandBuilder = std::move(builder);
}

void ConversionBatch::SetMaxRunningTasks(int count)
{
    m_maxRunning = std::max(1, count);
}

QString ConversionBatch::CompletedText()
{
    return QStringLiteral("The coversion is completed successfully.");
}

QString ConversionBatch::CanceledText()
{
    return QStringLiteral("The Coversion is canceled.");
}

bool ConversionBatch::Start(const QString &encoderPath, const QString &argumentText,
                            const QHash<QString, QString> &converted)
{
    if (m_runState != Idle)
        return false;
    // Held until the batch ends, whichever way.
    m_awake = SleepInhibitor::Acquire();
    m_runState = Running;
    m_quietCancel = false;
    m_encoderPath = encoderPath;
    m_argumentText = argumentText;
    m_converted = converted;
    m_nextRow = 0;
    m_taskCount = m_tasks.TaskCount();
    m_countedRows.clear();
    m_progress = BatchProgress();
    m_end = BatchEnd();
    m_end.taskCount = m_taskCount;
    m_written.clear();
    m_clock.start();
    Q_EMIT batchStarted();
    CountReadyTasks();
    StartTasks();
    return true;
}

void ConversionBatch::TasksReady()
{
    if (m_runState != Running)
        return;
    CountReadyTasks();
    StartTasks();
}

void ConversionBatch::CountReadyTasks()
{
    for (int row = 0; row < m_taskCount; ++row) {
        if (!m_countedRows.contains(row) && m_tasks.TaskMeasured(row)) {
            m_countedRows.insert(row);
            const double length = m_tasks.ReadTask(row).clipLengthSec;
            m_progress.AddToTotal(length);
            // A task that started before its file was probed.
            m_progress.LearnLength(row, length);
        }
    }
}

void ConversionBatch::StartTasks()
{
    while (m_runState == Running && int(m_running.size()) < m_maxRunning &&
           m_nextRow < m_taskCount && m_tasks.TaskReady(m_nextRow)) {
        const int row = m_nextRow++;
        const QString converted = m_converted.isEmpty()
                                      ? QString()
                                      : m_converted.value(m_tasks.ReadTask(row).ConvertedKey());
        if (!converted.isEmpty())
            PassConverted(row, converted);
        else if (!StartTask(row))
            return;
    }
    if (!m_running.empty())
        return;
    if (m_runState == CancelRequested)
        EndBatch(Outcome::Cancelled);
    else if (m_runState == Running && m_nextRow >= m_taskCount)
        EndBatch(Outcome::Completed);
}

ConversionBatch::TaskPlan ConversionBatch::PlanTask(int row, const QString &argumentText) const
{
    return PlanTask(row, m_tasks.ReadTask(row), argumentText);
}

ConversionBatch::TaskPlan ConversionBatch::PlanTask(int row, const ConversionTask &task,
                                                    const QString &argumentText) const
{
    TaskPlan plan;
    if (!task.pieceOutput.isEmpty()) {
        plan.outputPath = task.pieceOutput;
        plan.command = EncoderCommand::Arguments(task.pieceArguments);
        return plan;
    }
    const bool overwrite = m_tasks.Overwrite();
    const QString outputDir = m_tasks.OutputDirectory();
    const QString outputExt = m_tasks.OutputExt();
    plan.outputPath =
        ConversionRules::OutputPath(task, row, outputDir, outputExt, overwrite, m_written);
    const QString plain = ConversionRules::PlainOutputPath(task, outputDir, outputExt);
    if (overwrite && m_written.contains(plain)) {
        plan.note = QStringLiteral("\"%1\" holds the output of an earlier task of this batch, "
                                   "which overwriting does not replace; this output is \"%2\".")
                        .arg(fileNameOf(plain), fileNameOf(plan.outputPath));
    }
    if (m_commandBuilder) {
        plan.command =
            m_commandBuilder(task.inputFile, argumentText, ConversionRules::TrimArguments(task),
                             plan.outputPath, overwrite);
    }
    return plan;
}

bool ConversionBatch::StartTask(int row)
{
    auto run = std::make_unique<TaskRun>();
    run->task = m_tasks.ReadTask(row);
    run->plan = PlanTask(row, run->task, m_argumentText);
    // Reserved from now on: a task running beside it takes another name.
    m_written.insert(run->plan.outputPath);
    m_startingRow = row;
    Q_EMIT taskStarted(row, run->task.inputFile, run->plan.outputPath);
    m_startingRow = -1;
    // Stopped as it was told: the task ends stopped before it ran, then the
    // batch.
    if (m_runState != Running) {
        EndTask({row, TaskStatus::Stop, run->task.inputFile, run->plan.outputPath, {}, {}});
        if (m_running.empty())
            EndBatch(Outcome::Cancelled);
        return false;
    }

    run->process = m_processFactory ? m_processFactory() : nullptr;
    EncoderProcess::StartResult started = EncoderProcess::StartResult::ProcessFailed;
    QString startError = QStringLiteral("No encoder process layer is available.");
    if (run->process && m_commandBuilder) {
        started = run->process->Start(m_encoderPath, run->plan.command);
        startError = run->process->ErrorString();
    }
    if (started != EncoderProcess::StartResult::Started) {
        // The task did not convert: saying "Converting" after the batch has
        // ended would be false.
        EndTask(
            {row, TaskStatus::Failed, run->task.inputFile, run->plan.outputPath, startError, {}});
        m_startError = started == EncoderProcess::StartResult::PipeFailed
                           ? QStringLiteral("Error On CreatePipe()")
                           : QStringLiteral("Error on CreateProcess()");
        // The tasks beside it stop; the batch ends once they have.
        m_runState = CancelRequested;
        m_quietCancel = true;
        TerminateRunning();
        if (m_runState == CancelRequested && m_running.empty())
            EndBatch(Outcome::StartFailed, m_startError);
        return false;
    }

    EncoderProcess *process = run->process.get();
    m_progress.StartTask(row, CountedLength(row, run->task));
    run->linger.setSingleShot(true);
    run->linger.setInterval(LingerLimitMs);
    connect(&run->linger, &QTimer::timeout, this, [this, row] {
        const auto found = m_running.find(row);
        if (found == m_running.end() || m_runState == CancelRequested)
            return;
        found->second->lingered = true;
        found->second->process->Terminate();
    });
    connect(process, &EncoderProcess::outputRead, this,
            [this, row](const QByteArray &chunk) { TaskOutput(row, chunk); });
    connect(process, &EncoderProcess::outputEnded, this, [this, row] { TaskOutputEnded(row); });
    connect(process, &EncoderProcess::finished, this,
            [this, row](const EncoderProcess::ExitStatus &status) { TaskFinished(row, status); });
    m_running.emplace(row, std::move(run));
    return true;
}

void ConversionBatch::PassConverted(int row, const QString &outputPath)
{
    const ConversionTask task = m_tasks.ReadTask(row);
    // Its output is this batch's as much as the ones written now.
    m_written.insert(outputPath);
    m_progress.StartTask(row, CountedLength(row, task));
    m_progress.FinishTask(row);
    TaskEnd end{row, TaskStatus::Complete, task.inputFile, outputPath, {}, {}};
    end.earlier = true;
    EndTask(end);
}

double ConversionBatch::CountedLength(int row, const ConversionTask &task) const
{
    return m_countedRows.contains(row) ? task.clipLengthSec : 0;
}

void ConversionBatch::TaskOutput(int row, const QByteArray &received)
{
    const auto found = m_running.find(row);
    if (found == m_running.end())
        return;
    TaskRun &run = *found->second;
    QByteArray chunk = received;
    // The encoder's text ends at a zero byte, as a C string does.
    if (const qsizetype zero = chunk.indexOf('\0'); zero >= 0)
        chunk.truncate(zero);
    run.tail.Append(chunk);
    if (run.chunks++ >= FirstProgressChunk) {
        m_progress.Update(row, chunk);
        Q_EMIT progressChanged(row, m_progress.CurrentPercent(row), m_progress.TotalPercent());
    }
}

void ConversionBatch::TaskOutputEnded(int row)
{
    // The output has ended; the encoder exits a moment later. One that
    // lingers is stopped once it has lingered too long.
    const auto found = m_running.find(row);
    if (found != m_running.end())
        found->second->linger.start();
}

void ConversionBatch::TaskFinished(int row, const EncoderProcess::ExitStatus &status)
{
    const auto found = m_running.find(row);
    if (found == m_running.end())
        return;
    // The run goes once its signals are done with it.
    std::unique_ptr<TaskRun> run = std::move(found->second);
    m_running.erase(found);
    run->linger.stop();
    run->process->disconnect(this);
    run->process.release()->deleteLater();

    TaskEnd end{row, TaskStatus::Complete, run->task.inputFile, run->plan.outputPath, {}, {}};
    if (m_runState == CancelRequested) {
        end.status = TaskStatus::Stop;
        m_written.remove(run->plan.outputPath);
    } else {
        m_progress.FinishTask(row);
        end.outputPath = ConversionRules::SavedOutputPath(run->tail.Bytes(), run->plan.outputPath);
        const QString reason =
            run->lingered ? QStringLiteral("The encoder was still running %1 seconds after its "
                                           "output ended and was stopped.")
                                .arg(LingerLimitMs / 1000)
                          : failureReason(status, end.outputPath, run->tail.LastLines(1));
        if (reason.isEmpty()) {
            m_written.insert(end.outputPath);
            end.reason = end.outputPath != run->plan.outputPath
                             ? savedNote(run->plan.outputPath, end.outputPath)
                             : run->plan.note;
        } else {
            m_written.remove(run->plan.outputPath);
            end.status = TaskStatus::Failed;
            end.reason = reason;
            const QString lines = run->tail.LastLines(DetailLines);
            if (!lines.isEmpty())
                end.lines = lines.split(u'\n');
        }
    }
    EndTask(end);
    if (m_runState == Running && m_nextRow < m_taskCount)
        Q_EMIT progressChanged(row, 0, m_progress.TotalPercent());
    if (m_runState == CancelRequested && m_running.empty() && !m_startError.isEmpty())
        EndBatch(Outcome::StartFailed, m_startError);
    else
        StartTasks();
}

void ConversionBatch::EndTask(TaskEnd end)
{
    switch (end.status) {
    case TaskStatus::Complete:
        ++m_end.converted;
        break;
    case TaskStatus::Failed:
        ++m_end.failed;
        break;
    case TaskStatus::Stop:
        ++m_end.stopped;
        break;
    case TaskStatus::Converting:
        break;
    }
    Q_EMIT taskEnded(end);
}

void ConversionBatch::Stop()
{
    if (m_runState != Running)
        return;
    m_runState = CancelRequested;
    // Each encoder's end reports its task stopped; with none running the
    // batch ends here.
    TerminateRunning();
    // A task being started ends the batch itself, once it has ended.
    if (m_runState == CancelRequested && m_running.empty() && m_startingRow < 0)
        EndBatch(Outcome::Cancelled);
}

void ConversionBatch::TerminateRunning()
{
    // A process may tell its end while others are still to be told to stop:
    // the list is taken first.
    std::vector<EncoderProcess *> processes;
    for (auto &[row, run] : m_running)
        processes.push_back(run->process.get());
    for (EncoderProcess *process : processes)
        process->Terminate();
}

void ConversionBatch::StopQuietly()
{
    m_quietCancel = true;
    Stop();
}

void ConversionBatch::EndBatch(Outcome outcome, const QString &startError)
{
    BatchEnd end = m_end;
    end.outcome = outcome;
    end.seconds = m_clock.elapsed() / 1000.0;
    end.startError = startError;
    end.quiet = m_quietCancel && outcome == Outcome::Cancelled;
    m_runState = Idle;
    m_startError.clear();
    m_awake.reset();
    Q_EMIT batchEnded(end);
}
