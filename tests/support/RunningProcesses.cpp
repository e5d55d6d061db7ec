/*
 * Scans /proc for process ids. WithArgumentContaining matches a text against each NUL-separated
 * argument in cmdline, and ChildrenOf matches the parent id in stat. Both leave out zombies by
 * reading the state letter in stat. GoneWithin polls WithArgumentContaining every 20 ms until it
 * finds nothing or the deadline passes. A file that cannot be opened, as when a process ends
 * mid-scan, reads as empty.
 */
#include "RunningProcesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace RunningProcesses {
namespace {

QByteArray ReadProcFile(const QString &pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The state letter follows the command name in parentheses, which may itself
// hold blanks and parentheses.
bool IsZombie(const QByteArray &stat)
{
    // The last ')' is the name's closing parenthesis even when the name holds one. In "12 (a) b) Z
    // 1", the letter two bytes after it is Z.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) == "Z";
}

} // namespace

QList<qint64> WithArgumentContaining(const QString &text)
{
    const QByteArray needle = text.toUtf8();
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // cmdline separates arguments with NUL bytes, so splitting on '\0' yields each argument
        // whole, blanks included.
        const QList<QByteArray> arguments = ReadProcFile(entry, "cmdline").split('\0');
        for (const QByteArray &argument : arguments) {
            // stat is read only once an argument matches, and break keeps a pid from being added
            // once per matching argument.
            if (argument.contains(needle) && !IsZombie(ReadProcFile(entry, "stat"))) {
                pids << pid;
                break;
            }
        }
    }
    return pids;
}

QList<qint64> ChildrenOf(qint64 parent)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QByteArray stat = ReadProcFile(entry, "stat");
        // "pid (name) state ppid ...", the name possibly holding blanks.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // After the name, fields[0] is the state and fields[1] the parent id. In "7 (sh) S 42 7",
        // 42 is compared.
        if (fields.size() > 1 && fields[1].toLongLong() == parent && !IsZombie(stat))
            pids << pid;
    }
    return pids;
}

bool GoneWithin(const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!WithArgumentContaining(text).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace RunningProcesses
