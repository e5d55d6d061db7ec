/*
 * Tests how ProgramPlaces tells a portable copy from an installed one and where each keeps its
 * files. Instead of the real environment, the tests pass a QProcessEnvironment with a made-up HOME
 * and, in some rows, XDG folder variables. initTestCase builds an installed layout under a
 * temporary usr/ prefix: a bin folder, a shared factory preferences file and a shared profiles
 * folder. Portable cases use folders without that layout, or with their own data in bin. Other
 * tests check that PrepareUserFolders makes per-user files, that PreferencesFile works through a
 * ProgramPlaces, and how VideosDir reads a user-dirs file.
 */
#include "TestFiles.h"
#include "app/Preferences.h"
#include "app/ProgramPlaces.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Where a portable and an installed copy find their files, and where each
// user's own go.
class TestProgramPlaces : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_prefix; // an installed copy: bin/, lib/korvel/, share/korvel/
    QString m_home;
    // Factory preferences bytes; the tests compare user copies and the shared file against them to
    // show a copy was exact and the shared file never changed.
    QByteArray m_factory;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // Holds only HOME, so no XDG variable of the machine running the tests leaks into a case.
    QProcessEnvironment environment(const QString &home) const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), home);
        return environment;
    }
    // Finds places from the prefix's bin folder, inside the layout that the tests expect to be
    // reported as installed.
    ProgramPlaces installed(const QProcessEnvironment &environment) const
    {
        return ProgramPlaces::Find(m_prefix + QStringLiteral("bin"), environment);
    }

private Q_SLOTS:
    void initTestCase();
    void portableFolderHoldsEverything();
    void installedCopyKeepsTheUsersFilesApart_data();
    void installedCopyKeepsTheUsersFilesApart();
    void ownDataMakesAFolderPortable_data();
    void ownDataMakesAFolderPortable();
    void firstStartCopiesTheFactoryPreferences();
    void userFoldersThatCannotBeMade();
    void preferencesOfAnInstalledCopy();
    void videosFolder_data();
    void videosFolder();
};

// Runs once, so every test shares the prefix and factory file; tests that need a clean home make a
// new subfolder of their own.
void TestProgramPlaces::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_prefix = path(QStringLiteral("usr/"));
    m_home = path(QStringLiteral("home/anna/"));
    QVERIFY(QDir().mkpath(m_home));
    QVERIFY(QDir().mkpath(m_prefix + QStringLiteral("bin")));
    m_factory = "[Main]\r\nVersion=3.0\r\n[Default]\r\nAuto Open Dir=1\r\nOverwrite=0\r\n";
    QVERIFY(QDir().mkpath(m_prefix + QStringLiteral("share/korvel/Profiles")));
    QVERIFY(TestFiles::Write(m_prefix + QStringLiteral("share/korvel/Preferences.ini"), m_factory));
}

