/*
 * Gives tests file systems and limits that make writes fail. TmpfsMount first moves the calling
 * thread into a private mount namespace, then mounts a sized tmpfs over a folder, can remount it
 * read-only, and detaches it when destroyed. FileSizeLimit lowers the soft RLIMIT_FSIZE and
 * ignores SIGXFSZ, keeping the old limit and handler so its destructor restores them. Nested
 * limits must end in reverse order, since each restores what it saw when made.
 */
#include "FileSystemLimits.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

namespace {

// Once per process: a mount namespace of the thread's own, with nothing
// propagating back to the machine's.
bool EnterPrivateMounts(QString *why)
{
    // -1 means not tried yet; every later call reuses the first call's errno (0 on success)
    // instead of unsharing again.
    static int error = -1;
    if (error < 0) {
        error = 0;
        // Making / recursively private keeps the tmpfs mounts made below from propagating out of
        // the new namespace.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            error = errno;
    }
    if (error != 0)
        *why = QStringLiteral("cannot make a mount namespace: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(error)));
    return error == 0;
}

} // namespace

TmpfsMount::TmpfsMount(const QString &dir, qint64 sizeBytes) : m_dir(dir)
{
    if (!EnterPrivateMounts(&m_why))
        return;
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) !=
        0) {
        m_why = QStringLiteral("cannot mount a tmpfs: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

TmpfsMount::~TmpfsMount()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
}

bool TmpfsMount::MakeReadOnly()
{
    return m_mounted && ::mount(nullptr, QFile::encodeName(m_dir).constData(), nullptr,
                                MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_previous;
    lowered.rlim_cur = rlim_t(bytes);
    m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}
