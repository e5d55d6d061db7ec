/*
 * Drives the main window through real faults and checks what the user is told, how each task ends
 * and which files are left as they were. Each test builds a ProgramWindows over a program folder,
 * shows its main form, adds clips and converts them through WindowRuns. It then reads the status
 * column and its tool tips in the task list. init swaps Desktop's message and shell-open handlers
 * so that every box's text lands in m_messages instead of a dialog, and cleanup puts them back.
 * The tests count those texts to show each fault is said once. initTestCase copies the program
 * folder and makes two small clips that every test shares.
 */
#include "DamagedFiles.h"
#include "FileSystemLimits.h"
#include "TestClips.h"
#include "TestFiles.h"
#include "WindowRuns.h"
#include "profiles/widgets/ValueListEditor.h"
#include "tasks/widgets/TaskListView.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Index of the task list column that holds each task's status text; for a failed task, its tool
// tip carries the reason.
constexpr int StatusColumn = 3;

// Sets an environment variable for the life of the object.
class ScopedVariable
{
public:
    // Records whether the variable was set, and its old value, before overwriting it, so the
    // destructor can restore exactly what was there.
    ScopedVariable(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_before(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        // A variable that was unset before is removed again rather than left set to an empty
        // value, which qEnvironmentVariableIsSet would still report as set.
        if (m_had)
            qputenv(m_name, m_before);
        else
            qunsetenv(m_name);
    }
    // Copying is deleted because each copy would restore the variable on destruction, so the later
    // one would undo changes made after the first.
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    // Points at the caller's name string, which must outlive this object; a string literal does.
    const char *m_name;
    bool m_had;
    QByteArray m_before;
};

} // namespace

// The faults a user meets in the main window, with the real encoder and
// ffmpeg: what the window says, what the tasks end as, and which files stay
// as they were.
class TestWindowFaults : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_programDir;
    QStringList m_clips;
    QStringList m_messages; // the text of each box shown

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Removes whatever an earlier run left under the name so each test starts from an empty
    // folder; returns an empty string if the folder cannot be made.
    QString freshFolder(const QString &name)
    {
        const QString folder = path(name);
        QDir(folder).removeRecursively();
        return QDir().mkpath(folder) ? folder : QString();
    }
    static void show(TMainForm &main)
    {
        main.show();
        // QVERIFY returns only from this helper, so a window that is never exposed records a
        // failure while the calling test keeps going.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }
    static void selectProfile(TMainForm &main, const QString &name)
    {
        // findText gives -1 for a name not in the list, which clears the selection; the change
        // handler is then called directly so the window takes up the profile as if the user had
        // picked it.
        main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(name));
        main.cmbProfileChange();
    }

private Q_SLOTS:
    void initTestCase();
    void init()
    {
        // Every box the window would show is captured as text, so tests run without dialogs and
        // can count and read them.
        m_messages.clear();
        Desktop::SetMessageHandler(
            [this](QWidget *, const QString &, const QString &text) { m_messages << text; });
        // Shell opens report success without launching anything.
        Desktop::SetShellOpenHandler([](QWidget *, const QString &) { return true; });
    }
    // Restores Desktop's own handlers so the capture does not carry over into the next test.
    void cleanup() { Desktop::ResetHandlers(); }

    void outputFolderCannotBeWritten_data();
    void outputFolderCannotBeWritten();
    void ffmpegMissing();
    void unusablePreferences_data();
    void unusablePreferences();
    void unusableProfile_data();
    void unusableProfile();
};

void TestWindowFaults::initTestCase()
{
    // Most tests run the program from this copy, so anything the program writes into its folder
    // never reaches the source folder.
    QVERIFY(m_dir.isValid());
    m_programDir = path(QStringLiteral("program"));
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), m_programDir));
    // Both clips are made once for all tests; if making one fails, the log TestClips::Make filled
    // becomes the failure message.
    for (const char *name : {"first.mp4", "second.mp4"}) {
        m_clips << path(QLatin1String(name));
        QString log;
        QVERIFY2(TestClips::Make(m_clips.last(), 1, QStringLiteral("160x120"), {}, &log),
                 qPrintable(log));
    }
}

void TestWindowFaults::outputFolderCannotBeWritten_data()
{
    // means picks how the folder is blocked: a regular file named blocked, or a folder with a
    // read-only mount over it.
    QTest::addColumn<QString>("means");
    QTest::addColumn<QString>("why"); // in the failed task's tool tip
    // Root writes through any permission bit; these stop it too.
    QTest::newRow("a folder under a regular file") << "file"
                                                   << "Not a directory";
    // This row needs a tmpfs mount, so it is skipped where mounting is not allowed.
    QTest::newRow("a read-only file system") << "read-only"
                                             << "Read-only file system";
}

