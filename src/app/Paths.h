#pragma once

#include <QString>

// path itself when it already ends in a directory separator, else path with
// one appended. Callers never pass an empty text.
QString EnsureTrailingSeparator(const QString &path);
