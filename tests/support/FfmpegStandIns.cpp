/*
 * Writes shell scripts that run the real ffmpeg with their arguments, looping the input endlessly
 * when the arguments hold a given text, and builds an environment that points the encoder program
 * at such a script.
 */
#include "FfmpegStandIns.h"

#include "EncoderScripts.h"
#include "TestClips.h"

#include <QFile>

namespace FfmpegStandIns {
namespace {

QByteArray shellQuoted(const QString &text)
{
    // Wraps text in single quotes and writes each inner quote as '\'' so the shell takes it
    // literally: it's becomes 'it'\''s'.
    return "'" + QFile::encodeName(text).replace("'", "'\\''") + "'";
}

} // namespace

QString WriteEndless(const QString &dir, const QString &name, const QString &match)
{
    const QByteArray ffmpeg = shellQuoted(TestClips::Ffmpeg());
    // The match is quoted inside the case pattern, so it is compared as plain text, with the stars
    // around it allowing anything on either side.
    return EncoderScripts::Write(dir, name,
                                 "case \"$*\" in\n*" + shellQuoted(match) + "*) exec " + ffmpeg +
                                     " -stream_loop -1 \"$@\" ;;\nesac\nexec " + ffmpeg +
                                     " \"$@\"");
}

QProcessEnvironment Environment(const QString &ffmpeg)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_FFMPEG"), ffmpeg);
    environment.insert(QStringLiteral("KORVEL_FFPROBE"), TestClips::Ffprobe());
    return environment;
}

} // namespace FfmpegStandIns
