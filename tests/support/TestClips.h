#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Small media files made at test time with ffmpeg's lavfi sources, and what
// ffprobe reads back from a file. No media file is ever committed.
namespace TestClips {

// The ffmpeg and ffprobe the tests use: $KORVEL_FFMPEG / $KORVEL_FFPROBE, or
// the ones on PATH.
QString Ffmpeg();
QString Ffprobe();

// Writes a clip of the given length with a test picture of the given size
// and a sine tone; the container follows the file's extension. extraArgs go
// before the output path (codec choices, for example). Returns false, with
// ffmpeg's output in *log, when ffmpeg fails.
bool Make(const QString &path, double seconds, const QString &frameSize,
          const QStringList &extraArgs = {}, QString *log = nullptr);

// ffprobe's -show_format -show_streams JSON for the file; empty when ffprobe
// cannot read it.
QJsonObject Probe(const QString &path);
// Codec names of the file's streams of one type ("video" or "audio").
QStringList CodecNames(const QJsonObject &probe, const QString &codecType);
// The container's duration in seconds, or -1.
double Duration(const QJsonObject &probe);

} // namespace TestClips
