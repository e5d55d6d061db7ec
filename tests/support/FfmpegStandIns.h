#pragma once

#include <QProcessEnvironment>
#include <QString>

// Stand-ins for ffmpeg, named to the encoder program by KORVEL_FFMPEG: shell
// scripts that run the real one, for runs whose course a test must hold
// whatever the load on the machine.
namespace FfmpegStandIns {

// Writes dir/name: an ffmpeg that loops the input of every run whose
// arguments hold match (an empty match: of every run) endlessly
// (-stream_loop -1), and runs every other as the real one does. Such a
// conversion is at work, reports its progress and ends on a signal as
// ffmpeg does, but never ends by itself, so a test may stop it when it
// likes. The path, or an empty text when it cannot be written.
QString WriteEndless(const QString &dir, const QString &name, const QString &match);

// The environment of this process with ffmpeg as the encoder program's
// ffmpeg, and the real ffprobe, which it would otherwise look for beside
// the stand-in.
QProcessEnvironment Environment(const QString &ffmpeg);

} // namespace FfmpegStandIns
