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

// The files directly in folder that ListInputFiles would list but for their
// names, which are not UTF-8 and so name no file the program can open: each
// with its folder, as NameBytes::Printable shows it, sorted by their bytes.
QStringList ListUnnamableFiles(const QString &folder, const QString &inputMask);

enum class PathKind { Folder, SupportedFile, Skipped };

// What a dropped or command-line path asks for: a folder adds its files; an
// existing file whose extension is one of inputExts is added itself; the
// rest is skipped without a word.
PathKind Classify(const QString &path, const QStringList &inputExts);

struct Expansion
{
    QStringList files;
    // The folders' files that no text names (ListUnnamableFiles).
    QStringList unnamable;
};

// The files that dropped or command-line paths add, in the order the list
// takes them: a folder's files (as ListInputFiles lists them) where the
// folder stands, a supported file itself; every path made absolute. The
// same file may come twice; the task list's adding rule drops the second.
Expansion ExpandPaths(const QStringList &paths, const QStringList &inputExts);

} // namespace TaskSources
