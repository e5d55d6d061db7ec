#include "InputTypes.h"

#include "FileNames.h"

namespace InputTypes {

namespace {

struct InputType
{
    const char *ext;
    const char *mimeType;
};

// Every extension with the MIME type shared-mime-info gives files of its
// name.
constexpr InputType Types[] = {
    {".avi", "video/x-msvideo"},
    {".mpg", "video/mpeg"},
    {".mpeg", "video/mpeg"},
    {".mp4", "video/mp4"},
    {".wmv", "video/x-ms-wmv"},
    {".mov", "video/quicktime"},
    {".vob", "video/mpeg"},
    {".asf", "application/vnd.ms-asf"},
    {".mkv", "video/x-matroska"},
    {".webm", "video/webm"},
    {".m4v", "video/mp4"},
    {".3gp", "video/3gpp"},
    {".flv", "video/x-flv"},
    {".ogv", "video/ogg"},
    // Also the name of Qt's translation sources: the desktop offers the
    // program only for the video type.
    {".ts", "video/mp2t"},
    {".mts", "video/mp2t"},
    {".m2ts", "video/mp2t"},
    // Raw DV, as camcorders write it.
    {".dv", "video/dv"},
};

} // namespace

QStringList InputExts()
{
    QStringList exts;
    for (const InputType &type : Types)
        exts.append(QLatin1String(type.ext));
    return exts;
}

QStringList MimeTypes()
{
    QStringList mimeTypes;
    for (const InputType &type : Types) {
        const QString mimeType = QLatin1String(type.mimeType);
        if (!mimeTypes.contains(mimeType))
            mimeTypes.append(mimeType);
    }
    return mimeTypes;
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
