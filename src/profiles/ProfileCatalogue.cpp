#include "ProfileCatalogue.h"

#include "app/FileNames.h"
#include "app/Paths.h"
#include "app/ProgramPlaces.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
    return ProgramPlaces::ProfileDirOf(programDir);
}

QStringList ProfileNames(const QString &programDir)
{
    return ProfileNames(QStringList{ProfileDir(programDir)});
}

QString ProfilePath(const QString &programDir, const QString &name)
{
    return ProfileDir(programDir) + name + ProfileExt;
}

QStringList ProfileNames(const QStringList &profileDirs)
{
    QStringList names;
    for (const QString &dir : profileDirs) {
        for (const QString &file : ListFilesByExt(dir, ProfileExt)) {
            const QString name = StripFileExt(file);
            if (!names.contains(name))
                names.append(name);
        }
    }
    if (profileDirs.size() > 1) {
        // Sorted as one folder of all the files would list them: by file
        // name, letter case ignored.
        std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return (a + ProfileExt).toLower() < (b + ProfileExt).toLower();
        });
    }
    return names;
}

QString ProfilePath(const QStringList &profileDirs, const QString &name)
{
    for (const QString &dir : profileDirs) {
        const QString path = dir + name + ProfileExt;
        if (QFileInfo(path).isFile())
            return path;
    }
    return profileDirs.isEmpty() ? QString() : profileDirs.last() + name + ProfileExt;
}

QString SavePath(const QStringList &profileDirs, const QString &name)
{
    return profileDirs.isEmpty() ? QString() : profileDirs.first() + name + ProfileExt;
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

int StoredProfileIndex(const QStringList &names, int stored, const QString &storedName,
                       bool installed)
{
    if (installed && !storedName.isEmpty()) {
        if (const qsizetype named = names.indexOf(storedName); named >= 0)
            return int(named);
    }
    return StoredProfileIndex(stored, int(names.size()));
}

} // namespace ProfileCatalogue

QString ProfileCatalogue::FindProfileName(const QStringList &profileDirs, const QString &name)
{
    const QStringList names = ProfileNames(profileDirs);
    if (names.contains(name))
        return name;
    for (const QString &listed : names) {
        if (listed.compare(name, Qt::CaseInsensitive) == 0)
            return listed;
    }
    return {};
}
