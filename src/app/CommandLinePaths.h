#pragma once

#include <QString>
#include <QStringList>

// The paths named on the command line: either the arguments themselves, or,
// when the first argument ends in ".tmp" (letter case ignored), the lines of
// that list file, one path per line, with blank lines left out and every
// further argument ignored.
struct CommandLinePaths
{
    QStringList paths;
    // Set when the list file could not be read; paths is empty then.
    QString error;

    static CommandLinePaths FromArguments(const QStringList &arguments);
    // The paths made absolute against the current folder: what a start
    // hands to the window of an earlier one, which runs in another folder.
    QStringList AbsolutePaths() const;
};