// The first task's new name puts its output into a folder that cannot be
// written; the second task's output goes beside it as usual.
void TestWindowFaults::outputFolderCannotBeWritten()
{
    QFETCH(QString, means);
    QFETCH(QString, why);
    // A fresh folder per row keeps one row's blocked entry out of the other row.
    const QString out = freshFolder(QStringLiteral("unwritable ") + means);
    const QString blocked = out + QStringLiteral("/blocked");
    std::unique_ptr<TmpfsMount> mount;
    // With a regular file named blocked, creating blocked/first fails with "Not a directory"
    // whatever rights the process has.
    if (means == QLatin1String("file")) {
        QVERIFY(TestFiles::Write(blocked, "a file, not a folder"));
    } else {
        QVERIFY(QDir().mkpath(blocked));
        // A 1024 * 1024 byte (1 MiB) tmpfs mounted over the folder and then made read-only; it is
        // held in a unique_ptr so it lives until the test returns, and a failed mount skips the
        // row with its reason.
        mount = std::make_unique<TmpfsMount>(blocked, 1024 * 1024);
        if (!mount->Mounted())
            QSKIP(qPrintable(mount->Why()));
        QVERIFY(mount->MakeReadOnly());
    }

    ProgramWindows windows({}, m_programDir);
    TMainForm &main = windows.MainForm;
    show(main);
    // A named profile fixes the .avi extension that the second task's output check relies on.
    selectProfile(main, QStringLiteral("AVI - MPEG-4 Video and MP3 Audio"));
    main.edtOutputdir->setText(out);
    for (const QString &clip : m_clips) {
        // Each add is waited out before the next, so the first clip is row 0 and the second row 1.
        main.AddTask(clip);
        QVERIFY(WindowRuns::AddingEnded(main));
    }
    // Selecting row 0 loads that task's output values into the editor, so the new filename set and
    // validated next is stored on that task only.
    main.ltvTask->SetRowSelected(0, true);
    main.ltvTaskClick();
    main.vleOutput->setValueOf(QStringLiteral("New Filename"), QStringLiteral("blocked/first"));
    main.vleOutputValidate();

    QVERIFY(WindowRuns::Convert(main));

    // Row 0 must fail with the system's reason in its tool tip, while row 1 still completes and
    // yields an mpeg4 video stream: one unwritable folder does not stop the rest of the batch.
    QTreeWidgetItem *failed = main.ltvTask->topLevelItem(0);
    QCOMPARE(failed->text(StatusColumn), QStringLiteral("Failed"));
    QVERIFY2(failed->toolTip(StatusColumn).contains(why),
             qPrintable(failed->toolTip(StatusColumn)));
    QCOMPARE(main.ltvTask->topLevelItem(1)->text(StatusColumn), QStringLiteral("Complete"));
    QCOMPARE(TestClips::CodecNames(TestClips::Probe(out + QStringLiteral("/second.avi")),
                                   QStringLiteral("video")),
             QStringList{"mpeg4"});
    // The only box is the end-of-batch summary; the failed task gets no box of its own.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(QStringLiteral("1 of 2 tasks failed")),
             qPrintable(m_messages[0]));
    // The blocking file must keep its bytes, so the failed task did not write into it or replace
    // it.
    if (means == QLatin1String("file"))
        QCOMPARE(TestFiles::Contents(blocked), QByteArray("a file, not a folder"));
    main.close();
}

void TestWindowFaults::ffmpegMissing()
{
    // A path under a folder that does not exist, so any attempt to run ffmpeg from it fails at
    // start.
    const QString nowhere = path(QStringLiteral("nowhere/ffmpeg"));
    // The program is pointed at that path through the environment for this test only; the old
    // value comes back when the test returns.
    const ScopedVariable ffmpeg("KORVEL_FFMPEG", nowhere.toLocal8Bit());
    const QString folder = freshFolder(QStringLiteral("no ffmpeg in"));
    // Copies of both clips in a folder of their own let AddDirectory find exactly two files.
    for (const QString &clip : m_clips)
        QVERIFY(QFile::copy(clip, folder + u'/' + QFileInfo(clip).fileName()));
    const QString out = freshFolder(QStringLiteral("no ffmpeg out"));

    ProgramWindows windows({}, m_programDir);
    TMainForm &main = windows.MainForm;
    show(main);
    main.edtOutputdir->setText(out);
    main.AddDirectory(folder);
    QVERIFY(WindowRuns::AddingEnded(main));

    // One message for the whole adding, saying ffmpeg could not be run.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].contains(QStringLiteral("could not run ffmpeg")) &&
                 m_messages[0].contains(nowhere),
             qPrintable(m_messages[0]));
    // Both files still become tasks even though ffmpeg could not be run while adding them.
    QCOMPARE(main.ltvTask->RowCount(), 2);

    QVERIFY(WindowRuns::Convert(main));

    // Each task fails with the same explanation, and it names the path that was tried.
    for (int row = 0; row < 2; ++row) {
        QTreeWidgetItem *item = main.ltvTask->topLevelItem(row);
        QCOMPARE(item->text(StatusColumn), QStringLiteral("Failed"));
        QVERIFY2(item->toolTip(StatusColumn)
                     .startsWith(QStringLiteral("The encoder program could not run ffmpeg.")),
                 qPrintable(item->toolTip(StatusColumn)));
        QVERIFY2(item->toolTip(StatusColumn).contains(nowhere),
                 qPrintable(item->toolTip(StatusColumn)));
    }
    // The second box is the end-of-batch summary, counting both failures.
    QCOMPARE(m_messages.size(), 2);
    QVERIFY2(m_messages[1].contains(QStringLiteral("2 of 2 tasks failed")),
             qPrintable(m_messages[1]));
    // Hidden entries are listed too, so not even a partial or temporary output may be left in the
    // output folder.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    main.close();
}

