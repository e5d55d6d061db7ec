/*
 * Adds a trailing directory separator, accepting either the native one or '/'.
 */
#include "Paths.h"

#include <QDir>

QString EnsureTrailingSeparator(const QString &path)
{
    if (path.endsWith(QDir::separator()) || path.endsWith(u'/'))
        return path;
    return path + QDir::separator();
}