// A folder with no installed layout around it keeps everything in itself, including the default
// output folder, and has no separate Save As folder. PrepareUserFolders succeeds there yet creates
// nothing in the program folder or in the home folder.
void TestProgramPlaces::portableFolderHoldsEverything()
{
    // The build's program folder, and the folders the window tests run from.
    const QString dir = path(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(dir));
    const ProgramPlaces places = ProgramPlaces::Find(dir, environment(m_home));
    const QString program = dir + u'/';
    QVERIFY(!places.Installed());
    QCOMPARE(places.ProgramDir(), program);
    QCOMPARE(places.EncoderPath(), program + QStringLiteral("wmaspi.dll"));
    QCOMPARE(places.FactoryDir(), program);
    QCOMPARE(places.PreferencesFile(), program + QStringLiteral("Preferences.ini"));
    QCOMPARE(places.FactoryPreferencesFile(), places.PreferencesFile());
    QCOMPARE(places.ProfileDirs(), QStringList{program + QStringLiteral("Profiles/")});
    QCOMPARE(places.DefaultOutputDir(), program);
    QCOMPARE(places.HelpFile(), program + QStringLiteral("Velunor.chm"));
    QCOMPARE(places.SaveAsDir(), QString());
    QVERIFY(places.PrepareUserFolders().ok());
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(m_home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Rows set XDG_CONFIG_HOME and XDG_DATA_HOME. "<unset>" leaves a variable out, and "<home>/" is
// replaced by the home folder. The other columns are the expected preferences and user profile
// folders. A config value without a trailing slash, "<home>/conf", still gives "conf/" folders.
void TestProgramPlaces::installedCopyKeepsTheUsersFilesApart_data()
{
    QTest::addColumn<QString>("configHome"); // XDG_CONFIG_HOME; "<unset>": not set
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("preferencesDir"); // under the home folder
    QTest::addColumn<QString>("profileDir");

    QTest::newRow("the standard's defaults") << "<unset>"
                                             << "<unset>"
                                             << ".config/korvel/"
                                             << ".local/share/korvel/Profiles/";
    QTest::newRow("folders of the user's choice") << "<home>/conf"
                                                  << "<home>/data/"
                                                  << "conf/korvel/"
                                                  << "data/korvel/Profiles/";
    // The standard says to ignore a relative path, and an empty one.
    QTest::newRow("relative and empty ones are ignored") << "conf"
                                                         << ""
                                                         << ".config/korvel/"
                                                         << ".local/share/korvel/Profiles/";
}

// The installed copy takes its program files from bin, lib and share under the prefix, and keeps
// the preferences and user profiles under the home folder.
void TestProgramPlaces::installedCopyKeepsTheUsersFilesApart()
{
    QFETCH(QString, configHome);
    QFETCH(QString, dataHome);
    QFETCH(QString, preferencesDir);
    QFETCH(QString, profileDir);
    QProcessEnvironment env = environment(m_home);
    if (configHome != QLatin1String("<unset>"))
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.replace("<home>/", m_home));
    if (dataHome != QLatin1String("<unset>"))
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.replace("<home>/", m_home));

    const ProgramPlaces places = installed(env);
    QVERIFY(places.Installed());
    QCOMPARE(places.ProgramDir(), m_prefix + QStringLiteral("bin/"));
    QCOMPARE(places.EncoderPath(), m_prefix + QStringLiteral("lib/korvel/wmaspi.dll"));
    QCOMPARE(places.FactoryDir(), m_prefix + QStringLiteral("share/korvel/"));
    QCOMPARE(places.FactoryPreferencesFile(),
             m_prefix + QStringLiteral("share/korvel/Preferences.ini"));
    QCOMPARE(places.HelpFile(), m_prefix + QStringLiteral("share/korvel/Velunor.chm"));
    QCOMPARE(places.PreferencesFile(), m_home + preferencesDir + QStringLiteral("Preferences.ini"));
    // The user's own profiles first: they stand in for factory ones.
    QCOMPARE(
        places.ProfileDirs(),
        QStringList({m_home + profileDir, m_prefix + QStringLiteral("share/korvel/Profiles/")}));
    QCOMPARE(places.SaveAsDir(), m_home + profileDir);
    // No videos folder configured: the home folder takes the outputs.
    QCOMPARE(places.DefaultOutputDir(), m_home);
}

// A preferences file or a Profiles folder directly in bin is enough to keep a copy portable, even
// with the shared factory file beside it.
void TestProgramPlaces::ownDataMakesAFolderPortable_data()
{
    QTest::addColumn<QString>("own");
    QTest::newRow("preferences") << "Preferences.ini";
    QTest::newRow("profiles") << "Profiles/";
}

void TestProgramPlaces::ownDataMakesAFolderPortable()
{
    QFETCH(QString, own);
    // A portable copy unpacked into bin/ beside an installed one stays itself.
    const QString prefix = path(QStringLiteral("own ") + QTest::currentDataTag() + u'/');
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("share/korvel")));
    QVERIFY(TestFiles::Write(prefix + QStringLiteral("share/korvel/Preferences.ini"), m_factory));
    if (own.endsWith(u'/'))
        QVERIFY(QDir().mkpath(prefix + QStringLiteral("bin/") + own));
    else
        QVERIFY(TestFiles::Touch(prefix + QStringLiteral("bin/") + own));
    const ProgramPlaces places =
        ProgramPlaces::Find(prefix + QStringLiteral("bin"), environment(m_home));
    QVERIFY(!places.Installed());
    QCOMPARE(places.PreferencesFile(), prefix + QStringLiteral("bin/Preferences.ini"));
}

