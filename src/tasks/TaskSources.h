#pragma once

#include <QString>
#include <QStringList>

// Where tasks come from besides single chosen files: the files of a folder,
// and paths dropped on the window or named on the command line.
namespace TaskSources {

// The names (without folder) of the files directly in folder whose names
// match one of the wildcards of inputMask ("*.avi;*.mpg;...;"), letter case
// ignored. Sub-folders are neither listed nor entered; hidden files and
// system entries (devices, pipes, sockets, broken links) are left out. The
// names come sorted ignoring case. A folder that cannot be read lists nothing.
QStringList ListInputFiles(const QString &folder, const QString &inputMask);

enum class PathKind { Folder, SupportedFile, Skipped };

// What a dropped or command-line path asks for: a folder adds its files; an
// existing file whose extension is one of inputExts is added itself; the
// rest is skipped without a word.
PathKind Classify(const QString &path, const QStringList &inputExts);

// The files that dropped or command-line paths add, in the order the list
// takes them: a folder's files (as ListInputFiles lists them) where the
// folder stands, a supported file itself; every path made absolute. The
// same file may come twice; the task list's adding rule drops the second.
QStringList ExpandPaths(const QStringList &paths, const QStringList &inputExts);

} // namespace TaskSources
