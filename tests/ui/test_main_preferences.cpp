#include "FileSystemLimits.h"
#include "profiles/Profile.h"
#include "profiles/ProfileCatalogue.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

const QString InstalledDir = QStringLiteral(KORVEL_PROGRAM_DIR) + u'/';

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file of the folder with its bytes, profiles included; of the file
// that fills a disk, only its name.
QMap<QString, QByteArray> folderContent(const QString &dir)
{
    QMap<QString, QByteArray> content;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        content.insert(name, name == QLatin1String(".filler") ? QByteArray() : readAll(dir + name));
    const QString profiles = ProfileCatalogue::ProfileDir(dir);
    for (const QString &name : QDir(profiles).entryList(QDir::Files | QDir::Hidden))
        content.insert(QStringLiteral("Profiles/") + name, readAll(profiles + name));
    return content;
}

} // namespace

// The main window's preferences as the user meets them: what start-up reads,
// what closing saves, and what a folder that cannot take the save does.
class TestMainPreferences : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_programDir;
    QStringList m_messages; // caption, then text, of each box shown

    // The installed preferences and profiles in the program folder, with
    // "Main" changed as the row asks.
    void install(const QByteArray &mainKeys)
    {
        QVERIFY(QDir().mkpath(ProfileCatalogue::ProfileDir(m_programDir)));
        QByteArray preferences = readAll(InstalledDir + QStringLiteral("Preferences.ini"));
        QVERIFY(preferences.startsWith("[Main]\r\n") || preferences.startsWith("[Main]\n"));
        preferences.insert(preferences.indexOf('\n') + 1, mainKeys);
        QFile file(m_programDir + QStringLiteral("Preferences.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(preferences), preferences.size());
        file.close();
        const QString installed = ProfileCatalogue::ProfileDir(InstalledDir);
        for (const QString &name : QDir(installed).entryList({QStringLiteral("*.apf")}))
            QVERIFY(
                QFile::copy(installed + name, ProfileCatalogue::ProfileDir(m_programDir) + name));
    }
    static void showWindow(ProgramWindows &windows)
    {
        windows.MainForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.MainForm));
    }

private Q_SLOTS:
    void init()
    {
        m_programDir = m_dir.filePath(QStringLiteral("program")) + u'/';
        QDir(m_programDir).removeRecursively();
        QVERIFY(QDir().mkpath(m_programDir));
        m_messages.clear();
        Desktop::SetMessageHandler([this](QWidget *, const QString &caption, const QString &text) {
            m_messages << caption << text;
        });
    }
    void cleanup() { Desktop::ResetHandlers(); }

    void storedProfileIndex_data();
    void storedProfileIndex();
    void installedCopyKeepsTheProfileByName();
    void unsavablePreferences_data();
    void unsavablePreferences();
    void unreadablePreferencesReportedOnce();
};

void TestMainPreferences::storedProfileIndex_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("selected");
    QTest::newRow("within the list") << QByteArray("Profile=3\r\n") << 3;
    QTest::newRow("the last one") << QByteArray("Profile=7\r\n") << 7;
    QTest::newRow("past the end") << QByteArray("Profile=99999\r\n") << 0;
    QTest::newRow("one past the end") << QByteArray("Profile=8\r\n") << 0;
    QTest::newRow("nothing selected at the last close") << QByteArray("Profile=-1\r\n") << 0;
    QTest::newRow("not a number") << QByteArray("Profile=first\r\n") << 0;
}

void TestMainPreferences::storedProfileIndex()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, selected);
    install(stored);
    ProgramWindows windows({}, m_programDir);
    TMainForm &main = windows.MainForm;
    QCOMPARE(main.cmbProfile->count(), 8);
    showWindow(windows);
    QCOMPARE(main.cmbProfile->currentIndex(), selected);
    // The selected profile is the one loaded: Start converts with it.
    const ProfileReadResult read =
        ReadProfile(ProfileCatalogue::ProfilePath(m_programDir, main.cmbProfile->currentText()));
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(main.OutputExt, u'.' + read.profile.type);
    QVERIFY(!main.BuildEncoderArgs(
                     ProfileCatalogue::ProfilePath(m_programDir, main.cmbProfile->currentText()))
                 .value()
                 .isEmpty());
    QCOMPARE(m_messages, QStringList());
    main.close();
    QCOMPARE(m_messages, QStringList());
}