// The first PrepareUserFolders copies the factory file byte for byte into the user's config folder
// and makes the profiles folder. Later calls leave an existing user file and the factory file
// alone, and a second home gets its own copy.
void TestProgramPlaces::firstStartCopiesTheFactoryPreferences()
{
    const QString home = path(QStringLiteral("home/first/"));
    QVERIFY(QDir().mkpath(home));
    const ProgramPlaces places = installed(environment(home));
    Result<void> prepared = places.PrepareUserFolders();
    QVERIFY2(prepared.ok(), qPrintable(prepared.error()));
    QCOMPARE(TestFiles::Contents(home + QStringLiteral(".config/korvel/Preferences.ini")),
             m_factory);
    QVERIFY(QFileInfo(home + QStringLiteral(".local/share/korvel/Profiles")).isDir());
    // The user's own file is theirs: a later start leaves it as it is.
    const QByteArray changed = "[Main]\r\nProfile=2\r\n";
    QVERIFY(TestFiles::Write(places.PreferencesFile(), changed));
    prepared = places.PrepareUserFolders();
    QVERIFY2(prepared.ok(), qPrintable(prepared.error()));
    QCOMPARE(TestFiles::Contents(places.PreferencesFile()), changed);
    QCOMPARE(TestFiles::Contents(places.FactoryPreferencesFile()), m_factory);
    // A second user has files of their own.
    const QString other = path(QStringLiteral("home/second/"));
    QVERIFY(QDir().mkpath(other));
    QVERIFY(installed(environment(other)).PrepareUserFolders().ok());
    QCOMPARE(TestFiles::Contents(other + QStringLiteral(".config/korvel/Preferences.ini")),
             m_factory);
    QCOMPARE(TestFiles::Contents(places.PreferencesFile()), changed);
}

