/*
 * Checks the program as installed under a prefix: which files lie where, and how each user gets
 * preferences and profiles of their own. It also checks that a second start hands files to the
 * running window, and that the manual page, bash completion, desktop entry and metadata agree with
 * the tools and validate. Tests either run the installed binaries as child processes in an
 * environment from userEnvironment, or build windows in this process after becomeUser rewrites its
 * own environment. Each user's home sits under one temporary folder. treeDigest is taken before
 * and after, to show that users' work never changes the factory data under the prefix.
 */
#include "TestClips.h"
#include "TestFiles.h"
#include "app/InputTypes.h"
#include "app/OpenWithChannel.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/widgets/ValueListEditor.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The program as `cmake --install` lays it out under a prefix (the build
// installs into one before this test): run from there by users with homes
// of their own.
namespace {

// Every path below is built by appending to Prefix, so each ends in a slash.
const QString Prefix = QStringLiteral(KORVEL_INSTALL_PREFIX) + u'/';
const QString AppId = QStringLiteral(KORVEL_APP_ID);
const QString Bin = Prefix + QStringLiteral("bin/");
// The factory data every user of the install reads: preferences, profiles and the help file.
const QString Factory = Prefix + QStringLiteral("share/korvel/");

// A checksum of every file under the folder, so a test can show that nothing
// in it changed.
QByteArray treeDigest(const QString &folder)
{
    // SHA-256 over each file's path and contents in sorted path order, so the digest does not
    // depend on the order the iterator returns files and changes when a file is renamed as well as
    // when it is edited.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &file : files)
        hash.addData((file + u'\n' + TestFiles::Contents(file)).toUtf8());
    return hash.result().toHex();
}

// The options --help lists, in its order.
QStringList helpOptions(const QString &help)
{
    QStringList options;
    // Takes lines that start with exactly two spaces and then a long option: "  --profile NAME"
    // gives --profile, and a line of just "  --" gives the bare --; short options and
    // deeper-indented text are not taken.
    static const QRegularExpression entry(QStringLiteral("^  (--[a-z-]*)"),
                                          QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(help); it.hasNext();)
        options << it.next().captured(1);
    return options;
}

// The options the manual page's OPTIONS section lists, in its order.
QStringList manualOptions(const QString &page)
{
    // Keeps the text after the OPTIONS heading up to the next .SH heading; a page without that
    // heading gives an empty section and so no options.
    const QString section = page.section(QStringLiteral(".SH OPTIONS\n"), 1).section(".SH ", 0, 0);
    QStringList options;
    // Each term is a .TP line followed by the option in bold with roff-escaped hyphens:
    // \fB\-\-profile\fR yields \-\-profile, which the replace turns into --profile.
    static const QRegularExpression term(QStringLiteral("^\\.TP\\n\\\\fB((?:\\\\-|[a-z])*)\\\\fR"),
                                         QRegularExpression::MultilineOption);
    for (auto it = term.globalMatch(section); it.hasNext();)
        options << it.next().captured(1).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    return options;
}

} // namespace