void TestWindowFaults::unusablePreferences_data()
{
    // Each row gives the bytes of a damaged preferences file and the reason text the message about
    // it must contain.
    DamagedFiles::AddPreferencesRows(88675123u);
}

void TestWindowFaults::unusablePreferences()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    // The program folder is rebuilt for each row, so one row's damaged file cannot reach the next;
    // an empty result means the folder could not be prepared.
    const QString programDir = freshFolder(QStringLiteral("preferences program"));
    const QString preferences = DamagedFiles::ProgramWithPreferences(programDir, bytes);
    QVERIFY(!preferences.isEmpty());

    {
        // The windows live in this block so that closing them, and anything closing writes, is
        // over before the checks after it.
        ProgramWindows windows({}, programDir + u'/');
        TMainForm &main = windows.MainForm;
        show(main);
        // The program starts with the defaults: the first profile.
        QCOMPARE(main.cmbProfile->currentIndex(), 0);
        QCOMPARE(main.OutputExt, QStringLiteral(".avi"));
        // Said once, naming the file and why.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(preferences) && m_messages[0].contains(why),
                 qPrintable(m_messages[0]));
        // OK in the settings dialog asks for a save: refused, and said so,
        // for a file that could not be read.
        main.tbtnSettingClick();
        windows.SettingForm.btnOKClick();
        // An empty file counts as usable, so saving over it says nothing more; any other damaged
        // content refuses the save with a second message.
        QCOMPARE(m_messages.size(), bytes.isEmpty() ? 1 : 2);
        if (!bytes.isEmpty())
            QVERIFY2(
                m_messages[1].startsWith(QStringLiteral("The preferences could not be saved.")),
                qPrintable(m_messages[1]));
        main.close();
    }
    // Closing says nothing more, and wrote nothing into a file it could not
    // read; an empty one held nothing to lose and now holds the preferences.
    QCOMPARE(m_messages.size(), bytes.isEmpty() ? 1 : 2);
    // A folder in the file's place stays a folder, an empty file now holds the saved preferences
    // starting with a [Main] section, and any other content is left byte for byte.
    if (DamagedFiles::IsFolder(bytes))
        QVERIFY(QFileInfo(preferences).isDir());
    else if (bytes.isEmpty())
        QVERIFY2(TestFiles::Contents(preferences).startsWith("[Main]\r\n"),
                 TestFiles::Contents(preferences).constData());
    else
        QCOMPARE(TestFiles::Contents(preferences), bytes);
}

void TestWindowFaults::unusableProfile_data()
{
    // Each row gives the bytes of a damaged profile and the reason text the message about it must
    // contain.
    DamagedFiles::AddProfileRows(88675123u);
}

// The damaged profile sorts first, so start-up selects and loads it.
void TestWindowFaults::unusableProfile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString programDir = freshFolder(QStringLiteral("profile program"));
    // A fresh copy of the program folder for each row, with the damaged profile added under a name
    // that sorts before the factory ones.
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), programDir));
    const QString profile = programDir + QStringLiteral("/Profiles/0 Damaged.apf");
    QVERIFY(TestFiles::Write(profile, bytes));

    {
        ProgramWindows windows({}, programDir + u'/');
        TMainForm &main = windows.MainForm;
        show(main);
        // The damaged profile is still listed under its name, and selected at start-up.
        QCOMPARE(main.cmbProfile->itemText(0), QStringLiteral("0 Damaged"));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages[0].contains(profile) && m_messages[0].contains(why),
                 qPrintable(m_messages[0]));
        // Another profile still loads and converts.
        selectProfile(main, QStringLiteral("AVI - MPEG-4 Video and MP3 Audio"));
        QCOMPARE(main.OutputExt, QStringLiteral(".avi"));
        const QString out = freshFolder(QStringLiteral("profile out"));
        main.edtOutputdir->setText(out);
        main.AddTask(m_clips[0]);
        QVERIFY(WindowRuns::AddingEnded(main));
        QVERIFY(WindowRuns::Convert(main));
        QCOMPARE(main.ltvTask->topLevelItem(0)->text(StatusColumn), QStringLiteral("Complete"));
        main.close();
    }
    // Leaving the damaged profile selected at start wrote nothing to it: its bytes are unchanged
    // after the windows close.
    QCOMPARE(m_messages.size(), 2); // the batch's completion
    QCOMPARE(TestFiles::Contents(profile), bytes);
}

QTEST_MAIN(TestWindowFaults)
#include "test_window_faults.moc"
