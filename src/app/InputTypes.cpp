#include "InputTypes.h"

#include "FileNames.h"

namespace InputTypes {

QStringList InputExts()
{
    return {QStringLiteral(".avi"), QStringLiteral(".mpg"), QStringLiteral(".mpeg"),
            QStringLiteral(".mp4"), QStringLiteral(".wmv"), QStringLiteral(".mov"),
            QStringLiteral(".vob"), QStringLiteral(".asf")};
}

QString InputMask(const QStringList &inputExts)
{
    QString mask;
    for (const QString &ext : inputExts)
        mask += u'*' + ext + u';';
    return mask;
}

QString OpenDialogFilter(const QStringList &inputExts)
{
    const QString mask = InputMask(inputExts);
    QString filter =
        QStringLiteral("All Support Files(") + mask + QStringLiteral(")|") + mask + u'|';
    for (const QString &ext : inputExts) {
        const QString upper = ext.mid(1).toUpper();
        filter += upper + QStringLiteral(" Files (*") + ext + QStringLiteral(")|*") + ext + u'|';
    }
    return filter + QStringLiteral("All Files (*.*)|*.*");
}

QStringList NameFilters(const QString &openDialogFilter)
{
    const QStringList parts = openDialogFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype paren = description.lastIndexOf(u'(');
        if (paren > 0 && description.endsWith(u')'))
            description = description.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        // "*.*" means every file on the platform the filter was written for;
        // on ours it would leave out files without a dot.
        patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
        filters.append(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters;
}

bool IsSupportedFile(const QString &path, const QStringList &inputExts)
{
    const QString ext = ExtractFileExt(path);
    return !ext.isEmpty() && inputExts.contains(ext.toLower());
}

} // namespace InputTypes
