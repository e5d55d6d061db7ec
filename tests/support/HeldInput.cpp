#include "HeldInput.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HeldInput::HeldInput(const QString &clip, const QString &path)
{
    const QString gate = path + QStringLiteral(".gate");
    QFile::remove(path);
    QFile::remove(gate);
    if (mkfifo(QFile::encodeName(path).constData(), 0600) != 0 ||
        mkfifo(QFile::encodeName(gate).constData(), 0600) != 0)
        return;
    m_path = path;
    m_gate = gate;
    // The shell opens the pipe, not this process: opening a pipe to write
    // waits until its reader, ffmpeg, opens it.
    m_feeder.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec > \"$4\"; head -c \"$1\" \"$2\"; read _ < \"$3\"; "
                                   "exec tail -c +\"$(($1 + 1))\" \"$2\""),
                    QStringLiteral("feeder"), QString::number(QFileInfo(clip).size() / 2), clip,
                    m_gate, m_path});
    if (!m_feeder.waitForStarted())
        m_path.clear();
}

HeldInput::~HeldInput()
{
    if (m_feeder.state() != QProcess::NotRunning) {
        m_feeder.kill();
        m_feeder.waitForFinished();
    }
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        QFile::remove(m_gate);
    }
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
                opened = open(gate.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return opened >= 0 || errno != ENXIO;
            },
            timeoutMs) ||
        opened < 0)
        return false;
    const bool written = write(opened, "\n", 1) == 1;
    close(opened);
    return written;
}
