#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Small media files made at test time with ffmpeg's lavfi sources, and what
// a file holds, read as ffprobe reads it. No media file is ever committed.
namespace TestClips {

// The ffmpeg the tests use: $KORVEL_FFMPEG, or the one on PATH.
QString Ffmpeg();

// Writes a clip of the given length with a test picture of the given size
// and a sine tone; the container follows the file's extension. extraArgs go
// before the output path (codec choices, for example). Returns false, with
// ffmpeg's output in *log, when ffmpeg fails.
bool Make(const QString &path, double seconds, const QString &frameSize,
          const QStringList &extraArgs = {}, QString *log = nullptr);

// What ffprobe's -show_format -show_streams JSON says of the file, in its
// field names: the format's format_name, duration and tags; each stream's
// codec_type, codec_name, codec_tag_string, and width, height, pix_fmt and
// display_aspect_ratio ("4:3") or sample_rate, channels and channel_layout
// ("5.1(side)"). Empty when the file cannot be read.
QJsonObject Probe(const QString &path);
// Codec names of the file's streams of one type ("video" or "audio").
QStringList CodecNames(const QJsonObject &probe, const QString &codecType);
// The container's duration in seconds, or -1.
double Duration(const QJsonObject &probe);

// The ffprobe beside Ffmpeg(), or $KORVEL_FFPROBE.
QString Ffprobe();
// The frames of the file's first video stream, counted by decoding them
// (ffprobe -count_frames); -1 when the file cannot be read.
int DecodedFrames(const QString &path);

} // namespace TestClips
