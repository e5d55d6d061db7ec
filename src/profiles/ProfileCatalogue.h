#pragma once

#include <QString>
#include <QStringList>

// The installed profiles: the "Profiles" folder of the program folder, one
// profile per file with the extension ".apf", named after its file. An
// installed copy lists two folders, the user's and the factory one
// (ProgramPlaces::ProfileDirs): each name once, the user's file standing in
// for a factory file of the same name.
namespace ProfileCatalogue {

// The names, without folder, of the files in dir whose extension (from the
// last "." on, dot included) equals ext with letter case ignored; hidden and
// read-only files included, folders left out, sorted by name with letter case
// ignored. Empty when dir cannot be listed.
QStringList ListFilesByExt(const QString &dir, const QString &ext);

// The profile folder of a program folder (which ends with a separator).
QString ProfileDir(const QString &programDir);
// The profile names in the catalogue's order.
QStringList ProfileNames(const QString &programDir);
// The file of the profile with that name.
QString ProfilePath(const QString &programDir, const QString &name);

// The same over several profile folders, each ending with a separator, the
// one that takes saved profiles first. Names: every folder's, each once,
// sorted by name with letter case ignored (one folder lists as above).
QStringList ProfileNames(const QStringList &profileDirs);
// The file the profile of that name is read from: the first folder's that
// exists, else the last folder's.
QString ProfilePath(const QStringList &profileDirs, const QString &name);
// The name of the profile that name means among the profiles of
// profileDirs: itself, or the one name equals with letter case ignored;
// empty when there is none.
QString FindProfileName(const QStringList &profileDirs, const QString &name);
// The file a save of the profile of that name writes: always the first
// folder's, so a factory profile the user changes becomes the user's own.
QString SavePath(const QStringList &profileDirs, const QString &name);
// The position to select for the stored "Profile" index among count
// profiles: the index itself when it is a position in the list, the first
// profile otherwise; -1 only when there is no profile.
int StoredProfileIndex(int stored, int count);
// The position to select among names, the catalogue's list, for the profile
// the preferences stored: at position stored, named storedName. An installed
// copy lists the user's profiles and the factory ones together, so one the
// administrator adds moves the others down: there the name decides while a
// profile of that name is listed. A portable program folder's list is the
// folder's alone and its preferences have always meant the position, which
// also stands where the name is missing or no longer listed (the rule
// above).
int StoredProfileIndex(const QStringList &names, int stored, const QString &storedName,
                       bool installed);

} // namespace ProfileCatalogue
