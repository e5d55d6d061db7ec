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
    void stripFileExt_data();
    void stripFileExt();
};

void TestProfileCatalogue::listFilesByExt()
{
    QTemporaryDir dir;
    const QStringList files{QStringLiteral("a.apf"), QStringLiteral("B.APF"),
                            QStringLiteral("c.txt"), QStringLiteral("x.y.apf"),
                            QStringLiteral(".apf"),  QStringLiteral("ro.Apf"),
                            QStringLiteral("apf"),   QStringLiteral("e.apf.bak")};
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("ro.Apf")), QFile::ReadOwner));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("d.apf")));

    const QStringList expected{QStringLiteral(".apf"), QStringLiteral("a.apf"),
                               QStringLiteral("B.APF"), QStringLiteral("ro.Apf"),
                               QStringLiteral("x.y.apf")};
    QCOMPARE(ProfileCatalogue::ListFilesByExt(dir.path(), QStringLiteral(".APF")), expected);

    // The catalogue of a program folder names each profile after its file.
    QTemporaryDir programDir;
    QVERIFY(QDir(programDir.path()).mkdir(QStringLiteral("Profiles")));
    for (const QString &name : expected) {
        QFile file(ProfileCatalogue::ProfileDir(programDir.path()) + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(ProfileCatalogue::ProfileNames(programDir.path()),
             (QStringList{QString(), QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("ro"),
                          QStringLiteral("x.y")}));
    QCOMPARE(ProfileCatalogue::ProfilePath(programDir.path(), QStringLiteral("x.y")),
             programDir.path() + QStringLiteral("/Profiles/x.y.apf"));
}

void TestProfileCatalogue::missingFolderListsNothing()
{
    QTemporaryDir dir;
    QVERIFY(ProfileCatalogue::ListFilesByExt(dir.filePath(QStringLiteral("none")),
                                             QStringLiteral(".apf"))
                .isEmpty());
    QVERIFY(ProfileCatalogue::ProfileNames(dir.path()).isEmpty());
}

void TestProfileCatalogue::stripFileExt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("plain") << QStringLiteral("a.apf") << QStringLiteral("a");
    QTest::newRow("last dot only") << QStringLiteral("x.y.apf") << QStringLiteral("x.y");
    QTest::newRow("only an extension") << QStringLiteral(".apf") << QString();
    QTest::newRow("no dot") << QStringLiteral("holiday") << QStringLiteral("holiday");
    QTest::newRow("trailing dot") << QStringLiteral("holiday.") << QStringLiteral("holiday");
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
