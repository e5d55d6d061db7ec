// Writes the installed files that are made from the program's own tables,
// so they cannot drift from it: korvel-batch's manual page and bash
// completion (its option table) and the desktop entry's MIME types (the
// input types).
//   korvel-generate-files manual OUTPUT VERSION
//   korvel-generate-files completion OUTPUT
//   korvel-generate-files desktop TEMPLATE OUTPUT   (fills in @MIME_TYPES@)

#include "app/InputTypes.h"
#include "cli/BatchManual.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "korvel-generate-files: %s\n", why.toLocal8Bit().constData());
    return 1;
}

int write(const QString &path, const QString &text)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString what = arguments.value(0);
    if (what == QLatin1String("manual") && arguments.size() == 3)
        return write(arguments[1], BatchManual::ManualPage(arguments[2]));
    if (what == QLatin1String("completion") && arguments.size() == 2)
        return write(arguments[1], BatchManual::BashCompletion());
    if (what == QLatin1String("desktop") && arguments.size() == 3) {
        QFile templateFile(arguments[1]);
        if (!templateFile.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(arguments[1]));
        QString text = QString::fromUtf8(templateFile.readAll());
        text.replace(QStringLiteral("@MIME_TYPES@"), InputTypes::MimeTypes().join(u';') + u';');
        return write(arguments[2], text);
    }
    return fail(QStringLiteral("usage: manual OUTPUT VERSION | completion OUTPUT | desktop "
                               "TEMPLATE OUTPUT"));
}
