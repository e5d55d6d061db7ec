#pragma once

#include <QString>

// Parts of file names. A directory separator is "/" and, on Windows, also
// "\" and the ":" of a drive.

// The text after the last separator: the name without its folder.
QString ExtractFileName(const QString &path);

// The text from the last "." to the end, dot included, provided no
// separator follows that dot; otherwise the empty text.
QString ExtractFileExt(const QString &path);

// name without its extension (as ExtractFileExt finds it); a name without
// one is returned whole.
QString StripFileExt(const QString &name);