// In an installed copy the list merges the user's profiles and the factory
// ones: a profile the administrator adds moves the others, and the one the
// user chose is still the one selected.
void TestMainPreferences::installedCopyKeepsTheProfileByName()
{
    const QString prefix = m_dir.filePath(QStringLiteral("usr")) + u'/';
    QDir(prefix).removeRecursively();
    const QString factory = prefix + QStringLiteral("share/korvel/");
    const QString factoryProfiles = ProfileCatalogue::ProfileDir(factory);
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("bin")));
    QVERIFY(QDir().mkpath(factoryProfiles));
    QVERIFY(QFile::copy(InstalledDir + QStringLiteral("Preferences.ini"),
                        factory + QStringLiteral("Preferences.ini")));
    const QString installed = ProfileCatalogue::ProfileDir(InstalledDir);
    for (const QString &name : QDir(installed).entryList({QStringLiteral("*.apf")}))
        QVERIFY(QFile::copy(installed + name, factoryProfiles + name));
    const QString home = m_dir.filePath(QStringLiteral("home")) + u'/';
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString chosen = QStringLiteral("MP4 - H.264 Video and AAC Audio");
    int chosenAt = -1;
    {
        ProgramWindows windows({}, prefix + QStringLiteral("bin"));
        TMainForm &main = windows.MainForm;
        QVERIFY(main.Places().Installed());
        showWindow(windows);
        chosenAt = main.cmbProfile->findText(chosen);
        QVERIFY(chosenAt > 0);
        main.cmbProfile->setCurrentIndex(chosenAt);
        main.cmbProfileChange();
        main.close();
    }
    // An audio profile that sorts first, as the administrator installs it.
    QVERIFY(QFile::copy(installed + QStringLiteral("MP3 - Audio Only.apf"),
                        factoryProfiles + QStringLiteral("0 Added.apf")));
    {
        ProgramWindows windows({}, prefix + QStringLiteral("bin"));
        TMainForm &main = windows.MainForm;
        showWindow(windows);
        QCOMPARE(main.cmbProfile->currentIndex(), chosenAt + 1);
        QCOMPARE(main.cmbProfile->currentText(), chosen);
        QCOMPARE(main.OutputExt, QStringLiteral(".mp4"));
        main.close();
    }
    // Gone since: the position the preferences also keep.
    QVERIFY(QFile::remove(factoryProfiles + chosen + QStringLiteral(".apf")));
    {
        ProgramWindows windows({}, prefix + QStringLiteral("bin"));
        TMainForm &main = windows.MainForm;
        showWindow(windows);
        QCOMPARE(main.cmbProfile->currentIndex(), chosenAt + 1);
        main.close();
    }
    QCOMPARE(m_messages, QStringList());
}

void TestMainPreferences::unsavablePreferences_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("read-only program folder") << "read-only";
    QTest::newRow("full file system") << "full";
    QTest::newRow("file size limit") << "rlimit";
}

void TestMainPreferences::unsavablePreferences()
{
    QFETCH(QString, failure);
    // Root writes through any permission bit; only a read-only or full file
    // system stops it. Anyone else is stopped by the folder's write bits.
    const bool privileged = ::geteuid() == 0;
    std::unique_ptr<TmpfsMount> mount;
    if (failure == QLatin1String("full") || (failure == QLatin1String("read-only") && privileged)) {
        mount = std::make_unique<TmpfsMount>(m_programDir, 256 * 1024);
        if (!mount->Mounted())
            QSKIP(qPrintable(mount->Why()));
    }
    install("Version=3.0\r\n");
    if (failure == QLatin1String("full")) {
        QFile filler(m_programDir + QStringLiteral(".filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    } else if (failure == QLatin1String("read-only")) {
        if (mount)
            QVERIFY(mount->MakeReadOnly());
        else
            QVERIFY(QFile::setPermissions(m_programDir,
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QMap<QString, QByteArray> before = folderContent(m_programDir);

    {
        ProgramWindows windows({}, m_programDir);
        showWindow(windows);
        // Start-up only reads: nothing to say.
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(folderContent(m_programDir), before);

        std::unique_ptr<FileSizeLimit> limit;
        if (failure == QLatin1String("rlimit"))
            limit = std::make_unique<FileSizeLimit>(
                readAll(m_programDir + QStringLiteral("Preferences.ini")).size());
        windows.MainForm.close();
    }
    QFile::setPermissions(m_programDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // One box, over the main window, that says what was not saved.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages[0], QStringLiteral("Korvel WMV Video Converter"));
    QVERIFY2(m_messages[1].startsWith(QStringLiteral("The preferences could not be saved.")),
             qPrintable(m_messages[1]));
    QVERIFY2(m_messages[1].contains(m_programDir + QStringLiteral("Preferences.ini")),
             qPrintable(m_messages[1]));
    // The preferences and the profiles are as they were, and nothing was left
    // beside them.
    QCOMPARE(folderContent(m_programDir), before);
}

void TestMainPreferences::unreadablePreferencesReportedOnce()
{
    install({});
    // A folder in the file's place cannot be read; start-up reads the file
    // three times (version, settings dialog, main window).
    const QString preferences = m_programDir + QStringLiteral("Preferences.ini");
    QVERIFY(QFile::remove(preferences));
    QVERIFY(QDir().mkpath(preferences));
    ProgramWindows windows({}, m_programDir);
    showWindow(windows);
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages[0], QStringLiteral("Korvel WMV Video Converter"));
    QVERIFY2(m_messages[1].contains(preferences), qPrintable(m_messages[1]));
    // The first profile is loaded all the same.
    QCOMPARE(windows.MainForm.cmbProfile->currentIndex(), 0);
    QVERIFY(!windows.MainForm.OutputExt.isEmpty());
}

QTEST_MAIN(TestMainPreferences)
#include "test_main_preferences.moc"
