/*
 * Qt Test cases for ProfileCatalogue: how profile files are found in folders, how profile names
 * map to paths, how a stored selection is restored, and how StripFileExt cuts off an extension.
 * Each case creates real files in a QTemporaryDir and compares the returned lists, order included.
 * Each data-driven case pairs a *_data function that adds named rows with a body that reads them
 * through QFETCH. QTEST_APPLESS_MAIN runs the cases without an application object.
 */
#include "app/FileNames.h"
#include "profiles/ProfileCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestProfileCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listFilesByExt();
    void missingFolderListsNothing();
    void usersProfilesStandInForFactoryOnes();
    void storedProfile_data();
    void storedProfile();
    void stripFileExt_data();
    void stripFileExt();
};

void TestProfileCatalogue::listFilesByExt()
{
    QTemporaryDir dir;
    // The names cover upper and mixed case, a double extension, a name that is only the extension,
    // a name without a dot, and ".apf" followed by more text; only names ending in ".apf" in any
    // letter case should be listed.
    const QStringList files{QStringLiteral("a.apf"), QStringLiteral("B.APF"),
                            QStringLiteral("c.txt"), QStringLiteral("x.y.apf"),
                            QStringLiteral(".apf"),  QStringLiteral("ro.Apf"),
                            QStringLiteral("apf"),   QStringLiteral("e.apf.bak")};
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A read-only file is still expected in the list, so listing does not depend on being able to
    // write a profile.
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("ro.Apf")), QFile::ReadOwner));
    // A folder whose name matches the extension must not be listed; only files count.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("d.apf")));

    // The order ignores letter case ("a.apf" comes before "B.APF"), and the filter is passed as
    // ".APF", so matching ignores the filter's case as well.
    const QStringList expected{QStringLiteral(".apf"), QStringLiteral("a.apf"),
                               QStringLiteral("B.APF"), QStringLiteral("ro.Apf"),
                               QStringLiteral("x.y.apf")};
    QCOMPARE(ProfileCatalogue::ListFilesByExt(dir.path(), QStringLiteral(".APF")), expected);

    // The catalogue of a program folder names each profile after its file.
    QTemporaryDir programDir;
    QVERIFY(QDir(programDir.path()).mkdir(QStringLiteral("Profiles")));
    for (const QString &name : expected) {
        // ProfileDir's result is joined to the file name with no separator added, so it has to end
        // with one.
        QFile file(ProfileCatalogue::ProfileDir(programDir.path()) + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Each profile name is its file name with the last extension removed: ".apf" gives an empty
    // name and "x.y.apf" gives "x.y".
    QCOMPARE(ProfileCatalogue::ProfileNames(programDir.path()),
             (QStringList{QString(), QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("ro"),
                          QStringLiteral("x.y")}));
    // ProfilePath builds the path from the program folder, the Profiles subfolder, the name and
    // ".apf".
    QCOMPARE(ProfileCatalogue::ProfilePath(programDir.path(), QStringLiteral("x.y")),
             programDir.path() + QStringLiteral("/Profiles/x.y.apf"));
}

void TestProfileCatalogue::missingFolderListsNothing()
{
    QTemporaryDir dir;
    // A folder that does not exist gives an empty list, not an error.
    QVERIFY(ProfileCatalogue::ListFilesByExt(dir.filePath(QStringLiteral("none")),
                                             QStringLiteral(".apf"))
                .isEmpty());
    // A program folder with no Profiles subfolder yields no names.
    QVERIFY(ProfileCatalogue::ProfileNames(dir.path()).isEmpty());
}

void TestProfileCatalogue::usersProfilesStandInForFactoryOnes()
{
    QTemporaryDir dir;
    // Both folder paths end in "/", so the catalogue and this test can append file names to them
    // directly.
    const QString user = dir.filePath(QStringLiteral("user/"));
    const QString factory = dir.filePath(QStringLiteral("factory/"));
    // "MP4.apf" exists in both folders; "b" and "MP4 mine" exist only in the user's folder, and "a
    // b", "a" and "C" only in the factory folder.
    for (const QString &file :
         {user + QStringLiteral("b.apf"), user + QStringLiteral("MP4 mine.apf"),
          user + QStringLiteral("MP4.apf"), factory + QStringLiteral("a b.apf"),
          factory + QStringLiteral("MP4.apf"), factory + QStringLiteral("C.APF"),
          factory + QStringLiteral("a.apf")}) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::WriteOnly));
    }
    const QStringList folders{user, factory};
    // Each name once, in the order one folder of all the files lists them.
    QCOMPARE(ProfileCatalogue::ProfileNames(folders),
             (QStringList{"a b", "a", "b", "C", "MP4 mine", "MP4"}));
    // A name present in both folders resolves to the earlier folder in the list, here the user's.
    QCOMPARE(ProfileCatalogue::ProfilePath(folders, QStringLiteral("MP4")),
             user + QStringLiteral("MP4.apf"));
    // The path uses the folder where the name was found but is built with a lower-case ".apf", not
    // the "C.APF" spelling on disk.
    QCOMPARE(ProfileCatalogue::ProfilePath(folders, QStringLiteral("C")),
             factory + QStringLiteral("C.apf"));
    // A name found in neither folder resolves to the last folder.
    QCOMPARE(ProfileCatalogue::ProfilePath(folders, QStringLiteral("gone")),
             factory + QStringLiteral("gone.apf"));
    // A save goes to the user's folder, a factory profile's too.
    QCOMPARE(ProfileCatalogue::SavePath(folders, QStringLiteral("a")),
             user + QStringLiteral("a.apf"));
    // No user folder yet: the factory ones are listed.
    QCOMPARE(
        ProfileCatalogue::ProfileNames(QStringList{dir.filePath(QStringLiteral("none/")), factory}),
        (QStringList{"a b", "a", "C", "MP4"}));
}

