#include "MediaProbe.h"

#include "process/EncoderOutputTail.h"

#include <QDir>

#include <algorithm>

namespace {

// A probe's output is a few hundred bytes; an encoder gone wrong is not
// allowed to fill the memory.
constexpr qsizetype MaxOutputBytes = 1024 * 1024;

const QString StartOfEverySource = QStringLiteral("00:00:00.0");

// The text from 1-based position i on: a position below 1 counts as 1, one
// beyond the end gives the empty text.
QString From(const QString &text, qsizetype position)
{
    return text.mid(std::max<qsizetype>(position, 1) - 1);
}

// 1-based position of the first occurrence of what, 0 when it is absent.
qsizetype Position(const QString &text, const QString &what)
{
    return text.indexOf(what) + 1;
}

// The text before the first comma, or the empty text without a comma; the
// rest, after that comma, is left in text.
QString TakeField(QString &text)
{
    const qsizetype comma = Position(text, QStringLiteral(","));
    const QString field = comma > 0 ? text.left(comma - 1) : QString();
    text = From(text, comma + 1);
    return field;
}

// The message of a probe that could not run: what went wrong, then the
// reason in the words of whoever gave it.
QString FailureText(const QString &encoderPath, const QString &what, const QString &reason)
{
    QString text = QStringLiteral("The added files show no length or size: the encoder program "
                                  "\"%1\" %2.")
                       .arg(QDir::toNativeSeparators(encoderPath), what);
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    return text;
}

} // namespace

ProbeResult MediaProbe::Parse(const QString &output, const QString &fileName)
{
    ProbeResult result;
    result.start = StartOfEverySource;

    // After the file name as the encoder echoes it; without the echo, from
    // the name's length on.
    QString text = From(output, Position(output, fileName) + fileName.size());

    const qsizetype duration = Position(text, QStringLiteral("Duration"));
    if (duration > 0) {
        text = From(text, duration + 1);
        // Past the colon and the blank after it.
        text = From(text, Position(text, QStringLiteral(":")) + 2);
        result.duration = TakeField(text);

        const qsizetype video = Position(text, QStringLiteral("Video"));
        if (video > 0) {
            text = From(text, video);
            TakeField(text);
            TakeField(text);
            result.frameSize = TakeField(text);
        }
    }
    result.end = result.duration;
    return result;
}

MediaProbe::MediaProbe(ProcessFactory processFactory, QObject *parent)
    : QObject(parent), m_processFactory(std::move(processFactory))
{
    qRegisterMetaType<ProbeResult>();
}

void MediaProbe::Start(const QString &encoderPath, const QString &fileName)
{
    Stop();
    m_encoderPath = encoderPath;
    m_fileName = fileName;
    m_output.clear();
    m_tail = EncoderOutputTail();
    m_process = m_processFactory ? m_processFactory() : nullptr;
    const EncoderProcess::StartResult started =
        m_process ? m_process->Start(m_encoderPath, EncoderCommand::Probe(fileName))
                  : EncoderProcess::StartResult::ProcessFailed;
    if (started != EncoderProcess::StartResult::Started) {
        ProbeResult result;
        result.start = StartOfEverySource;
        result.failure = FailureText(m_encoderPath, QStringLiteral("could not be started"),
                                     m_process ? m_process->ErrorString() : QString());
        m_process.reset();
        // Told from the event loop, as every other end of a probe is.
        QMetaObject::invokeMethod(
            this, [this, result] { Q_EMIT finished(result); }, Qt::QueuedConnection);
        return;
    }
    // Only the bytes each read returned are kept, and all of them: the
    // encoder's lines may arrive in any number of pieces.
    connect(m_process.get(), &EncoderProcess::outputRead, this, [this](const QByteArray &chunk) {
        if (m_output.size() < MaxOutputBytes)
            m_output.append(chunk);
        m_tail.Append(chunk);
    });
    // The pipe closes when the encoder ends, unless it handed the pipe on to
    // something that lives on; nothing of it is left running. An encoder
    // that has ended keeps its exit status through the kill.
    connect(m_process.get(), &EncoderProcess::outputEnded, this,
            [this] { m_process->Terminate(); });
    connect(m_process.get(), &EncoderProcess::finished, this, &MediaProbe::Finish);
}

void MediaProbe::Stop()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    // Killed and reaped as it goes.
    m_process.reset();
}

void MediaProbe::Finish(const EncoderProcess::ExitStatus &exit)
{
    m_process->disconnect(this);
    m_process.release()->deleteLater();
    ProbeResult result = Parse(QString::fromUtf8(m_output), m_fileName);
    if (!exit.crashed && exit.exitCode == EncoderProcess::CannotRunFfmpegExit)
        result.failure =
            FailureText(m_encoderPath, QStringLiteral("could not run ffmpeg"), m_tail.LastLines(5));
    m_output.clear();
    m_tail = EncoderOutputTail();
    Q_EMIT finished(result);
}
