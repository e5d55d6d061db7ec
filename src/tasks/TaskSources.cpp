#include "TaskSources.h"

#include "app/InputTypes.h"
#include "app/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace TaskSources {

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

PathKind Classify(const QString &path, const QStringList &inputExts)
{
    const QFileInfo info(path);
    if (info.isDir())
        return PathKind::Folder;
    if (info.isFile() && InputTypes::IsSupportedFile(path, inputExts))
        return PathKind::SupportedFile;
    return PathKind::Skipped;
}

QStringList ExpandPaths(const QStringList &paths, const QStringList &inputExts)
{
    const QString inputMask = InputTypes::InputMask(inputExts);
    QStringList files;
    for (const QString &path : paths) {
        switch (Classify(path, inputExts)) {
        case PathKind::Folder: {
            const QString folder = EnsureTrailingSeparator(QFileInfo(path).absoluteFilePath());
            for (const QString &name : ListInputFiles(folder, inputMask))
                files << folder + name;
            break;
        }
        case PathKind::SupportedFile:
            files << QFileInfo(path).absoluteFilePath();
            break;
        case PathKind::Skipped:
            break;
        }
    }
    return files;
}

} // namespace TaskSources
