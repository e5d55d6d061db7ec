/*
 * FakeEncoder::Factory makes one FakeEncoderProcess per run, and each process follows the script
 * at the index its run will take. Start reads the command line, records a Run in the shared
 * FakeEncoder and schedules the first Step. Each Step hands on one chunk per timer tick until none
 * is left or the run was killed. End then emits outputEnded once and sends finished on a later
 * turn of the event loop. Terminate marks the kill and ends at once. Each process finds its record
 * in the encoder's runs through m_run, and the encoder counts the processes alive.
 */
#include "FakeEncoderProcess.h"
#include "StringLists.h"

#include "EncoderContract.h"
#include "FfmpegCommand.h"

#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <string>
#include <vector>

ConversionBatch::ProcessFactory FakeEncoder::Factory()
{
    return [this]() -> std::unique_ptr<EncoderProcess> {
        // The number of runs started so far picks the script, so two processes made before either
        // starts follow the same script.
        const qsizetype next = runs.size();
        const FakeEncoderScript script = next < scripts.size() ? scripts[next] : defaultScript;
        return std::make_unique<FakeEncoderProcess>(*this, script);
    };
}

FakeEncoderProcess::FakeEncoderProcess(FakeEncoder &encoder, FakeEncoderScript script)
    : m_encoder(encoder), m_script(std::move(script))
{
    ++m_encoder.liveProcesses;
}

FakeEncoderProcess::~FakeEncoderProcess()
{
    --m_encoder.liveProcesses;
}

QString FakeEncoderProcess::ReadCommandLine(const QStringList &arguments,
                                            FakeEncoder::Run &run) const
{
    const std::vector<std::string> args = StringLists::ToStd(arguments);
    // The encoder program's own reading decides the form and the output.
    const std::optional<FfmpegCommand> read = FfmpegCommand::FromEncoderArguments(args);
    if (!read)
        return QStringLiteral("the encoder program takes no empty command line");
    const bool probe = read->mode == FfmpegCommand::Mode::Probe;
    // The mode read from the command line must match the form the encoder was set to expect.
    if (probe != (m_encoder.form == FakeEncoder::Form::Probe))
        return probe ? QStringLiteral("a probe's command line where a conversion's belongs")
                     : QStringLiteral("a conversion's command line where a probe's belongs");
    // Only the first "-i" names the input.
    const qsizetype inputFlag = arguments.indexOf(QStringLiteral("-i"));
    if (inputFlag < 0 || inputFlag + 1 >= arguments.size())
        return QStringLiteral("no input file after -i");
    run.input = arguments[inputFlag + 1];
    if (probe) {
        for (const std::string &input : read->probedPaths)
            run.probedInputs << QString::fromStdString(input);
        return {};
    }
    if (read->outputPath.empty())
        return QStringLiteral("no output file after the input");
    run.output = QString::fromStdString(read->outputPath);
    // The options are the arguments between the input and the last one: for "-i a -c x out",
    // inputFlag is 0 and mid(2, 5 - 0 - 3) gives "-c x".
    run.options = arguments.mid(inputFlag + 2, arguments.size() - inputFlag - 3);
    run.replace = read->replace;
    return {};
}

EncoderProcess::StartResult FakeEncoderProcess::Start(const QString &program,
                                                      const EncoderCommand &command)
{
    m_run = int(m_encoder.runs.size());
    FakeEncoder::Run run;
    run.program = program;
    run.command = command;
    const QString unreadable = ReadCommandLine(command.arguments, run);
    // Recorded even when unreadable, so a test sees every run that was tried.
    m_encoder.runs.append(run);
    if (!unreadable.isEmpty()) {
        m_error = QStringLiteral("The encoder program cannot read its command line (%1): %2")
                      .arg(unreadable, command.arguments.join(u' '));
        // Marks the current test as failed, then reports the start as failed to the caller.
        QTest::qFail(qPrintable(m_error), __FILE__, __LINE__);
        return StartResult::ProcessFailed;
    }
    m_error = m_script.errorString;
    // Only a started run with an output file writes the word "converted" to it.
    if (m_script.startResult == StartResult::Started && m_script.writeOutput &&
        !run.output.isEmpty()) {
        QFile output(run.output);
        if (output.open(QIODevice::WriteOnly))
            output.write("converted");
    }
    // A group probe prints nothing until the end, then one framed summary per input: the joined
    // chunks with "<input>" replaced, preceded by the frame line, the summary's size and a
    // newline.
    if (run.probedInputs.size() > 1) {
        QByteArray printed;
        for (const QString &input : std::as_const(run.probedInputs)) {
            QByteArray summary = m_script.chunks.join();
            summary.replace("<input>", input.toUtf8());
            printed += EncoderContract::GroupSummaryLine + QByteArray::number(summary.size()) +
                       '\n' + summary;
        }
        // The same number of reads, the summaries in the last of them, as
        // many as they take.
        const qsizetype reads = m_script.chunks.size();
        // With three chunks, this leaves two empty reads, followed by the printed text in pieces
        // of at most ReadSize.
        m_script.chunks.fill(QByteArray(), std::max<qsizetype>(0, reads - 1));
        for (qsizetype at = 0; at < printed.size(); at += ReadSize)
            m_script.chunks << printed.mid(at, ReadSize);
    }
    if (m_script.startResult == StartResult::Started) {
        m_running = true;
        QTimer::singleShot(m_encoder.chunkDelayMs, this, &FakeEncoderProcess::Step);
    }
    return m_script.startResult;
}

void FakeEncoderProcess::Step()
{
    // A Step queued before the output ended does nothing.
    if (!m_running || m_outputEnded)
        return;
    if (m_killed || m_nextChunk >= m_script.chunks.size()) {
        End();
        return;
    }
    QByteArray chunk = m_script.chunks[m_nextChunk++];
    chunk.replace("<input>", m_encoder.runs[m_run].input.toUtf8());
    // Each read hands on at most ReadSize bytes; the rest of a longer chunk is dropped.
    chunk.truncate(ReadSize);
    const int reads = ++m_encoder.runs[m_run].reads;
    // The read count passed on starts at 1 for the first chunk.
    if (m_encoder.onRead)
        m_encoder.onRead(m_run, reads);
    // The reader may have stopped the run meanwhile: a killed child says
    // nothing more.
    if (m_killed)
        return;
    Q_EMIT outputRead(chunk);
    QTimer::singleShot(m_encoder.chunkDelayMs, this, &FakeEncoderProcess::Step);
}

void FakeEncoderProcess::End()
{
    if (m_outputEnded)
        return;
    m_outputEnded = true;
    Q_EMIT outputEnded();
    // The exit is told from the event loop, as a child is reaped after its
    // output has ended.
    QTimer::singleShot(0, this, [this] {
        m_running = false;
        // The {true, -1} status replaces the script's exit only when Terminate came with chunks
        // still unread; a kill after the last chunk keeps the script's status.
        const ExitStatus status = m_killed && m_encoder.runs[m_run].killedWhileRunning
                                      ? ExitStatus{true, -1}
                                      : m_script.exitStatus;
        Q_EMIT finished(status);
    });
}

void FakeEncoderProcess::Terminate()
{
    if (!m_running)
        return;
    // Only the first Terminate during a run's output marks it; a later call finds m_running false
    // once finished has been sent.
    if (!m_killed && m_nextChunk < m_script.chunks.size())
        m_encoder.runs[m_run].killedWhileRunning = true;
    m_killed = true;
    End();
}

QString FakeEncoderProcess::ErrorString() const
{
    return m_error;
}