class TestInstalled : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_clip;
    QStringList m_messages;

    // A user's home of their own, with an owner-only runtime folder.
    QString home(const QString &name) const
    {
        // Each name gets its own home under the temporary folder; the run folder is owner-only, as
        // the XDG runtime directory must be.
        const QString home = m_dir.filePath(QStringLiteral("home/") + name) + u'/';
        QDir().mkpath(home + QStringLiteral("run"));
        QFile::setPermissions(home + QStringLiteral("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return home;
    }
    // The environment a program of that user runs in.
    static QProcessEnvironment userEnvironment(const QString &home)
    {
        // XDG_CONFIG_HOME and XDG_DATA_HOME are dropped so that the program falls back to .config
        // and .local/share under the new HOME, the folders the tests read afterwards.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("run"));
        // Offscreen lets the window program start without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }
    // This process as that user, for the windows made in it.
    static void becomeUser(const QString &home)
    {
        // Rewrites this process's own environment, so it must run before each ProgramWindows made
        // for that user; it stays in force until the next call.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + QStringLiteral("run")));
    }
    // Returns standard output followed by standard error; status gets the exit code, or -1 after a
    // crash. Past 60 seconds it returns a marker text and leaves status as the caller set it.
    static QString runBatch(const QString &home, const QStringList &arguments, int *status,
                            const QString &bin = Bin)
    {
        QProcess batch;
        batch.setProcessEnvironment(userEnvironment(home));
        batch.start(bin + QStringLiteral("korvel-batch"), arguments);
        if (!batch.waitForFinished(60000))
            return QStringLiteral("<did not end>");
        *status = batch.exitStatus() == QProcess::NormalExit ? batch.exitCode() : -1;
        return QString::fromUtf8(batch.readAllStandardOutput() + batch.readAllStandardError());
    }
    static QStringList factoryProfiles()
    {
        // The names the catalogue lists from the factory profile folder alone: what a user with no
        // profiles of their own should see.
        return ProfileCatalogue::ProfileNames(QStringList{Factory + QStringLiteral("Profiles/")});
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { Desktop::ResetHandlers(); }
    void layout_data();
    void layout();
    void programMakesTheUsersFoldersAtFirstStart();
    void usersKeepPreferencesAndProfilesOfTheirOwn();
    void secondStartAddsToTheRunningWindow();
    void profileChosenStaysWhenTheAdministratorAddsOne();
    void manualAndHelpListTheSameOptions();
    void bashCompletesOptionsAndProfiles_data();
    void bashCompletesOptionsAndProfiles();
    void desktopEntryOffersEveryInputType();
    void desktopFilesValidate_data();
    void desktopFilesValidate();
};

void TestInstalled::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checked first because a failure in initTestCase stops every test, instead of each one
    // failing on a missing install.
    QVERIFY2(QFileInfo(Bin + QStringLiteral("korvel-converter")).isExecutable(),
             "nothing installed: the install_into_prefix test installs the build");
    m_clip = m_dir.filePath(QStringLiteral("a clip.mp4"));
    QString log;
    QVERIFY2(TestClips::Make(m_clip, 1, QStringLiteral("160x120"), {}, &log), qPrintable(log));
}

void TestInstalled::init()
{
    m_messages.clear();
    // Boxes from windows made in this process are captured, so tests can demand that none
    // appeared.
    Desktop::SetMessageHandler(
        [this](QWidget *, const QString &, const QString &text) { m_messages << text; });
}

void TestInstalled::layout_data()
{
    // Each row names one installed file, which must exist, and whether it must carry an executable
    // bit.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("executable");
    QTest::newRow("the program") << "bin/korvel-converter" << true;
    QTest::newRow("the command-line tool") << "bin/korvel-batch" << true;
    QTest::newRow("the encoder program") << "lib/korvel/wmaspi.dll" << true;
    QTest::newRow("the factory preferences") << "share/korvel/Preferences.ini" << false;
    QTest::newRow("a factory profile") << "share/korvel/Profiles/MP3 - Audio Only.apf" << false;
    QTest::newRow("the help file") << "share/korvel/Velunor.chm" << false;
    QTest::newRow("the menu entry") << "share/applications/" + AppId + ".desktop" << false;
    QTest::newRow("the icon") << "share/icons/hicolor/scalable/apps/" + AppId + ".svg" << false;
    QTest::newRow("the metadata") << "share/metainfo/" + AppId + ".metainfo.xml" << false;
    QTest::newRow("the manual page") << "share/man/man1/korvel-batch.1" << false;
    QTest::newRow("the completion") << "share/bash-completion/completions/korvel-batch" << false;
}

void TestInstalled::layout()
{
    QFETCH(QString, file);
    QFETCH(bool, executable);
    const QFileInfo info(Prefix + file);
    QVERIFY2(info.isFile(), qPrintable(file));
    QCOMPARE(info.isExecutable(), executable);
    // Nothing of the program's data beside the programs: that would make
    // them a portable copy.
    QVERIFY(!QFileInfo::exists(Bin + QStringLiteral("Preferences.ini")));
    QVERIFY(!QFileInfo::exists(Bin + QStringLiteral("Profiles")));
}

void TestInstalled::programMakesTheUsersFoldersAtFirstStart()
{
    const QString home = this->home(QStringLiteral("first start"));
    // Factory data digest taken before the first start, which copies from it but must not change
    // it.
    const QByteArray factory = treeDigest(Factory);
    QProcess program;
    program.setProcessEnvironment(userEnvironment(home));
    program.start(Bin + QStringLiteral("korvel-converter"), QStringList());
    QVERIFY(program.waitForStarted());
    const QString preferences = home + QStringLiteral(".config/korvel/Preferences.ini");
    // The program writes the user's preferences at start-up; waiting first for the file and then
    // for its contents to equal the factory copy, up to 20 s each, lets that write finish.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(preferences), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(TestFiles::Contents(preferences),
                              TestFiles::Contents(Factory + QStringLiteral("Preferences.ini")),
                              20000);
    // The user's profile folder is made at first start, before any profile is saved into it.
    QVERIFY(QFileInfo(home + QStringLiteral(".local/share/korvel/Profiles")).isDir());

    // A second start with a file hands it to this window and ends.
    QProcess second;
    second.setProcessEnvironment(userEnvironment(home));
    // The second start must hand the clip over and exit with 0 while the first is still running.
    second.start(Bin + QStringLiteral("korvel-converter"), {m_clip});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(program.state(), QProcess::Running);
    // Killed rather than closed, since the test has no handle on that process's window.
    program.kill();
    program.waitForFinished();
    QCOMPARE(treeDigest(Factory), factory);
}

void TestInstalled::usersKeepPreferencesAndProfilesOfTheirOwn()
{
    // Two users on the same machine, each with a home of their own.
    const QString anna = home(QStringLiteral("anna"));
    const QString ben = home(QStringLiteral("ben"));
    const QByteArray factory = treeDigest(Factory);
    const QString profile = QStringLiteral("MP4 - H.264 Video and AAC Audio");
    const QString saved =
        anna + QStringLiteral(".local/share/korvel/Profiles/") + profile + QStringLiteral(".apf");
    {
        becomeUser(anna);
        // Built with the install's bin folder as program folder, so the windows must find their
        // data the installed way, not beside the binaries.
        ProgramWindows windows({}, Bin);
        TMainForm &main = windows.MainForm;
        QVERIFY(main.Places().Installed());
        QCOMPARE(main.EncoderPath(), Prefix + QStringLiteral("lib/korvel/wmaspi.dll"));
        QCOMPARE(main.HelpFile(), Factory + QStringLiteral("Velunor.chm"));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // No videos folder configured: outputs go to the home folder.
        QCOMPARE(main.edtOutputdir->text(), anna);
        QStringList names;
        for (int i = 0; i < main.cmbProfile->count(); ++i)
            names << main.cmbProfile->itemText(i);
        // A new user sees exactly the factory profiles, in the catalogue's order.
        QCOMPARE(names, factoryProfiles());

        // A factory profile changed and saved becomes the user's own.
        main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(profile));
        main.cmbProfileChange();
        // OK in the settings dialog saves the changed profile under the user's data folder; the
        // saved file must hold the new rate.
        main.bbtnSettingClick();
        windows.SettingForm.vleVideo->setValueOf(QStringLiteral("Bit Rate"),
                                                 QStringLiteral("1234k"));
        windows.SettingForm.btnOKClick();
        QVERIFY2(TestFiles::Contents(saved).contains("Caption=1234k"),
                 TestFiles::Contents(saved).constData());
        main.close();
        QCOMPARE(m_messages, QStringList());
    }
    // Nothing the first user did reached the factory data.
    QCOMPARE(treeDigest(Factory), factory);
    const QByteArray annasPreferences =
        TestFiles::Contents(anna + QStringLiteral(".config/korvel/Preferences.ini"));
    // The first user's preferences record her home as the output path.
    QVERIFY2(annasPreferences.contains("Output Path=" + QFile::encodeName(anna)),
             annasPreferences.constData());

    // Her profile stands in for the factory one, listed once.
    int status = -1;
    // The listing equals the factory list, one name per line: her copy replaces the factory
    // profile of the same name instead of adding a second entry.
    QCOMPARE(runBatch(anna, {QStringLiteral("--list-profiles")}, &status),
             factoryProfiles().join(u'\n') + u'\n');
    QVERIFY(runBatch(anna, {QStringLiteral("--show-profile"), profile}, &status)
                .contains(QStringLiteral("Bit Rate = 1234k")));
    {
        becomeUser(anna);
        ProgramWindows windows({}, Bin);
        windows.MainForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.MainForm));
        // A new window for the same user comes back with the chosen profile and its saved rate.
        QCOMPARE(windows.MainForm.cmbProfile->currentText(), profile);
        QCOMPARE(windows.MainForm.vleVideo->valueOf(QStringLiteral("Bit Rate")),
                 QStringLiteral("1234k"));
        windows.MainForm.close();
    }

    // Ben on the same machine has the factory profile and preferences of
    // his own.
    QVERIFY(runBatch(ben, {QStringLiteral("--show-profile"), profile}, &status)
                .contains(QStringLiteral("Bit Rate = 2000k")));
    {
        // The second user still gets the factory rate of 2000k, the first profile and his own home
        // as output folder.
        becomeUser(ben);
        ProgramWindows windows({}, Bin);
        windows.MainForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.MainForm));
        QCOMPARE(windows.MainForm.cmbProfile->currentIndex(), 0);
        QCOMPARE(windows.MainForm.edtOutputdir->text(), ben);
        windows.MainForm.close();
    }
    // His session left the first user's preferences unchanged, and saved no profile for him, since
    // he changed nothing.
    QCOMPARE(TestFiles::Contents(anna + QStringLiteral(".config/korvel/Preferences.ini")),
             annasPreferences);
    QVERIFY(!QFileInfo::exists(ben + QStringLiteral(".local/share/korvel/Profiles/") + profile +
                               QStringLiteral(".apf")));
    QCOMPARE(treeDigest(Factory), factory);
}

