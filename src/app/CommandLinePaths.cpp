#include "CommandLinePaths.h"

#include "NameBytes.h"
#include "TNewInifile.h"

#include <QDir>
#include <QFile>

Result<CommandLinePaths> CommandLinePaths::FromArguments(const QStringList &arguments,
                                                         const QHash<QString, QString> &unnamable)
{
    CommandLinePaths result;
    if (arguments.isEmpty() ||
        !arguments.first().endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive)) {
        for (const QString &argument : arguments) {
            if (const auto shown = unnamable.constFind(argument); shown != unnamable.cend())
                result.unnamable << *shown;
            else
                result.paths << argument;
        }
        return result;
    }
    QFile listFile(arguments.first());
    if (!listFile.open(QIODevice::ReadOnly)) {
        return Result<CommandLinePaths>::Failure(
            QStringLiteral("Cannot open the list file \"%1\". %2")
                .arg(arguments.first(), listFile.errorString()));
    }
    // A list is text: what follows a zero byte is no path anyone wrote.
    QByteArray text = listFile.readAll();
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text.truncate(zero);
    // Blank as text, not only as ASCII: a line of no-break spaces or a
    // Unicode line break (U+0085) names no file either.
    for (const QByteArray &line : TNewInifile::SplitLines(text)) {
        const std::optional<QString> path = NameBytes::ToPath(line);
        if (!path)
            result.unnamable.append(NameBytes::Printable(line));
        else if (!path->trimmed().isEmpty())
            result.paths.append(*path);
    }
    return result;
}

QStringList CommandLinePaths::AbsolutePaths() const
{
    const QDir current = QDir::current();
    QStringList absolute;
    for (const QString &path : paths)
        absolute.append(current.absoluteFilePath(path));
    return absolute;
}
