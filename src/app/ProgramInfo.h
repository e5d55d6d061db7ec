#pragma once

#include <QList>
#include <QString>

// The product's identity, fixed in the program: it names the application and
// its main window and is shown by the about dialog.
struct ProgramInfo
{
    struct Product
    {
        QString name;
        QString address;
    };

    QString programName;
    QString companyName;
    QString webSite;
    QString helpFile;
    QString year;
    QList<Product> otherProducts;

    static ProgramInfo ForProgramDir(const QString &programDir);

    // The main window's title: the program name, " V" and the version text.
    QString MainTitle(const QString &versionText) const;
    // The welcome label: the program name without its first word, or the
    // whole name when it has no blank.
    QString WelcomeName() const;
    // The about dialog's version line: "Version " and the version text.
    static QString VersionLine(const QString &versionText);
    // The about dialog's rights notice: the prefix, the company name, a
    // blank and the year.
    QString RightsNotice() const;
};
