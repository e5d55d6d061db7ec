#include "ConversionBatch.h"

#include "BatchProgress.h"
#include "ConversionFrontEnd.h"
#include "ConversionRules.h"
#include "EncoderOutputTail.h"
#include "SleepInhibitor.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

constexpr qint64 ChunkSize = 4095;
// Progress reports are read from the third chunk on; the first ones hold
// the encoder's banner and the input's description.
constexpr int FirstProgressChunk = 2;
constexpr int DetailLines = 10;
// While the encoder is silent (starting, or finishing its last frames) the
// front end handles events at least this often.
constexpr int SilentWaitMs = 25;
// How long an encoder may still run once its output has ended.
constexpr int LingerLimitMs = 10000;

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Why a run whose output ended without a cancel did not convert the task;
// empty when it did.
QString failureReason(const EncoderProcess::ExitStatus &status, const QString &outputPath)
{
    if (status.crashed)
        return QStringLiteral("The encoder was killed or ended abnormally.");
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

ConversionBatch::ConversionBatch(ConversionFrontEnd &frontEnd) : m_frontEnd(frontEnd) {}

ConversionBatch::~ConversionBatch() = default;

void ConversionBatch::SetProcessFactory(ProcessFactory factory)
{
    m_processFactory = std::move(factory);
}

void ConversionBatch::SetCommandBuilder(CommandBuilder builder)
{
    m_commandBuilder = std::move(builder);
}

QString ConversionBatch::CompletedText()
{
    return QStringLiteral("The coversion is completed successfully.");
}

QString ConversionBatch::CanceledText()
{
    return QStringLiteral("The Coversion is canceled.");
}

ConversionBatch::Outcome ConversionBatch::Run(const QString &encoderPath,
                                              const QString &argumentText)
{
    if (m_runState != Idle)
        return Outcome::NotStarted;
    // Held until Run returns, whichever way the batch ends.
    const std::unique_ptr<SleepLock> awake = SleepInhibitor::Acquire();
    m_frontEnd.ShowRunDisplay();
    m_runState = Running;
    m_quietCancel = false;
    m_failedCount = 0;
    m_written.clear();
    m_frontEnd.StartClock();

    BatchProgress progress;
    const int taskCount = m_frontEnd.TaskCount();
    for (int row = 0; row < taskCount; ++row)
        progress.AddToTotal(m_frontEnd.ReadTask(row).clipLengthSec);

    for (int row = 0; row < taskCount; ++row) {
        m_frontEnd.ProcessEvents();
        // A Stop between two tasks finds no encoder to kill; without this
        // test the next task would run to its end before the batch noticed.
        if (m_runState == CancelRequested) {
            CancelEnd(-1);
            return Outcome::Cancelled;
        }
        switch (RunTask(row, encoderPath, argumentText, progress)) {
        case TaskEnd::Cancelled:
            CancelEnd(row);
            return Outcome::Cancelled;
        case TaskEnd::StartFailed:
            FailureEnd();
            return Outcome::Failed;
        case TaskEnd::Done:
            break;
        }
        if (row != taskCount - 1) {
            progress.ResetCurrentPercent();
            m_frontEnd.ShowProgress(progress.CurrentPercent(), progress.TotalPercent());
        }
    }
    if (m_runState == Running)
        Completion(taskCount);
    return Outcome::Completed;
}

ConversionBatch::TaskPlan ConversionBatch::PlanTask(int row, const QString &argumentText) const
{
    return PlanTask(row, m_frontEnd.ReadTask(row), argumentText);
}

ConversionBatch::TaskPlan ConversionBatch::PlanTask(int row, const ConversionTask &task,
                                                    const QString &argumentText) const
{
    TaskPlan plan;
    const bool overwrite = m_frontEnd.Overwrite();
    const QString outputDir = m_frontEnd.OutputDirectory();
    plan.outputPath = ConversionRules::OutputPath(task, row, outputDir, m_frontEnd.OutputExt(),
                                                  overwrite, m_written);
    const QString plain = ConversionRules::PlainOutputPath(task, outputDir, m_frontEnd.OutputExt());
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

ConversionBatch::TaskEnd ConversionBatch::RunTask(int row, const QString &encoderPath,
                                                  const QString &argumentText,
                                                  BatchProgress &progress)
{
    const ConversionTask task = m_frontEnd.ReadTask(row);
    const TaskPlan plan = PlanTask(row, task, argumentText);
    const QString &outputPath = plan.outputPath;
    m_frontEnd.SetTaskOutput(row, outputPath);
    m_frontEnd.SetTaskStatus(row, TaskStatus::Converting, QString());
    m_frontEnd.ShowConvertingFile(fileNameOf(task.inputFile));

    m_process = m_processFactory ? m_processFactory() : nullptr;
    EncoderProcess::StartResult started = EncoderProcess::StartResult::ProcessFailed;
    QString startError = QStringLiteral("No encoder process layer is available.");
    if (m_process && m_commandBuilder) {
        started = m_process->Start(encoderPath, plan.command);
        startError = m_process->ErrorString();
    }
    if (started != EncoderProcess::StartResult::Started) {
        m_process.reset();
        m_frontEnd.ShowMessage(started == EncoderProcess::StartResult::PipeFailed
                                   ? QStringLiteral("Error On CreatePipe()")
                                   : QStringLiteral("Error on CreateProcess()"),
                               QString());
        // The task did not convert: saying "Converting" after the batch has
        // ended would be false.
        m_frontEnd.SetTaskStatus(row, TaskStatus::Failed, startError);
        return TaskEnd::StartFailed;
    }

    progress.StartTask(task.clipLengthSec);
    EncoderOutputTail tail;
    char buffer[ChunkSize];
    for (int chunkCount = 0;; ++chunkCount) {
        m_frontEnd.ProcessEvents();
        // A Stop handled here kills the encoder and closes its pipe, which
        // ends the wait.
        while (!m_process->WaitForOutput(SilentWaitMs))
            m_frontEnd.ProcessEvents();
        const qint64 count = m_process->Read(buffer, ChunkSize);
        if (count < 0)
            break;
        QByteArray chunk(buffer, count);
        // The encoder's text ends at a zero byte, as a C string does.
        if (const qsizetype zero = chunk.indexOf('\0'); zero >= 0)
            chunk.truncate(zero);
        tail.Append(chunk);
        if (chunkCount >= FirstProgressChunk) {
            progress.Update(chunk);
            m_frontEnd.ShowProgress(progress.CurrentPercent(), progress.TotalPercent());
        }
    }
    // The output has ended; the encoder exits a moment later. One that
    // lingers is waited for with events handled, so Stop still acts, and is
    // stopped once it has lingered too long.
    bool lingered = false;
    QElapsedTimer sinceOutputEnded;
    sinceOutputEnded.start();
    while (!m_process->WaitForExit(SilentWaitMs)) {
        m_frontEnd.ProcessEvents();
        if (!lingered && m_runState != CancelRequested &&
            sinceOutputEnded.hasExpired(LingerLimitMs)) {
            lingered = true;
            m_process->Terminate();
        }
    }
    const EncoderProcess::ExitStatus status = m_process->Wait();
    m_process->Terminate();
    m_process.reset();
    if (m_runState == CancelRequested)
        return TaskEnd::Cancelled;

    progress.FinishTask();
    const QString reason =
        lingered ? QStringLiteral("The encoder was still running %1 seconds after its output "
                                  "ended and was stopped.")
                       .arg(LingerLimitMs / 1000)
                 : failureReason(status, outputPath);
    if (reason.isEmpty()) {
        const QString saved = ConversionRules::SavedOutputPath(tail.Bytes(), outputPath);
        m_written.insert(saved);
        m_frontEnd.SetTaskOutput(row, saved);
        m_frontEnd.SetTaskStatus(row, TaskStatus::Complete,
                                 saved != outputPath ? savedNote(outputPath, saved) : plan.note);
    } else {
        ++m_failedCount;
        const QString lines = tail.LastLines(DetailLines);
        m_frontEnd.SetTaskStatus(row, TaskStatus::Failed,
                                 lines.isEmpty() ? reason : reason + u'\n' + lines);
    }
    return TaskEnd::Done;
}

void ConversionBatch::Stop()
{
    if (m_runState != Running)
        return;
    m_runState = CancelRequested;
    if (m_process)
        m_process->Terminate();
}

void ConversionBatch::StopQuietly()
{
    m_quietCancel = true;
    Stop();
}

void ConversionBatch::CancelEnd(int row)
{
    m_frontEnd.StopClock();
    if (row >= 0)
        m_frontEnd.SetTaskStatus(row, TaskStatus::Stop, QString());
    if (!m_quietCancel)
        m_frontEnd.ShowMessage(CanceledText(), QStringLiteral("Cancel"));
    m_frontEnd.ShowIdleDisplay();
    m_runState = Idle;
}

void ConversionBatch::FailureEnd()
{
    m_frontEnd.StopClock();
    m_frontEnd.ShowIdleDisplay();
    m_runState = Idle;
}

void ConversionBatch::Completion(int taskCount)
{
    m_frontEnd.StopClock();
    const CompletionOptions options = m_frontEnd.Completion();
    if (options.turnOff || options.exit) {
        // The progress display stays in view while the program closes.
        if (options.turnOff)
            m_frontEnd.PowerOff();
        m_frontEnd.CloseProgram();
        m_runState = Idle;
        return;
    }
    const QString text =
        m_failedCount == 0
            ? CompletedText()
            : QStringLiteral("The conversion is completed, but %1 of %2 tasks failed. "
                             "Point at a \"Failed\" status to see the encoder's last lines.")
                  .arg(m_failedCount)
                  .arg(taskCount);
    m_frontEnd.ShowMessage(text, QStringLiteral("Complete"));
    if (options.openDir)
        m_frontEnd.OpenOutputDirectory();
    m_runState = Idle;
    m_frontEnd.ShowIdleDisplay();
}
