/*
 * Holds a conversion mid-stream. The clip is copied to path and two FIFOs are made beside it. A
 * generated shell script takes ffmpeg's place; in any call of more than four arguments it swaps
 * the copy's path for the data pipe. A /bin/sh feeder writes the clip's first half into the data
 * pipe and then blocks reading the gate pipe. Release writes one newline to the gate, and the
 * feeder then streams the rest. Environment points the encoder program at the script and tells the
 * script which path to swap and which real ffmpeg to run.
 */
#include "HeldInput.h"

#include "TestClips.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HeldInput::HeldInput(const QString &clip, const QString &path)
{
    const QString pipe = path + QStringLiteral(".pipe");
    const QString gate = path + QStringLiteral(".gate");
    const QString ffmpeg = path + QStringLiteral(".ffmpeg");
    // Removing leftovers first lets QFile::copy and mkfifo succeed after an earlier run was killed
    // before its destructor ran.
    for (const QString &leftover : {path, pipe, gate, ffmpeg})
        QFile::remove(leftover);
    // More than a probe's four words: the conversion, whose input is the
    // copy's path, reads the pipe in its place.
    QFile script(ffmpeg);
    // Any failure here returns with every member path still empty, so Path() is empty and Release
    // returns false.
    if (!QFile::copy(clip, path) || mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0 ||
        mkfifo(QFile::encodeName(gate).constData(), 0600) != 0 ||
        !script.open(QIODevice::WriteOnly) ||
        script.write("#!/bin/sh\n"
                     "if [ \"$#\" -gt 4 ]; then\n"
                     "    for word; do\n"
                     "        shift\n"
                     "        if [ \"$word\" = \"$KORVEL_HELD_INPUT\" ]; then\n"
                     "            set -- \"$@\" \"$KORVEL_HELD_PIPE\"\n"
                     "        else\n"
                     "            set -- \"$@\" \"$word\"\n"
                     "        fi\n"
                     "    done\n"
                     "fi\n"
                     "exec \"$KORVEL_HELD_FFMPEG\" \"$@\"\n") < 0 ||
        !script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner))
        return;
    script.close();
    m_path = path;
    m_pipe = pipe;
    m_gate = gate;
    m_ffmpeg = ffmpeg;
    // The shell opens the pipe, not this process: opening a pipe to write
    // waits until its reader, ffmpeg, opens it.
    m_feeder.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec > \"$4\"; head -c \"$1\" \"$2\"; read _ < \"$3\"; "
                                   "exec tail -c +\"$(($1 + 1))\" \"$2\""),
                    QStringLiteral("feeder"), QString::number(QFileInfo(clip).size() / 2), clip,
                    m_gate, m_pipe});
    // The words after "feeder" become $1 to $4: half the clip's size, the clip, the gate and the
    // pipe. For a 1001-byte clip, head sends bytes 1 to 500 and tail starts at byte 501, so each
    // byte goes once. A feeder that cannot start clears m_path.
    if (!m_feeder.waitForStarted())
        m_path.clear();
}

HeldInput::~HeldInput()
{
    // The feeder may be blocked opening the pipe or reading the gate; it is killed and then waited
    // for so it is reaped before the QProcess is destroyed.
    if (m_feeder.state() != QProcess::NotRunning) {
        m_feeder.kill();
        m_feeder.waitForFinished();
    }
    // Entries left empty by a failed constructor are skipped.
    for (const QString &made : {m_path, m_pipe, m_gate, m_ffmpeg}) {
        if (!made.isEmpty())
            QFile::remove(made);
    }
}

QProcessEnvironment HeldInput::Environment() const
{
    // The system environment is kept so the script and the encoder program still find PATH and the
    // rest.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The encoder program's ffmpeg variable names the script. The three held variables name the
    // copy to replace, the pipe to read instead, and the real ffmpeg that TestClips::Ffmpeg()
    // picks.
    environment.insert(QStringLiteral("KORVEL_FFMPEG"), m_ffmpeg);
    environment.insert(QStringLiteral("KORVEL_HELD_INPUT"), m_path);
    environment.insert(QStringLiteral("KORVEL_HELD_PIPE"), m_pipe);
    environment.insert(QStringLiteral("KORVEL_HELD_FFMPEG"), TestClips::Ffmpeg());
    return environment;
}

bool HeldInput::Release(int timeoutMs)
{
    if (m_path.isEmpty())
        return false;
    // Opened without waiting: that fails until the feeder waits at the gate.
    const QByteArray gate = QFile::encodeName(m_gate);
    int opened = -1;
    if (!QTest::qWaitFor(
            [&] {
                // With O_NONBLOCK, the open fails with ENXIO while nothing has the gate open for
                // reading, rather than blocking. Any other errno ends the wait at once, and the
                // open is then reported as failed below.
                opened = open(gate.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return opened >= 0 || errno != ENXIO;
            },
            timeoutMs) ||
        opened < 0)
        return false;
    // One newline satisfies the feeder's read, after which it execs tail for the rest of the clip.
    const bool written = write(opened, "\n", 1) == 1;
    close(opened);
    return written;
}
