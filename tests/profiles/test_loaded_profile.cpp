/*
 * Checks that LoadedProfile builds its argument text from the profile file as it is when
 * ArgumentText is called, not as it was at Load. Each row loads a profile and changes the file in
 * one way: rewriting it, rewriting it with its old modification time put back, replacing it by a
 * rename, removing it, breaking it, or switching to another path. It then checks the result twice.
 * A second test checks that a failed Load leaves the earlier profile in use.
 */
#include "ProfileFiles.h"
#include "profiles/LoadedProfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One free parameter: the switch shows which file the arguments came from.
QByteArray profileText(const QByteArray &rateSwitch)
{
    // The switch is the only thing that differs between files, so the switch in the result shows
    // which file was read.
    return "[Main]\nType=avi\nPara=1\n0=Rate\n[Rate]\nSort=1\ncmd=" + rateSwitch +
           "\nList=0\nCaption=800k\n";
}

EditorValues shownRate(const QString &rate)
{
    EditorValues values;
    // Sort 1 matches the profile's "Sort=1" line, so ArgumentText finds this row.
    values.Add(1, QStringLiteral("Rate"), rate);
    return values;
}

} // namespace

class TestLoadedProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startSeesTheFileAsItIsNow_data();
    void startSeesTheFileAsItIsNow();
    void malformedLoadKeepsTheLoadedProfile();
};

void TestLoadedProfile::startSeesTheFileAsItIsNow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("args");

    QTest::newRow("unchanged") << "none" << true << " -b 1200k";
    QTest::newRow("rewritten") << "rewrite" << true << " -vb 1200k";
    // Same size and the old modification time put back: only the change
    // time tells.
    QTest::newRow("rewritten, times put back") << "same size" << true << " -r 1200k";
    QTest::newRow("replaced by a rename") << "rename" << true << " -vb 1200k";
    // A removed file gives success with no arguments, just as with a missing profile.
    QTest::newRow("vanished") << "remove" << true << "";
    QTest::newRow("broken") << "malformed" << false << "";
    QTest::newRow("another profile") << "other path" << true << " -ab 1200k";
}

void TestLoadedProfile::startSeesTheFileAsItIsNow()
{
    QFETCH(QString, change);
    QFETCH(bool, ok);
    QFETCH(QString, args);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("p.apf"));
    QVERIFY(ProfileFiles::Write(path, profileText("-b")));
    LoadedProfile loaded;
    QVERIFY(loaded.Load(path).ok());

    // File times come from a clock that moves every few milliseconds: a
    // change must come after the load's time to be one a user could make.
    const QString scratch = dir.filePath(QStringLiteral("clock"));
    const QDateTime loadedAt = QFileInfo(path).metadataChangeTime();
    // QTRY_VERIFY retries the scratch write until its change time is later than the load's, so the
    // change made below cannot share the load's timestamp.
    QTRY_VERIFY(ProfileFiles::Write(scratch, "x") &&
                QFileInfo(scratch).metadataChangeTime() > loadedAt);

    const QDateTime modified = QFileInfo(path).lastModified();
    if (change == QLatin1String("rewrite")) {
        QVERIFY(ProfileFiles::Write(path, profileText("-vb")));
    } else if (change == QLatin1String("same size")) {
        // "-r" has the same length as "-b", and ReadWrite does not truncate, so the file keeps its
        // size. Resetting the modification time then leaves only the change time different.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(profileText("-r")) > 0);
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("rename")) {
        const QString saved = dir.filePath(QStringLiteral("saved.tmp"));
        QVERIFY(ProfileFiles::Write(saved, profileText("-vb")));
        // The original is removed before the rename, so the new file replaces it at the same path.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(saved, path));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("malformed")) {
        QVERIFY(ProfileFiles::Write(path, "[Main]\nPara=1\n"));
    } else if (change == QLatin1String("other path")) {
        // The Load above was for p.apf, so this asks for a different file than the one loaded.
        path = dir.filePath(QStringLiteral("other.apf"));
        QVERIFY(ProfileFiles::Write(path, profileText("-ab")));
    }

    Result<QString> result = loaded.ArgumentText(path, shownRate(QStringLiteral("1200k")));
    QCOMPARE(result.ok(), ok);
    QCOMPARE(result.value(), args);
    // A successful result must carry no error, and a failed result must carry one.
    QCOMPARE(result.error().isEmpty(), ok);
    // A second Start gives the same: what was read is kept, or read again.
    result = loaded.ArgumentText(path, shownRate(QStringLiteral("1200k")));
    QCOMPARE(result.ok(), ok);
    QCOMPARE(result.value(), args);
}

void TestLoadedProfile::malformedLoadKeepsTheLoadedProfile()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.apf"));
    const QString bad = dir.filePath(QStringLiteral("bad.apf"));
    QVERIFY(ProfileFiles::Write(good, profileText("-b")));
    QVERIFY(ProfileFiles::Write(bad, "[Main]\nPara=1\n"));
    LoadedProfile loaded;
    QVERIFY(loaded.Load(good).ok());
    // The bad file has a parameter count but no parameter list, and Load reports it as Malformed.
    QCOMPARE(loaded.Load(bad).status, ProfileReadResult::Status::Malformed);
    // The window keeps showing the good profile, and Start converts with it.
    const Result<QString> result = loaded.ArgumentText(good, shownRate(QStringLiteral("9k")));
    QVERIFY(result.ok());
    // The good file is unchanged since it was loaded, and its "-b" switch is used with the new
    // value.
    QCOMPARE(result.value(), QStringLiteral(" -b 9k"));
}

QTEST_GUILESS_MAIN(TestLoadedProfile)
#include "test_loaded_profile.moc"