void TestProfileCatalogue::storedProfile_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<int>("selected");
    // The last run selected "MP4" at position 1; "0 Admin" has been added
    // since and sorts first.
    QTest::newRow("installed: the name, moved down") << true << 1 << "MP4" << 2;
    QTest::newRow("installed: the name, where it was") << true << 2 << "MP4" << 2;
    // When the name is not in the list, the stored position is used.
    QTest::newRow("installed: the name gone, the position") << true << 1 << "Gone" << 1;
    // An empty stored name falls back to the position.
    QTest::newRow("installed: no name kept yet") << true << 3 << "" << 3;
    // Names are matched case-sensitively: "mp4" does not find "MP4", so the stored position 1 is
    // used.
    QTest::newRow("installed: the name's letter case differs") << true << 1 << "mp4" << 1;
    // Position 9 is outside indices 0..3 and the name is absent, so the first entry is selected.
    QTest::newRow("installed: neither name nor position") << true << 9 << "Gone" << 0;
    // When not installed, the name is ignored and only the position counts.
    QTest::newRow("portable: the position, as always") << false << 1 << "MP4" << 1;
    // With four names the valid positions are 0 to 3; position 4 falls back to 0.
    QTest::newRow("portable: a position past the end") << false << 4 << "MP4" << 0;
}

void TestProfileCatalogue::storedProfile()
{
    QFETCH(bool, installed);
    QFETCH(int, stored);
    QFETCH(QString, storedName);
    QFETCH(int, selected);
    const QStringList names{"0 Admin", "AVI", "MP4", "WebM"};
    QCOMPARE(ProfileCatalogue::StoredProfileIndex(names, stored, storedName, installed), selected);
    // With no names there is nothing to select, so the result is -1 whatever was stored.
    QCOMPARE(ProfileCatalogue::StoredProfileIndex({}, stored, storedName, installed), -1);
}

void TestProfileCatalogue::stripFileExt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("plain") << QStringLiteral("a.apf") << QStringLiteral("a");
    // Only the text after the last dot is removed.
    QTest::newRow("last dot only") << QStringLiteral("x.y.apf") << QStringLiteral("x.y");
    // A name that is only an extension becomes empty.
    QTest::newRow("only an extension") << QStringLiteral(".apf") << QString();
    QTest::newRow("no dot") << QStringLiteral("holiday") << QStringLiteral("holiday");
    // A trailing dot is removed along with the empty extension after it.
    QTest::newRow("trailing dot") << QStringLiteral("holiday.") << QStringLiteral("holiday");
    // A dot before the last slash belongs to a folder, so nothing is removed.
    QTest::newRow("dot in a folder name")
        << QStringLiteral("my.videos/holiday") << QStringLiteral("my.videos/holiday");
}

void TestProfileCatalogue::stripFileExt()
{
    QFETCH(QString, name);
    QFETCH(QString, stripped);
    QCOMPARE(StripFileExt(name), stripped);
}

QTEST_APPLESS_MAIN(TestProfileCatalogue)
#include "test_profile_catalogue.moc"
