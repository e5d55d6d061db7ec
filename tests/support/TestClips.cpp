/*
 * Builds test media and reads it back. Make runs ffmpeg on two lavfi sources, a test pattern and a
 * 440 Hz sine, of the same length, and waits up to two minutes. Probe opens a file with
 * libavformat in this process and builds a QJsonObject with format and streams entries, which
 * CodecNames and Duration then read. DecodedFrames instead runs the ffprobe program. It uses the
 * one beside Ffmpeg()'s choice, unless its own environment variable names another.
 */
#include "TestClips.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <cstdint>
#include <memory>

namespace TestClips {
namespace {

QString fromEnvironment(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    // A set but empty variable counts as unset and falls back.
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString Ffmpeg()
{
    return fromEnvironment("KORVEL_FFMPEG", QStringLiteral("ffmpeg"));
}

bool Make(const QString &path, double seconds, const QString &frameSize,
          const QStringList &extraArgs, QString *log)
{
    // Three decimals are used, so 0.5 seconds becomes "0.500" in both sources' duration options.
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
    // extraArgs go after -shortest and before the path, so they apply to the output.
    args << extraArgs << path;
    QProcess ffmpeg;
    // Merging stderr into stdout lets one readAll gather everything for *log.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(Ffmpeg(), args);
    // A process that fails to start or runs past 120 s gives false here, but its output is still
    // read into the log.
    const bool finished = ffmpeg.waitForFinished(120000);
    if (log)
        *log = QString::fromUtf8(ffmpeg.readAll());
    return finished && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

QJsonObject Probe(const QString &path)
{
    // Read in this process with the libraries ffprobe is made of: a sweep
    // reads back over a thousand outputs, and an ffprobe start costs more
    // CPU than converting a half-second clip.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {};
    // The guard holds the address of opened, so avformat_close_input runs on every return after
    // this point, including the failure just below.
    const std::unique_ptr<AVFormatContext *, void (*)(AVFormatContext **)> context(
        &opened, avformat_close_input);
    if (avformat_find_stream_info(opened, nullptr) < 0)
        return {};

    QJsonObject tags;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry. Passing the previous tag back
    // continues after it until the call returns null.
    for (const AVDictionaryEntry *tag = nullptr;
         (tag = av_dict_get(opened->metadata, "", tag, AV_DICT_IGNORE_SUFFIX));)
        tags.insert(QString::fromUtf8(tag->key), QString::fromUtf8(tag->value));
    QJsonObject format{{QStringLiteral("format_name"), QString::fromUtf8(opened->iformat->name)},
                       {QStringLiteral("tags"), tags}};
    // Duration is left out when unknown. It is in AV_TIME_BASE units of microseconds, so 2500000
    // becomes "2.500000".
    if (opened->duration != AV_NOPTS_VALUE) {
        format.insert(QStringLiteral("duration"),
                      QString::number(double(opened->duration) / AV_TIME_BASE, 'f', 6));
    }

    QJsonArray streams;
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        const AVCodecParameters *codec = opened->streams[i]->codecpar;
        // Sized to the library's maximum and zeroed, so the string for any tag fits and ends.
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        av_fourcc_make_string(tag, codec->codec_tag);
        QJsonObject stream{
            {QStringLiteral("codec_name"), QString::fromUtf8(avcodec_get_name(codec->codec_id))},
            {QStringLiteral("codec_tag_string"), QString::fromUtf8(tag)}};
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            stream.insert(QStringLiteral("codec_type"), QStringLiteral("video"));
            stream.insert(QStringLiteral("width"), codec->width);
            stream.insert(QStringLiteral("height"), codec->height);
            if (const char *pixelFormat = av_get_pix_fmt_name(AVPixelFormat(codec->format)))
                stream.insert(QStringLiteral("pix_fmt"), QString::fromUtf8(pixelFormat));
            // As ffprobe works it out: the pixels' aspect from the stream or
            // the codec, times the frame's.
            const AVRational pixel =
                av_guess_sample_aspect_ratio(opened, opened->streams[i], nullptr);
            // Skips an unknown pixel aspect (num 0) and zero sizes before dividing.
            if (pixel.num > 0 && codec->width > 0 && codec->height > 0) {
                int width = 0;
                int height = 0;
                // The display aspect is width times pixel num over height times pixel den, reduced
                // with both terms kept to at most 1024*1024. For 720x576 with 16:15 pixels,
                // 11520:8640 reduces to 4:3.
                av_reduce(&width, &height, std::int64_t(codec->width) * pixel.num,
                          std::int64_t(codec->height) * pixel.den, 1024 * 1024);
                stream.insert(QStringLiteral("display_aspect_ratio"),
                              QStringLiteral("%1:%2").arg(width).arg(height));
            }
        } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
            stream.insert(QStringLiteral("codec_type"), QStringLiteral("audio"));
            // sample_rate is stored as a string while channels stays a number.
            stream.insert(QStringLiteral("sample_rate"), QString::number(codec->sample_rate));
            stream.insert(QStringLiteral("channels"), codec->ch_layout.nb_channels);
            char layout[128] = {};
            // A positive return means a description was written; anything else leaves
            // channel_layout out.
            if (av_channel_layout_describe(&codec->ch_layout, layout, sizeof layout) > 0)
                stream.insert(QStringLiteral("channel_layout"), QString::fromUtf8(layout));
        } else if (const char *type = av_get_media_type_string(codec->codec_type)) {
            stream.insert(QStringLiteral("codec_type"), QString::fromUtf8(type));
        }
        streams.append(stream);
    }
    return {{QStringLiteral("format"), format}, {QStringLiteral("streams"), streams}};
}

QStringList CodecNames(const QJsonObject &probe, const QString &codecType)
{
    QStringList names;
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        const QJsonObject object = stream.toObject();
        // A stream without codec_type reads as an empty string and never matches.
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
    // A missing format or duration reads as an empty string, which fails to parse and gives -1.
    return ok ? seconds : -1;
}

QString Ffprobe()
{
    const QString ffmpeg = Ffmpeg();
    // For /opt/ff/bin/ffmpeg the default is /opt/ff/bin/ffprobe; a bare ffmpeg gives the ffprobe
    // on PATH.
    const qsizetype slash = ffmpeg.lastIndexOf(u'/');
    // Unlike fromEnvironment, a variable that is set but empty is returned as it is.
    return qEnvironmentVariable("KORVEL_FFPROBE",
                                slash < 0 ? QStringLiteral("ffprobe")
                                          : ffmpeg.left(slash + 1) + QStringLiteral("ffprobe"));
}

int DecodedFrames(const QString &path)
{
    QProcess probe;
    probe.start(Ffprobe(),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                 QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                 QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    // A start failure, a minute's timeout or a nonzero exit all give -1.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    // With csv=p=0 the output is the bare count, such as "250\n", which trimmed parses to 250.
    const int frames = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? frames : -1;
}

} // namespace TestClips