void TestInstalled::secondStartAddsToTheRunningWindow()
{
    const QString user = home(QStringLiteral("open with"));
    becomeUser(user);
    // The first start, as the program's main() composes it.
    OpenWithChannel channel(Bin);
    QCOMPARE(channel.Claim({}), OpenWithChannel::Outcome::Listening);
    ProgramWindows windows({}, Bin);
    // Wired before the second start, so the file it hands over becomes a task in this window.
    windows.AcceptOpenedFiles(channel);
    windows.MainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.MainForm));

    // "Open with" from the file manager starts the installed program again.
    QProcess second;
    second.setProcessEnvironment(userEnvironment(user));
    // The second start gets only the clip's file name, with its folder as working directory, so
    // the task must show the full path resolved against that folder.
    second.setWorkingDirectory(m_dir.path());
    second.start(Bin + QStringLiteral("korvel-converter"), {QFileInfo(m_clip).fileName()});
    QTRY_COMPARE_WITH_TIMEOUT(windows.MainForm.ltvTask->RowCount(), 1, 30000);
    QCOMPARE(windows.MainForm.ltvTask->topLevelItem(0)->text(0), m_clip);
    // The second start ends by itself once it has handed the file over.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitCode(), 0);
    windows.MainForm.close();
}

// The list merges the user's profiles and the factory ones: a profile the
// administrator adds moves the others, and the window and korvel-batch still
// take the one the user chose.
void TestInstalled::profileChosenStaysWhenTheAdministratorAddsOne()
{
    // A prefix of this test's own, since the administrator changes it.
    const QString prefix = m_dir.filePath(QStringLiteral("admin prefix")) + u'/';
    // Every installed file is copied to a prefix of this test's own, so adding a profile there
    // cannot reach other tests that use the shared install.
    QDirIterator files(Prefix, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = prefix + file.mid(Prefix.size());
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY2(QFile::copy(file, copy), qPrintable(copy));
    }
    const QString bin = prefix + QStringLiteral("bin/");
    const QString profiles = prefix + QStringLiteral("share/korvel/Profiles/");
    const QString user = home(QStringLiteral("chooser"));
    const QString chosen = QStringLiteral("MP4 - H.264 Video and AAC Audio");
    {
        becomeUser(user);
        ProgramWindows windows({}, bin);
        windows.MainForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.MainForm));
        // The choice is made and the window closed, which must leave it stored for later starts.
        windows.MainForm.cmbProfile->setCurrentIndex(windows.MainForm.cmbProfile->findText(chosen));
        windows.MainForm.cmbProfileChange();
        windows.MainForm.close();
    }
    // A copy of an audio-only profile, named to sort first, moves every other profile one place
    // down the list, so a choice kept by position would now pick it.
    QVERIFY(QFile::copy(profiles + QStringLiteral("MP3 - Audio Only.apf"),
                        profiles + QStringLiteral("0 Added.apf")));

    int status = -1;
    const QString out = m_dir.filePath(QStringLiteral("chooser out"));
    QVERIFY(QDir().mkpath(out));
    // A dry run prints the output it would write without converting.
    const QString dryRun = runBatch(
        user, {QStringLiteral("--dry-run"), QStringLiteral("--output"), out, m_clip}, &status, bin);
    QVERIFY2(status == 0, qPrintable(dryRun));
    // The output's type is the chosen profile's, not the added one's.
    QVERIFY2(dryRun.contains(QDir(out).filePath(QFileInfo(m_clip).completeBaseName() +
                                                QStringLiteral(".mp4"))) &&
                 !dryRun.contains(QStringLiteral(".mp3")),
             qPrintable(dryRun));
    {
        becomeUser(user);
        ProgramWindows windows({}, bin);
        windows.MainForm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.MainForm));
        QCOMPARE(windows.MainForm.cmbProfile->currentText(), chosen);
        windows.MainForm.close();
    }
    // Neither window showed a box.
    QCOMPARE(m_messages, QStringList());
}

