#include "FakeEncoderProcess.h"

#include <QFile>

#include <cstring>

ConversionBatch::ProcessFactory FakeEncoder::Factory()
{
    return [this]() -> std::unique_ptr<EncoderProcess> {
        const qsizetype next = runs.size();
        const FakeEncoderScript script = next < scripts.size() ? scripts[next] : defaultScript;
        return std::make_unique<FakeEncoderProcess>(*this, script);
    };
}

EncoderCommand FakeEncoder::Command(const QString &inputPath, const QString &argumentText,
                                    const QString &trimText, const QString &outputPath)
{
    const QChar quote(u'"');
    EncoderCommand command;
    command.text = QStringLiteral(" -y -i ") + quote + inputPath + quote + argumentText + trimText +
                   u' ' + quote + outputPath + quote;
    command.arguments = {inputPath, argumentText, trimText, outputPath};
    return command;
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

EncoderProcess::StartResult FakeEncoderProcess::Start(const QString &program,
                                                      const EncoderCommand &command)
{
    m_run = int(m_encoder.runs.size());
    m_encoder.runs.append({program, command, 0, false});
    if (m_script.startResult == StartResult::Started && m_script.writeOutput) {
        QFile output(command.arguments.value(3));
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
    return m_script.errorString;
}
