#include "TaskSources.h"

#include "app/FileNameBytes.h"
#include "app/InputTypes.h"
#include "app/NameBytes.h"
#include "app/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace TaskSources {
namespace {

// A mask's wildcards are "*" and an extension; a name's bytes match when
// they end in one of them, ASCII letters of any case.
bool matchesMask(const QByteArray &name, const QString &inputMask)
{
    for (const QString &wildcard : inputMask.split(u';', Qt::SkipEmptyParts)) {
        const QByteArray tail = wildcard.mid(1).toUtf8().toLower();
        if (name.size() > tail.size() && name.right(tail.size()).toLower() == tail)
            return true;
    }
    return false;
}

} // namespace

QStringList ListInputFiles(const QString &folder, const QString &inputMask)
{
    QDir dir(folder);
    // Name filters match without regard to case unless QDir::CaseSensitive
    // is asked for.
    dir.setNameFilters(inputMask.split(u';', Qt::SkipEmptyParts));
    dir.setFilter(QDir::Files);
    QStringList names = dir.entryList();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Names that differ in case alone keep one fixed order.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

QStringList ListUnnamableFiles(const QString &folder, const QString &inputMask)
{
    QList<QByteArray> names;
    // Only the few names that are not text cost a look at their entry.
    for (const QByteArray &name : FileNameBytes::EntryNames(folder)) {
        if (!NameBytes::ToPath(name) && !name.startsWith('.') && matchesMask(name, inputMask) &&
            FileNameBytes::IsRegularFile(folder, name))
            names << name;
    }
    std::sort(names.begin(), names.end());
    QStringList shown;
    const QByteArray prefix = QFile::encodeName(EnsureTrailingSeparator(folder));
    for (const QByteArray &name : std::as_const(names))
        shown << NameBytes::Printable(prefix + name);
    return shown;
}

PathKind Classify(const QString &path, const QStringList &inputExts)
{
    const QFileInfo info(path);
    if (info.isDir())
        return PathKind::Folder;
    if (info.isFile() && InputTypes::IsSupportedFile(path, inputExts))
        return PathKind::SupportedFile;
    return PathKind::Skipped;
}

Expansion ExpandPaths(const QStringList &paths, const QStringList &inputExts)
{
    const QString inputMask = InputTypes::InputMask(inputExts);
    Expansion expansion;
    for (const QString &path : paths) {
        switch (Classify(path, inputExts)) {
        case PathKind::Folder: {
            const QString folder = EnsureTrailingSeparator(QFileInfo(path).absoluteFilePath());
            for (const QString &name : ListInputFiles(folder, inputMask))
                expansion.files << folder + name;
            expansion.unnamable << ListUnnamableFiles(folder, inputMask);
            break;
        }
        case PathKind::SupportedFile:
            expansion.files << QFileInfo(path).absoluteFilePath();
            break;
        case PathKind::Skipped:
            break;
        }
    }
    return expansion;
}

} // namespace TaskSources
