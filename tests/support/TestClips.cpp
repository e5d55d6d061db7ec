#include "TestClips.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace TestClips {
namespace {

QString fromEnvironment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString Ffmpeg()
{
    return fromEnvironment("KORVEL_FFMPEG", QStringLiteral("ffmpeg"));
}

QString Ffprobe()
{
    return fromEnvironment("KORVEL_FFPROBE", QStringLiteral("ffprobe"));
}

bool Make(const QString &path, double seconds, const QString &frameSize,
          const QStringList &extraArgs, QString *log)
{
    const QString length = QString::number(seconds, 'f', 3);
    QStringList args{QStringLiteral("-nostdin"),
                     QStringLiteral("-v"),
                     QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(frameSize, length),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(length),
                     QStringLiteral("-shortest")};
    args << extraArgs << path;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(Ffmpeg(), args);
    const bool finished = ffmpeg.waitForFinished(120000);
    if (log)
        *log = QString::fromUtf8(ffmpeg.readAll());
    return finished && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

QJsonObject Probe(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(Ffprobe(),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                   QStringLiteral("json"), QStringLiteral("-show_format"),
                   QStringLiteral("-show_streams"), path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

QStringList CodecNames(const QJsonObject &probe, const QString &codecType)
{
    QStringList names;
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        const QJsonObject object = stream.toObject();
        if (object.value(QStringLiteral("codec_type")).toString() == codecType)
            names << object.value(QStringLiteral("codec_name")).toString();
    }
    return names;
}

double Duration(const QJsonObject &probe)
{
    bool ok = false;
    const double seconds = probe.value(QStringLiteral("format"))
                               .toObject()
                               .value(QStringLiteral("duration"))
                               .toString()
                               .toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace TestClips
