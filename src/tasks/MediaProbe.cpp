#include "MediaProbe.h"

#include "convert/EncoderOutputTail.h"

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

ProbeResult MediaProbe::Run(EncoderProcess &process, const QString &encoderPath,
                            const QString &fileName)
{
    const EncoderProcess::StartResult started =
        process.Start(encoderPath, EncoderCommand::Probe(fileName));
    if (started != EncoderProcess::StartResult::Started) {
        ProbeResult result;
        result.start = StartOfEverySource;
        result.startResult = started;
        result.errorString = process.ErrorString();
        result.failure =
            FailureText(encoderPath, QStringLiteral("could not be started"), result.errorString);
        return result;
    }

    // Only the bytes each read returned are kept, and all of them: the
    // encoder's lines may arrive in any number of pieces.
    QByteArray output;
    EncoderOutputTail tail;
    char chunk[ChunkSize];
    for (qint64 got; (got = process.Read(chunk, ChunkSize)) > 0;) {
        if (output.size() < MaxOutputBytes)
            output.append(chunk, got);
        tail.Append(QByteArray(chunk, got));
    }
    // The pipe closes when the encoder ends, unless it handed the pipe on to
    // something that lives on; nothing of it is left running. An encoder
    // that has ended keeps its exit status through the kill.
    process.Terminate();
    const EncoderProcess::ExitStatus exit = process.Wait();
    ProbeResult result = Parse(QString::fromUtf8(output), fileName);
    if (!exit.crashed && exit.exitCode == EncoderCannotRunFfmpeg)
        result.failure =
            FailureText(encoderPath, QStringLiteral("could not run ffmpeg"), tail.LastLines(5));
    return result;
}
