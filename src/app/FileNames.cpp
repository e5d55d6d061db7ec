/*
 * Splits a path into name and extension by scanning back for the platform's separators, so a dot
 * in a folder's name is never taken for an extension.
 */
#include "FileNames.h"

namespace {

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'/' || c == u'\\' || c == u':';
#else
    return c == u'/';
#endif
}

qsizetype lastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path[i]))
            return i;
    }
    return -1;
}

} // namespace

QString ExtractFileName(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString ExtractFileExt(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // Example: "a.b/c" has its dot at 1 and a separator at 3, so it has no extension.
    if (dot < 0 || lastSeparator(path) > dot)
        return QString();
    return path.mid(dot);
}

QString StripFileExt(const QString &name)
{
    return name.chopped(ExtractFileExt(name).size());
}
