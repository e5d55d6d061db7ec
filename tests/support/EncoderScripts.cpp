/*
 * Writes a shell script and makes it executable for its owner only, returning its path, or an
 * empty text when opening, writing or setting permissions fails.
 */
#include "EncoderScripts.h"

#include <QDir>
#include <QFile>

namespace EncoderScripts {

QString Write(const QString &dir, const QString &name, const QByteArray &body)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const bool written = file.write("#!/bin/sh\n" + body + "\n") > 0;
    file.close();
    if (!written || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return path;
}

} // namespace EncoderScripts