void TestProgramPlaces::userFoldersThatCannotBeMade()
{
    // A file where the configuration folder should be stops even root.
    const QString home = path(QStringLiteral("home/blocked/"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(TestFiles::Write(home + QStringLiteral(".config"), "not a folder"));
    const ProgramPlaces places = installed(environment(home));
    const Result<void> prepared = places.PrepareUserFolders();
    QVERIFY(!prepared.ok());
    // The error must name the folder that could not be made.
    QVERIFY2(prepared.error().contains(home + QStringLiteral(".config/korvel")),
             qPrintable(prepared.error()));
    // The window then saves nothing, and its failed save says so once.
    PreferencesFile preferences(places);
    // With no config folder, WriteMain returns false and the message starts with the same sentence
    // as a full-disk failure.
    QVERIFY(!preferences.WriteMain(0, QString(), home, nullptr));
    QVERIFY2(
        preferences.errorString().startsWith(QStringLiteral("The preferences could not be saved.")),
        qPrintable(preferences.errorString()));
}

// Before the first start ReadMain succeeds with no user file and gives the home folder as output.
// After that, the profile index and a name containing brackets both come back. ReadDefaults reads
// the factory file, so the user file's overwrite=1 is ignored.
void TestProgramPlaces::preferencesOfAnInstalledCopy()
{
    const QString home = path(QStringLiteral("home/prefs/"));
    QVERIFY(QDir().mkpath(home));
    const ProgramPlaces places = installed(environment(home));
    // Before the first start: the defaults, with the home folder for output.
    PreferencesFile preferences(places);
    MainPreferences main;
    QVERIFY(preferences.ReadMain(&main));
    QCOMPARE(main.outputPath, home);
    QVERIFY(places.PrepareUserFolders().ok());
    // The profile by its position and its name: the list merges the user's
    // profiles and the factory ones, whose positions move as either changes.
    QVERIFY(preferences.WriteMain(3, QStringLiteral("MP4 [HD]"), QStringLiteral("/videos/out/"),
                                  nullptr));
    QVERIFY(preferences.ReadMain(&main));
    QCOMPARE(main.profile, 3);
    QCOMPARE(main.profileName, QStringLiteral("MP4 [HD]"));
    QCOMPARE(main.outputPath, QStringLiteral("/videos/out/"));
    // "Load Default" reads the factory file, which never changes.
    QVERIFY(TestFiles::Write(places.PreferencesFile(),
                             "[Main]\r\nProfile=3\r\n[Default]\r\nOverwrite=1\r\n"));
    QString outputPath;
    GeneralOptions options;
    QVERIFY(preferences.ReadDefaults(&outputPath, &options));
    QCOMPARE(options.overwrite, false);
    QCOMPARE(options.autoOpenDir, true);
    QCOMPARE(outputPath, home);
    QCOMPARE(TestFiles::Contents(places.FactoryPreferencesFile()), m_factory);
}

// Rows give user-dirs file bytes and the expected videos folder relative to home; an empty
// expectation means VideosDir returns the home folder itself.
void TestProgramPlaces::videosFolder_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // "<none>": no file
    QTest::addColumn<QString>("expected");    // under the home folder

    QTest::newRow("no file") << QByteArray("<none>") << "";
    QTest::newRow("as xdg-user-dirs writes it")
        << QByteArray("# This file is written by xdg-user-dirs-update\n"
                      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n")
        << "Films/";
    QTest::newRow("an absolute path")
        << QByteArray("XDG_VIDEOS_DIR=\"<home>/Clips\"\n") << "Clips/";
    // Of two assignments, the later one decides.
    QTest::newRow("the last assignment counts")
        << QByteArray("XDG_VIDEOS_DIR=\"$HOME/Clips\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n")
        << "Films/";
    QTest::newRow("an escaped quote and blank")
        << QByteArray("XDG_VIDEOS_DIR=\"$HOME/My \\\"Films\\\"\"\n") << "My \"Films\"/";
    // A missing folder, the home folder itself, a relative path, a command and a commented line
    // all fall back to the home folder.
    QTest::newRow("a folder that does not exist")
        << QByteArray("XDG_VIDEOS_DIR=\"$HOME/Gone\"\n") << "";
    QTest::newRow("the home folder itself") << QByteArray("XDG_VIDEOS_DIR=\"$HOME/\"\n") << "";
    QTest::newRow("a relative path") << QByteArray("XDG_VIDEOS_DIR=\"Films\"\n") << "";
    QTest::newRow("a command, not a path")
        << QByteArray("XDG_VIDEOS_DIR=\"$(touch <home>/ran)\"\n") << "";
    QTest::newRow("a commented line") << QByteArray("# XDG_VIDEOS_DIR=\"$HOME/Films\"\n") << "";
    // Content that is not text must also fall back to home; the explicit length keeps the bytes
    // past the zero byte in the array.
    QTest::newRow("bytes of no text") << QByteArray("\xff\xfe\0\x01XDG_VIDEOS_DIR=\"\n", 20) << "";
}

void TestProgramPlaces::videosFolder()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, expected);
    // Each row gets its own home named after its tag, with Films, Clips and My "Films" created, so
    // only the file's content decides the result.
    const QString home = path(QStringLiteral("videos %1/").arg(QTest::currentDataTag()));
    for (const char *folder : {"Films", "Clips", "My \"Films\""})
        QVERIFY(QDir().mkpath(home + QLatin1String(folder)));
    if (userDirs != "<none>") {
        QVERIFY(QDir().mkpath(home + QStringLiteral(".config")));
        // "<home>/" becomes the home folder in file-name encoding for the absolute-path and
        // command rows.
        QVERIFY(TestFiles::Write(home + QStringLiteral(".config/user-dirs.dirs"),
                                 userDirs.replace("<home>/", QFile::encodeName(home))));
    }
    QCOMPARE(ProgramPlaces::VideosDir(environment(home)), home + expected);
    // The command in a value must never run; the file it would create must not exist.
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("ran")));
}

QTEST_GUILESS_MAIN(TestProgramPlaces)
#include "test_program_places.moc"
