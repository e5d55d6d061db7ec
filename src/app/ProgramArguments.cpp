/*
 * Turns command-line bytes into text arguments in their order, noting a printable byte form for
 * each one that maps to no path.
 */
#include "ProgramArguments.h"

#include "NameBytes.h"

#include <QFile>

ProgramArguments ProgramArguments::FromArgv(int argc, const char *const *argv)
{
    ProgramArguments result;
    // Index 0 is the program's name.
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        if (const std::optional<QString> path = NameBytes::ToPath(bytes)) {
            result.arguments << *path;
            continue;
        }
        const QString held = QFile::decodeName(bytes);
        result.arguments << held;
        result.unnamable.insert(held, NameBytes::Printable(bytes));
    }
    return result;
}