void TestInstalled::manualAndHelpListTheSameOptions()
{
    int status = -1;
    // The installed tool's --help is the reference: the manual must list the same options in the
    // same order.
    const QString help = runBatch(home(QStringLiteral("manual")), {"--help"}, &status);
    QCOMPARE(status, 0);
    const QStringList options = helpOptions(help);
    // The bare -- must be among them, as it is in the manual.
    QVERIFY2(options.contains(QStringLiteral("--profile")) && options.contains("--"),
             qPrintable(help));
    const QString page = QString::fromUtf8(
        TestFiles::Contents(Prefix + QStringLiteral("share/man/man1/korvel-batch.1")));
    QCOMPARE(manualOptions(page), options);
    // man reads it without complaint, where man is installed.
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    // man is optional; without it, the comparison above is the whole test.
    if (man.isEmpty())
        return;
    QProcess reader;
    reader.setProcessEnvironment(userEnvironment(home(QStringLiteral("manual"))));
    // --warnings makes man report roff problems on standard error, which must stay empty; -l reads
    // the named file instead of searching the manual path.
    reader.start(man, {QStringLiteral("--warnings"), QStringLiteral("-l"),
                       Prefix + QStringLiteral("share/man/man1/korvel-batch.1")});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(reader.readAllStandardError()), QString());
    QVERIFY(QString::fromUtf8(reader.readAllStandardOutput())
                .contains(QStringLiteral("--show-profile")));
}

