#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// File names as the file system stores them: bytes, which need not be text.
// On systems whose file names are always text there are none to read here.
namespace FileNameBytes {

// The names of the entries directly in folder, "." and ".." left out;
// empty where the folder cannot be read.
QList<QByteArray> EntryNames(const QString &folder);
// Whether the entry name in folder is a regular file, a link followed.
bool IsRegularFile(const QString &folder, const QByteArray &name);

} // namespace FileNameBytes
