#include "CommandLinePaths.h"

#include "app/TNewInifile.h"

#include <QFile>

CommandLinePaths CommandLinePaths::FromArguments(const QStringList &arguments)
{
    CommandLinePaths result;
    if (arguments.isEmpty() ||
        !arguments.first().endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive)) {
        result.paths = arguments;
        return result;
    }
    QFile listFile(arguments.first());
    if (!listFile.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot open the list file \"%1\". %2")
                           .arg(arguments.first(), listFile.errorString());
        return result;
    }
    // A list is text: what follows a zero byte is no path anyone wrote.
    QByteArray text = listFile.readAll();
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text.truncate(zero);
    for (const QByteArray &line : TNewInifile::SplitLines(text)) {
        if (!line.trimmed().isEmpty())
            result.paths.append(QString::fromUtf8(line));
    }
    return result;
}
