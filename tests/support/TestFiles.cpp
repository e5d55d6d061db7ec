/*
 * File helpers for tests. They create empty files from a Qt path or from raw path bytes through
 * POSIX calls, and copy the program's run files into a test folder. They also read and write whole
 * files and make repeatable pseudo-random bytes.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace TestFiles {

bool Touch(const QString &path)
{
    // QFileInfo::path is the parent folder; mkpath succeeds when it already exists.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    // WriteOnly creates the file or truncates it to empty; it closes when file goes out of scope.
    return file.open(QIODevice::WriteOnly);
}

bool TouchBytes(const QByteArray &path)
{
    // The bytes reach open unconverted, so the name need not decode as text.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

bool RemoveBytes(const QByteArray &path)
{
    return ::unlink(path.constData()) == 0;
}

bool CopyProgramFolder(const QString &programDir, const QString &target)
{
    const QDir from(programDir);
    const QDir to(target);
    // mkpath makes target too when it is missing.
    if (!to.mkpath(QStringLiteral("Profiles")))
        return false;
    QStringList names{QStringLiteral("wmaspi.dll"), QStringLiteral("Preferences.ini")};
    // The command-line tool, where the build has made it, finds everything
    // beside itself.
    if (from.exists(QStringLiteral("korvel-batch")))
        names << QStringLiteral("korvel-batch");
    const QStringList profiles = QDir(from.filePath(QStringLiteral("Profiles")))
                                     .entryList({QStringLiteral("*.apf")}, QDir::Files);
    for (const QString &profile : profiles)
        names << QStringLiteral("Profiles/") + profile;
    for (const QString &name : names) {
        // QFile::copy does not overwrite, so a target that already holds one of these files makes
        // this return false.
        if (!QFile::copy(from.filePath(name), to.filePath(name)))
            return false;
    }
    return true;
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    // The marker stands in place of the contents, so a failed read shows in a comparison's output.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray NoiseBytes(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    // Each byte is the low 8 bits of the state after shifts of 13, 17 and 5, so the same seed
    // always yields the same bytes.
    quint32 state = seed; // xorshift32
    for (char &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state & 0xff);
    }
    return bytes;
}

} // namespace TestFiles
