#include "FakeEncoderProcess.h"

#include "FfmpegCommand.h"

#include <QFile>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

ConversionBatch::ProcessFactory FakeEncoder::Factory()
{
    return [this]() -> std::unique_ptr<EncoderProcess> {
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
    std::vector<std::string> args;
    for (const QString &argument : arguments)
        args.push_back(argument.toStdString());
    // The encoder program's own reading decides the form and the output.
    const std::optional<FfmpegCommand> read = FfmpegCommand::FromEncoderArguments(args);
    if (!read)
        return QStringLiteral("the encoder program takes no empty command line");
    const bool probe = read->mode == FfmpegCommand::Mode::Probe;
    if (probe != (m_encoder.form == FakeEncoder::Form::Probe))
        return probe ? QStringLiteral("a probe's command line where a conversion's belongs")
                     : QStringLiteral("a conversion's command line where a probe's belongs");
    const qsizetype inputFlag = arguments.indexOf(QStringLiteral("-i"));
    if (inputFlag < 0 || inputFlag + 1 >= arguments.size())
        return QStringLiteral("no input file after -i");
    run.input = arguments[inputFlag + 1];
    if (probe)
        return {};
    if (read->outputPath.empty())
        return QStringLiteral("no output file after the input");
    run.output = QString::fromStdString(read->outputPath);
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
    m_encoder.runs.append(run);
    if (!unreadable.isEmpty()) {
        m_error = QStringLiteral("The encoder program cannot read its command line (%1): %2")
                      .arg(unreadable, command.arguments.join(u' '));
        QTest::qFail(qPrintable(m_error), __FILE__, __LINE__);
        return StartResult::ProcessFailed;
    }
    m_error = m_script.errorString;
    if (m_script.startResult == StartResult::Started && m_script.writeOutput &&
        !run.output.isEmpty()) {
        QFile output(run.output);
        if (output.open(QIODevice::WriteOnly))
            output.write("converted");
    }
    return m_script.startResult;
}

qint64 FakeEncoderProcess::Read(char *buffer, qint64 maxBytes)
{
    if (m_killed || m_nextChunk >= m_script.chunks.size())
        return -1;
    const QByteArray chunk = m_script.chunks[m_nextChunk++].left(maxBytes);
    std::memcpy(buffer, chunk.constData(), size_t(chunk.size()));
    const int reads = ++m_encoder.runs[m_run].reads;
    if (m_encoder.onRead)
        m_encoder.onRead(m_run, reads);
    return chunk.size();
}

void FakeEncoderProcess::Terminate()
{
    if (!m_killed && m_nextChunk < m_script.chunks.size())
        m_encoder.runs[m_run].killedWhileRunning = true;
    m_killed = true;
}

EncoderProcess::ExitStatus FakeEncoderProcess::Wait()
{
    if (m_killed && m_encoder.runs[m_run].killedWhileRunning)
        return {true, -1};
    return m_script.exitStatus;
}

QString FakeEncoderProcess::ErrorString() const
{
    return m_error;
}
