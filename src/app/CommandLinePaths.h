#pragma once

#include "Result.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The paths named on the command line: either the arguments themselves, or,
// when the first argument ends in ".tmp" (letter case ignored), the lines of
// that list file, one path per line, with blank lines left out and every
// further argument ignored.
struct CommandLinePaths
{
    QStringList paths;
    // Arguments or list lines that name no file the program can open (their
    // bytes are not UTF-8), each as NameBytes::Printable shows it.
    QStringList unnamable;

    // unnamable: the arguments ProgramArguments could not take as text.
    // Fails, naming the file, when the list file cannot be read.
    static Result<CommandLinePaths> FromArguments(const QStringList &arguments,
                                                  const QHash<QString, QString> &unnamable = {});
    // The paths made absolute against the current folder: what a start
    // hands to the window of an earlier one, which runs in another folder.
    QStringList AbsolutePaths() const;
};
