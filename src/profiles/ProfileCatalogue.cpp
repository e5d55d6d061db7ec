#include "ProfileCatalogue.h"

#include "app/FileNames.h"
#include "app/Paths.h"

#include <QDir>

namespace {

const QString ProfileExt = QStringLiteral(".apf");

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
        if (ExtractFileExt(entry).toLower() == wanted)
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

int StoredProfileIndex(int stored, int count)
{
    if (count <= 0)
        return -1;
    // A profile file removed since the last run, or a damaged file, must not
    // leave the selector empty: with no profile loaded, Start would run
    // every task without arguments or output type.
    return stored >= 0 && stored < count ? stored : 0;
}

} // namespace ProfileCatalogue
