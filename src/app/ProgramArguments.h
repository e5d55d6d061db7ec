#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The program's command line as text. The system hands it over as bytes; an
// argument that is not UTF-8 has no text that leads back to the file it
// names. It is kept as the text Qt makes of it, and remembered with a form
// that shows its bytes, so the user can be told which file was left out.
struct ProgramArguments
{
    // Without the program's name.
    QStringList arguments;
    // An argument of arguments that names no file -> its bytes as shown.
    QHash<QString, QString> unnamable;

    static ProgramArguments FromArgv(int argc, const char *const *argv);
};
