#pragma once

#include <QByteArray>
#include <QString>

// The damaged preferences and profiles both front ends must refuse, as
// Qt Test rows of the columns "bytes" and "why" (a text the refusal holds).
namespace DamagedFiles {

// "<folder>" as bytes stands for a folder in the file's place.
void AddPreferencesRows(quint32 noiseSeed);
void AddProfileRows(quint32 noiseSeed);

// Whether a row's bytes stand for a folder.
bool IsFolder(const QByteArray &bytes);

// Puts bytes at path as a row gives them; false when that fails.
bool Place(const QString &path, const QByteArray &bytes);

// Copies the build's program folder into programDir with bytes in place of
// its Preferences.ini; the preferences' path, or empty when that fails.
QString ProgramWithPreferences(const QString &programDir, const QByteArray &bytes);

} // namespace DamagedFiles
