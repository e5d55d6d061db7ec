#include "MediaProbe.h"

#include "EncoderContract.h"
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
    Run(encoderPath, {fileName}, false);
}

void MediaProbe::StartGroup(const QString &encoderPath, const QStringList &fileNames)
{
    Run(encoderPath, fileNames, true);
}

void MediaProbe::Run(const QString &encoderPath, const QStringList &fileNames, bool group)
{
    Stop();
    m_encoderPath = encoderPath;
    m_fileNames = fileNames.isEmpty() ? QStringList{QString()} : fileNames;
    m_group = group;
    m_output.clear();
    m_tail = EncoderOutputTail();
    m_process = m_processFactory ? m_processFactory() : nullptr;
    const EncoderCommand command = m_fileNames.size() == 1
                                       ? EncoderCommand::Probe(m_fileNames.front())
                                       : EncoderCommand::ProbeGroup(m_fileNames);
    const EncoderProcess::StartResult started = m_process
                                                    ? m_process->Start(m_encoderPath, command)
                                                    : EncoderProcess::StartResult::ProcessFailed;
    if (started != EncoderProcess::StartResult::Started) {
        const QString failure = FailureText(m_encoderPath, QStringLiteral("could not be started"),
                                            m_process ? m_process->ErrorString() : QString());
        m_process.reset();
        // Told from the event loop, as every other end of a probe is.
        QMetaObject::invokeMethod(
            this, [this, failure] { FinishFailed(failure); }, Qt::QueuedConnection);
        return;
    }
    // Only the bytes each read returned are kept, and all of them: the
    // encoder's lines may arrive in any number of pieces.
    connect(m_process.get(), &EncoderProcess::outputRead, this, [this](const QByteArray &chunk) {
        if (m_output.size() < MaxOutputBytes * m_fileNames.size())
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
    if (!exit.crashed && exit.exitCode == EncoderProcess::CannotRunFfmpegExit) {
        FinishFailed(FailureText(m_encoderPath, QStringLiteral("could not run ffmpeg"),
                                 m_tail.LastLines(5)));
        return;
    }
    QList<ProbeResult> results =
        m_fileNames.size() == 1
            ? QList<ProbeResult>{Parse(QString::fromUtf8(m_output), m_fileNames.front())}
            : ParseGroup(m_output, m_fileNames);
    Tell(results);
}

void MediaProbe::FinishFailed(const QString &failure)
{
    QList<ProbeResult> results;
    for (qsizetype i = 0; i < m_fileNames.size(); ++i) {
        ProbeResult result = Parse(QString(), m_fileNames[i]);
        result.failure = failure;
        results << result;
    }
    Tell(results);
}

void MediaProbe::Tell(const QList<ProbeResult> &results)
{
    m_output.clear();
    m_tail = EncoderOutputTail();
    if (m_group)
        Q_EMIT groupFinished(results);
    else
        Q_EMIT finished(results.front());
}

QList<ProbeResult> MediaProbe::ParseGroup(const QByteArray &output, const QStringList &fileNames)
{
    const QByteArrayView frameLine(EncoderContract::GroupSummaryLine);
    const QByteArrayView text(output);
    QList<ProbeResult> results;
    qsizetype at = 0;
    for (const QString &fileName : fileNames) {
        QString summary;
        if (text.sliced(at).startsWith(frameLine)) {
            const qsizetype digits = at + frameLine.size();
            const qsizetype lineEnd = text.indexOf('\n', digits);
            bool ok = false;
            const qsizetype size =
                lineEnd < 0 ? 0 : text.sliced(digits, lineEnd - digits).toLongLong(&ok);
            if (ok && size >= 0 && size <= text.size() - (lineEnd + 1)) {
                summary = QString::fromUtf8(text.sliced(lineEnd + 1, size));
                at = lineEnd + 1 + size;
            }
        }
        results << Parse(summary, fileName);
    }
    return results;
}
