/*
 * Builds Qt Test rows of damaged preferences and profiles, each paired with a text that the
 * refusal must contain, and puts a row's bytes on disk. Rows whose bytes equal FolderMark stand
 * for a folder; IsFolder and Place share that mark. ProgramWithPreferences copies the program
 * folder and then replaces its Preferences.ini with a row's bytes.
 */
#include "DamagedFiles.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace DamagedFiles {

namespace {

// Any row bytes equal to these eight characters are taken to mean a folder and are never written
// as a file.
const QByteArray FolderMark("<folder>");

void addColumns()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
}

} // namespace

void AddPreferencesRows(quint32 noiseSeed)
{
    addColumns();
    QTest::newRow("a folder") << FolderMark << "It is a folder.";
    QTest::newRow("empty") << QByteArray() << "is empty.";
    QTest::newRow("cut off inside a key")
        << QByteArray("[Main]\r\nVersion=3.0\r\nProfile=2\r\nOutput Pa")
        << "line 4 (\"Output Pa\") is no line of preferences";
    QTest::newRow("cut off inside a header")
        << QByteArray("[Main]\r\nProfile=2\r\n[Defau") << "line 3 (\"[Defau\")";
    QTest::newRow("random bytes") << TestFiles::NoiseBytes(4096, noiseSeed)
                                  << "is no line of preferences";
}

void AddProfileRows(quint32 noiseSeed)
{
    addColumns();
    QTest::newRow("empty") << QByteArray() << "it is empty.";
    QTest::newRow("random bytes") << TestFiles::NoiseBytes(4096, noiseSeed)
                                  << "is no line of a profile";
    // The profile declares Para=3 but names only parameter 0, so the refusal points at parameter
    // 1.
    QTest::newRow("more parameters than it holds")
        << QByteArray("[Main]\r\nType=avi\r\nPara=3\r\n0=Pace\r\n\r\n[Pace]\r\nSort=3\r\n"
                      "ReadOnly=1\r\ncmd=-vf\r\nList=0\r\nCaption=realtime\r\nValue=realtime\r\n")
        << "it has 3 parameters but no name for parameter 1.";
}

bool IsFolder(const QByteArray &bytes)
{
    return bytes == FolderMark;
}

bool Place(const QString &path, const QByteArray &bytes)
{
    if (IsFolder(bytes))
        return QDir().mkpath(path);
    return TestFiles::Write(path, bytes);
}

QString ProgramWithPreferences(const QString &programDir, const QByteArray &bytes)
{
    const QString preferences = programDir + QStringLiteral("/Preferences.ini");
    // The copied Preferences.ini is removed first so that Place can put a folder in its place. If
    // any step fails, the function returns an empty path.
    if (!TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), programDir) ||
        !QFile::remove(preferences) || !Place(preferences, bytes))
        return {};
    return preferences;
}

} // namespace DamagedFiles
