#pragma once

#include <QByteArray>
#include <QString>

namespace TestFiles {

// Creates an empty file at path, and its folders as needed; false when
// either cannot be made.
bool Touch(const QString &path);

// Creates an empty file whose path is these bytes, which need not be text
// (no QString can name such a file); false when it cannot be made.
bool TouchBytes(const QByteArray &path);
// Removes such a file; QDir would not see it to remove its folder.
bool RemoveBytes(const QByteArray &path);

// Copies what the program runs from (the encoder, the preferences, the
// installed profiles and the command-line tool) from programDir into target, so that a run that
// saves its preferences leaves the build's program folder alone; false when a file cannot be
// copied.
bool CopyProgramFolder(const QString &programDir, const QString &target);

// What the file at path holds, or "(unreadable)".
QByteArray Contents(const QString &path);

// Writes bytes as the whole of the file at path; false when that fails.
bool Write(const QString &path, const QByteArray &bytes);

// size bytes that look random, the same for the same seed: a file damaged
// beyond recognition that a test can repeat.
QByteArray NoiseBytes(int size, quint32 seed = 2463534242u);

} // namespace TestFiles
