/*
 * Builds the fixed product identity and derives the window title, welcome label, version line and
 * rights notice from it.
 */
#include "ProgramInfo.h"

ProgramInfo ProgramInfo::ForProgramDir(const QString &programDir)
{
    ProgramInfo info;
    info.programName = QStringLiteral("Korvel WMV Video Converter");
    info.companyName = QStringLiteral("Korvel Video Software, Ltd.");
    info.webSite = QStringLiteral("https://korvel.example.com/");
    // programDir is joined as is, so it should already end with a separator.
    info.helpFile = programDir + QStringLiteral("Velunor.chm");
    info.year = QStringLiteral("2008");
    info.otherProducts = {
        {QStringLiteral("Korvel DVD Ripper"),
         QStringLiteral("https://korvel.example.com/dvd-ripper")},
        {QStringLiteral("Korvel Audio Converter"),
         QStringLiteral("https://korvel.example.com/audio")},
        {QStringLiteral("Korvel Video Joiner"),
         QStringLiteral("https://korvel.example.com/joiner")},
    };
    return info;
}

QString ProgramInfo::MainTitle(const QString &versionText) const
{
    // Nothing separates " V" from the version, so "3.0" gives a title ending in " V3.0".
    return programName + QStringLiteral(" V") + versionText;
}

QString ProgramInfo::WelcomeName() const
{
    const qsizetype blank = programName.indexOf(u' ');
    // For a name "A B C" the blank at index 1 gives "B C"; a name with no blank is returned whole.
    return blank < 0 ? programName : programName.mid(blank + 1);
}

QString ProgramInfo::VersionLine(const QString &versionText)
{
    return QStringLiteral("Version ") + versionText;
}

QString ProgramInfo::RightsNotice() const
{
    return QStringLiteral("Copyright \u00a9 ") + companyName + u' ' + year;
}