void TestInstalled::bashCompletesOptionsAndProfiles_data()
{
    QTest::addColumn<QString>("words"); // the words of the line, the last being completed
    QTest::addColumn<QStringList>("completions");
    // Completions come back with spaces and parentheses escaped, ready for bash to insert into the
    // line.
    QTest::newRow("options") << "--sh" << QStringList{"--shard", "--show-profile"};
    QTest::newRow("a profile") << "--profile MP"
                               << QStringList{"MP3\\ -\\ Audio\\ Only",
                                              "MP4\\ -\\ H.264\\ Video\\ and\\ AAC\\ Audio",
                                              "MPEG-2\\ -\\ DVD\\ Player\\ \\(PAL\\ or\\ NTSC\\)"};
    QTest::newRow("a profile after =")
        << "--show-profile = WebM" << QStringList{"WebM\\ -\\ VP9\\ Video\\ and\\ Opus\\ Audio"};
    QTest::newRow("a profile typed with escapes")
        << "--profile 'MP4\\ -\\ H'" << QStringList{"MP4\\ -\\ H.264\\ Video\\ and\\ AAC\\ Audio"};
    // An option whose value is its own completes nothing.
    QTest::newRow("a value of its own") << "--start 0" << QStringList();
}

void TestInstalled::bashCompletesOptionsAndProfiles()
{
    QFETCH(QString, words);
    QFETCH(QStringList, completions);
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        QSKIP("no bash");
    // The words as bash splits the line for a completion function.
    const QString script =
        QStringLiteral(
            "source \"$1\"; COMP_WORDS=(\"$2\" %1); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
            "_korvel_batch; printf '%s\\n' \"${COMPREPLY[@]}\"")
            .arg(words);
    QProcess shell;
    shell.setProcessEnvironment(userEnvironment(home(QStringLiteral("completion"))));
    // After -c and the script, "bash" becomes $0, the completion file $1, and the installed tool's
    // path $2, which the script uses as the command word; the words themselves are pasted into the
    // script unquoted, so bash splits them as it would the typed line.
    shell.start(bash, {QStringLiteral("-c"), script, QStringLiteral("bash"),
                       Prefix + QStringLiteral("share/bash-completion/completions/korvel-batch"),
                       Bin + QStringLiteral("korvel-batch")});
    QVERIFY(shell.waitForFinished(30000));
    // Any text on standard error means the completion file failed when sourced or run.
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    QStringList replies = QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n');
    // Drops the empty entry after the last newline, and the lone one when nothing completes, so no
    // completion compares equal to an empty list.
    replies.removeAll(QString());
    replies.sort();
    QCOMPARE(replies, completions);
}

