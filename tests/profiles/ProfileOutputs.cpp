/*
 * Lookup tables that turn an ffmpeg encoder name into the codec name ffprobe reports. They also
 * turn an output type into its expected format name, plus a brand or document type. Both tables
 * are function statics, built on the first call. An unknown key yields a default-constructed
 * value: an empty codec, or a Container whose fields are all empty.
 */
#include "ProfileOutputs.h"

#include <QHash>

namespace ProfileOutputs {

QString CodecOfEncoder(const QString &encoder)
{
    // Several encoders share one codec, so the table is keyed by encoder: mpeg4 and libxvid both
    // report mpeg4, and the encoder msmpeg4 reports msmpeg4v3.
    static const QHash<QString, QString> codecs{
        {QStringLiteral("libx264"), QStringLiteral("h264")},
        {QStringLiteral("libx265"), QStringLiteral("hevc")},
        {QStringLiteral("mpeg4"), QStringLiteral("mpeg4")},
        {QStringLiteral("libxvid"), QStringLiteral("mpeg4")},
        {QStringLiteral("msmpeg4v2"), QStringLiteral("msmpeg4v2")},
        {QStringLiteral("msmpeg4"), QStringLiteral("msmpeg4v3")},
        {QStringLiteral("wmv1"), QStringLiteral("wmv1")},
        {QStringLiteral("wmv2"), QStringLiteral("wmv2")},
        {QStringLiteral("mpeg2video"), QStringLiteral("mpeg2video")},
        {QStringLiteral("prores_ks"), QStringLiteral("prores")},
        {QStringLiteral("libvpx"), QStringLiteral("vp8")},
        {QStringLiteral("libvpx-vp9"), QStringLiteral("vp9")},
        {QStringLiteral("aac"), QStringLiteral("aac")},
        {QStringLiteral("libmp3lame"), QStringLiteral("mp3")},
        {QStringLiteral("ac3"), QStringLiteral("ac3")},
        {QStringLiteral("mp2"), QStringLiteral("mp2")},
        {QStringLiteral("pcm_s16le"), QStringLiteral("pcm_s16le")},
        {QStringLiteral("wmav1"), QStringLiteral("wmav1")},
        {QStringLiteral("wmav2"), QStringLiteral("wmav2")},
        {QStringLiteral("libopus"), QStringLiteral("opus")},
        {QStringLiteral("libvorbis"), QStringLiteral("vorbis")},
        {QStringLiteral("flac"), QStringLiteral("flac")}};
    return codecs.value(encoder);
}

Container ContainerOfType(const QString &type)
{
    // mp4 and mov share one format name listing the whole ISO family, so only the brand tells them
    // apart; "qt  " is four characters, with two trailing blanks.
    const QString isoFamily = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
    // webm and mkv likewise share the Matroska format name and differ only in docType.
    const QString matroska = QStringLiteral("matroska,webm");
    // isoFamily and matroska are rebuilt on every call but read only on the first, when the static
    // table is built.
    static const QHash<QString, Container> containers{
        {QStringLiteral("wmv"), {QStringLiteral("asf"), {}, {}}},
        {QStringLiteral("mp4"), {isoFamily, QStringLiteral("isom"), {}}},
        {QStringLiteral("mov"), {isoFamily, QStringLiteral("qt  "), {}}},
        {QStringLiteral("avi"), {QStringLiteral("avi"), {}, {}}},
        {QStringLiteral("mpg"), {QStringLiteral("mpeg"), {}, {}}},
        {QStringLiteral("webm"), {matroska, {}, "webm"}},
        {QStringLiteral("mkv"), {matroska, {}, "matroska"}},
        {QStringLiteral("mp3"), {QStringLiteral("mp3"), {}, {}}}};
    return containers.value(type);
}

} // namespace ProfileOutputs
