/*
 * Reads a folder's entry names as raw bytes through the POSIX directory and stat calls, on Unix
 * only; elsewhere EntryNames is empty and IsRegularFile false. A name from EntryNames is tested by
 * joining it to the encoded folder.
 */
#include "FileNameBytes.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace FileNameBytes {

QList<QByteArray> EntryNames(const QString &folder)
{
    QList<QByteArray> names;
#ifdef Q_OS_UNIX
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
#else
    Q_UNUSED(folder);
#endif
    return names;
}

bool IsRegularFile(const QString &folder, const QByteArray &name)
{
#ifdef Q_OS_UNIX
    struct stat status;
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    // stat, not lstat: a link counts as what it points to, and a dangling link fails.
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
#else
    Q_UNUSED(folder);
    Q_UNUSED(name);
    return false;
#endif
}

} // namespace FileNameBytes