void TestInstalled::desktopEntryOffersEveryInputType()
{
    const QString entry = QString::fromUtf8(TestFiles::Contents(
        Prefix + QStringLiteral("share/applications/") + AppId + QStringLiteral(".desktop")));
    static const QRegularExpression mimeLine(QStringLiteral("^MimeType=(.*)$"),
                                             QRegularExpression::MultilineOption);
    // The MimeType line's list, split on ';' with the trailing empty entry dropped, must equal the
    // program's own list in the same order.
    const QStringList offered = mimeLine.match(entry).captured(1).split(u';', Qt::SkipEmptyParts);
    QCOMPARE(offered, InputTypes::MimeTypes());
    // Each type a file manager gives a file of an input type is among them.
    const QMimeDatabase database;
    // For each input extension, at least one of the types the database gives a file named clip
    // with that extension must be offered, or a file manager would not offer the program for such
    // files.
    for (const QString &ext : InputTypes::InputExts()) {
        bool found = false;
        for (const QMimeType &type : database.mimeTypesForFileName(QStringLiteral("clip") + ext))
            found = found || offered.contains(type.name());
        QVERIFY2(found, qPrintable(ext));
    }
    // %F passes every selected file as a local path, so several files open with one start.
    QVERIFY(entry.contains(QStringLiteral("\nExec=korvel-converter %F\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=") + AppId + u'\n'));
}

void TestInstalled::desktopFilesValidate_data()
{
    // Each row names a validator found on the path and the arguments that make it check one
    // installed file.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry")
        << "desktop-file-validate"
        << QStringList{Prefix + "share/applications/" + AppId + ".desktop"};
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate", "--no-net", "--pedantic",
                                             Prefix + "share/metainfo/" + AppId + ".metainfo.xml"};
}

void TestInstalled::desktopFilesValidate()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    const QString program = QStandardPaths::findExecutable(tool);
    // A validator that is not installed skips its row rather than failing it.
    if (program.isEmpty())
        QSKIP(qPrintable(tool + QStringLiteral(" is not installed")));
    QProcess validator;
    // Merged channels so the failure message shows what the validator printed on either stream.
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(program, arguments);
    QVERIFY(validator.waitForFinished(60000));
    const QString output = QString::fromUtf8(validator.readAll());
    QVERIFY2(validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0,
             qPrintable(output));
}

QTEST_MAIN(TestInstalled)
#include "test_installed.moc"
