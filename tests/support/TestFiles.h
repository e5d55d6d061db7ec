#pragma once

#include <QString>

namespace TestFiles {

// Creates an empty file at path, and its folders as needed; false when
// either cannot be made.
bool Touch(const QString &path);

// Copies what the program runs from (the encoder, the preferences, the
// installed profiles and the command-line tool) from programDir into target, so that a run that
// saves its preferences leaves the build's program folder alone; false when a file cannot be
// copied.
bool CopyProgramFolder(const QString &programDir, const QString &target);

} // namespace TestFiles
