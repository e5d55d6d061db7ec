#include "ProfileCatalogue.h"

#include "app/Paths.h"

#include <QDir>

namespace {

const QString ProfileExt = QStringLiteral(".apf");

// Position of the dot that starts name's extension, or -1.
qsizetype extensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype separator =
        std::max(name.lastIndexOf(u'/'), name.lastIndexOf(QDir::separator()));
    return dot > separator ? dot : -1;
}

} // namespace

namespace ProfileCatalogue {

QStringList ListFilesByExt(const QString &dir, const QString &ext)
{
    const QString wanted = ext.toLower();
    // Sorted by name as the original platform's file system lists a folder,
    // so the order (and the profile index the preferences keep) does not
    // depend on how the files happen to be stored.
    const QStringList entries =
        QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString &entry : entries) {
        const qsizetype dot = entry.lastIndexOf(u'.');
        const QString entryExt = dot < 0 ? QString() : entry.mid(dot).toLower();
        if (entryExt == wanted)
            names.append(entry);
    }
    return names;
}

QString ProfileDir(const QString &programDir)
{
    return EnsureTrailingSeparator(programDir) + QStringLiteral("Profiles") + QDir::separator();
}

QStringList ProfileNames(const QString &programDir)
{
    QStringList names;
    for (const QString &file : ListFilesByExt(ProfileDir(programDir), ProfileExt))
        names.append(StripFileExt(file));
    return names;
}

QString ProfilePath(const QString &programDir, const QString &name)
{
    return ProfileDir(programDir) + name + ProfileExt;
}

} // namespace ProfileCatalogue

QString StripFileExt(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}
