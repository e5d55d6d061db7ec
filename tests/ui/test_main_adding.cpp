/*
 * Adds files and folders to the main window and checks what the task list shows once each file has
 * been probed through the encoder in the window's program folder. The probe is either the real
 * encoder run on small clips made by TestClips, or a shell script written over wmaspi.dll that
 * prints what the test needs the probe to find and logs the files it was asked about. A shared
 * temporary folder holds the clips, and a copy of the program folder is made once in initTestCase.
 * init makes any message to the user fail the test, so tests that expect messages install their
 * own handler, and cleanup resets the handlers after each test. Most tests start an adding, wait
 * for it to end through WindowRuns::AddingEnded or a QTRY wait, then compare rows, messages and
 * the probe log.
 */
#include "EncoderContract.h"
#include "EncoderScripts.h"
#include "TestClips.h"
#include "TestFiles.h"
#include "WindowRuns.h"
#include "convert/ConversionBatch.h"
#include "tasks/TaskAdding.h"
#include "tasks/TimeText.h"
#include "tasks/widgets/TaskListView.h"
#include "ui/Desktop.h"
#include "ui/PictureButton.h"
#include "ui/ProgramWindows.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <utility>

namespace {

// The texts a row shows: caption, "Length", "Size", "Status".
QStringList shownTexts(const TaskListView *list, int row)
{
    // topLevelItem gives no item for a row at or past RowCount, so callers only pass rows the list
    // holds; the four columns are read in their shown order.
    const QTreeWidgetItem *item = list->topLevelItem(row);
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
}

} // namespace

// Files added to the main window are probed by the encoder in its program
// folder: the real one on small clips, or a script standing in for it where
// the test must say what the probe finds.
class TestMainAdding : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every test function's clips and the copied program
    // folder stay until the whole run ends.
    QTemporaryDir m_dir;
    // Filled once in initTestCase and shared by the tests that need the real encoder; tests that
    // need a script encoder make a program folder of their own.
    QString m_programDir; // holds the real encoder
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // ffprobe's length of the file, to hold the shown length against.
    static void compareLength(const QString &shown, const QString &file);

private Q_SLOTS:
    void initTestCase();
    void init();
    // Handlers set by a test capture that test's locals by reference; resetting them after each
    // test function keeps them from being called once those locals are gone.
    void cleanup() { Desktop::ResetHandlers(); }

    void addedFilesShowLengthAndSize_data();
    void addedFilesShowLengthAndSize();
    void folderInNameOrderWithLengths();
    void probeAsTheEncoderReports_data();
    void probeAsTheEncoderReports();
    void encoderThatCannotWorkIsReportedOncePerAdding_data();
    void encoderThatCannotWorkIsReportedOncePerAdding();
    void commandsWhileAFolderIsAdded_data();
    void commandsWhileAFolderIsAdded();
    void commandLineFolderAddedOnceTheWindowShows();
    void filesOpenedLaterAreAddedInTurn_data();
    void filesOpenedLaterAreAddedInTurn();
    void filesNoTextNamesAreNamedOncePerAdding();
};

namespace {

// A stand-in encoder that notes each file it probes in log and describes
// every file alike.
QByteArray LoggingEncoder(const QString &log)
{
    // One file, or a group of them, each summary framed as the encoder
    // program frames it.
    return "summary() {\n"
           "  printf '%s\\n' \"$1\" >> '" +
           log.toUtf8() +
           "'\n"
           "  printf \"Input #0, avi, from '%s':\\n  Duration: 00:00:08.00, start: 0.000000\\n"
           "  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps\\n\" \"$1\"\n"
           "}\n"
           "if [ $# -eq 2 ]; then summary \"$2\"; exit; fi\n"
           // A group probe says so first.
           "if [ \"$1\" = '" +
           QByteArray(EncoderContract::ProbeGroupFlag) +
           "' ]; then shift; fi\n"
           "while [ $# -ge 2 ]; do\n"
           "  text=$(summary \"$2\"; echo .); text=${text%.}\n"
           "  printf '" +
           QByteArray(EncoderContract::GroupSummaryLine) +
           "%s\\n%s' \"$(printf %s \"$text\" | wc -c)\" \"$text\"\n"
           "  shift 2\n"
           "done\n";
}

// A copy of the program folder whose encoder is LoggingEncoder(log).
bool MakeLoggingProgram(const QString &programDir, const QString &log)
{
    // The copy comes first and && stops there if it fails; otherwise the script replaces the
    // copied encoder, and an empty path from Write counts as failure.
    return TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), programDir) &&
           !EncoderScripts::Write(programDir, QStringLiteral("wmaspi.dll"), LoggingEncoder(log))
                .isEmpty();
}

// A log no probe ever wrote reads as an empty list, which is how a test sees that nothing was
// probed.
QStringList LinesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the last newline, so three logged files give
    // three lines, not four.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Probes run side by side, so the order they log in is not the list's.
QStringList Sorted(QStringList lines)
{
    // A plain sort, so it only matches the expected list when that list is already in the same
    // order, as the tests' a, b, c names are.
    lines.sort();
    return lines;
}

// Column 0 holds the caption, which for an added file is its full path.
QStringList Captions(const TaskListView *list)
{
    QStringList rows;
    for (int row = 0; row < list->RowCount(); ++row)
        rows << list->topLevelItem(row)->text(0);
    return rows;
}

// The commands that must keep away while files are being added.
QList<QWidget *> CommandsKeptAway(const TMainForm &main)
{
    // Nine controls: both add buttons, both settings buttons, the task list itself, and the
    // delete, clear, up and down buttons.
    return {main.tbtnAddFile, main.tbtnAddDir, main.tbtnSetting, main.bbtnSetting, main.ltvTask,
            main.sbtnDelete,  main.sbtnClear,  main.sbtnUp,      main.sbtnDown};
}

} // namespace

void TestMainAdding::compareLength(const QString &shown, const QString &file)
{
    // ffprobe's reading is taken as the truth; a clip it cannot read gives a length that is not
    // above zero and fails the check.
    const double expected = TestClips::Duration(TestClips::Probe(file));
    const std::optional<double> seconds = TimeTextToSeconds(shown);
    // The shown text must parse and be within 0.011 s; for example a clip ffprobe reads as 2.005 s
    // and shown as 00:00:02.00 differs by 0.005 and passes, which allows for rounding to
    // hundredths.
    QVERIFY2(expected > 0 && seconds && qAbs(*seconds - expected) < 0.011,
             qPrintable(QStringLiteral("%1 shows %2, ffprobe %3").arg(file, shown).arg(expected)));
}

void TestMainAdding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programDir = path(QStringLiteral("program"));
    // Without this copy every test that uses m_programDir would have no encoder to probe with.
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), m_programDir));
}

void TestMainAdding::init()
{
    // Any message during a test that did not ask for one fails it; tests that expect messages
    // replace this handler with one that collects them.
    Desktop::SetMessageHandler([](QWidget *, const QString &, const QString &text) {
        QFAIL(qPrintable(QStringLiteral("unexpected message: ") + text));
    });
}

void TestMainAdding::addedFilesShowLengthAndSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("frameSize");
    // Each row gives TestClips::Make a length and frame size; the second row also checks a name
    // with blanks and double quotes.
    QTest::newRow("avi") << "clip.avi" << 2.0 << "320x240";
    QTest::newRow("mp4, blank and quotes") << "my \"best\" clip.mp4" << 3.0 << "640x360";
    QTest::newRow("wmv") << "small.wmv" << 1.0 << "176x144";
}

void TestMainAdding::addedFilesShowLengthAndSize()
{
    QFETCH(QString, name);
    QFETCH(double, seconds);
    QFETCH(QString, frameSize);
    const QString file = path(QStringLiteral("single/") + name);
    // The clip goes into its own subfolder, which Make expects to exist.
    QVERIFY(QDir().mkpath(path(QStringLiteral("single"))));
    QString log;
    QVERIFY2(TestClips::Make(file, seconds, frameSize, {}, &log), qPrintable(log));
    ProgramWindows windows({}, m_programDir);
    TaskListView *list = windows.MainForm.ltvTask;

    windows.MainForm.AddTask(file);
    // The probe runs outside the call, so rows are only read once the adding has ended.
    QVERIFY(WindowRuns::AddingEnded(windows.MainForm));

    QCOMPARE(list->RowCount(), 1);
    const QStringList shown = shownTexts(list, 0);
    QCOMPARE(shown[0], file);
    compareLength(shown[1], file);
    // The size column puts one blank before the frame size, so 320x240 shows as " 320x240".
    QCOMPARE(shown[2], u' ' + frameSize);
    QCOMPARE(shown[3], QStringLiteral("OK"));
    // The whole source is the task until the user trims it.
    ltvItemData task;
    // The row's record holds the length and times the conversion will use.
    list->GetItemData(0, TaskRecord::WholeRow, task);
    QCOMPARE(task.ClipLength, shown[1]);
    // A new task starts at zero and ends at the clip's length, so the whole source is converted
    // until trimmed.
    QCOMPARE(task.StartTime, QStringLiteral("00:00:00.0"));
    QCOMPARE(task.EndTime, shown[1]);
}

void TestMainAdding::folderInNameOrderWithLengths()
{
    const QDir folder(path(QStringLiteral("folder")));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("sub"))));
    // The folder mixes letter cases and extensions, and holds a clip in a subfolder and a text
    // file beside the clips.
    const QList<QPair<QString, double>> clips{{QStringLiteral("b.mp4"), 2},
                                              {QStringLiteral("A.avi"), 1},
                                              {QStringLiteral("c.MOV"), 3},
                                              {QStringLiteral("sub/d.avi"), 1}};
    for (const auto &[name, seconds] : clips) {
        QString log;
        QVERIFY2(
            TestClips::Make(folder.filePath(name), seconds, QStringLiteral("320x240"), {}, &log),
            qPrintable(log));
    }
    // An empty text file, which must not become a row.
    QVERIFY(TestFiles::Touch(folder.filePath(QStringLiteral("notes.txt"))));
    ProgramWindows windows({}, m_programDir);
    TaskListView *list = windows.MainForm.ltvTask;

    windows.MainForm.AddDirectory(folder.path());
    QVERIFY(WindowRuns::AddingEnded(windows.MainForm));

    const QStringList expected{folder.filePath(QStringLiteral("A.avi")),
                               folder.filePath(QStringLiteral("b.mp4")),
                               folder.filePath(QStringLiteral("c.MOV"))};
    // Only the three top-level clips become rows: sub/d.avi and notes.txt are left out.
    QCOMPARE(list->RowCount(), expected.size());
    for (int row = 0; row < list->RowCount(); ++row) {
        const QStringList shown = shownTexts(list, row);
        // Rows come in name order, A.avi, b.mp4 then c.MOV, whatever order the probes finish in.
        QCOMPARE(shown[0], expected[row]);
        compareLength(shown[1], expected[row]);
        QCOMPARE(shown[2], QStringLiteral(" 320x240"));
    }
}

void TestMainAdding::probeAsTheEncoderReports_data()
{
    // Only the body: probeAsTheEncoderReports puts the argument recorder in front of it.
    QTest::addColumn<QByteArray>("encoder"); // the script's body
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("size");
    // The script echoes the file name as ffmpeg does, then its description.
    QTest::newRow("hours, large frame")
        << QByteArray("printf \"Input #0, avi, from '%s':\\n  Duration: 01:02:03.45, start: "
                      "0.000000\\n  Stream #0:0: Video: mpeg4, yuv420p, 1920x1080, 25 fps\\n\" "
                      "\"$2\"")
        << "01:02:03.45"
        << " 1920x1080";
    // With no Video stream the probe finds no frame size, and the size column stays empty.
    QTest::newRow("sound only")
        << QByteArray("printf \"Input #0, mp3, from '%s':\\n  Duration: 00:00:42.00, start: "
                      "0.000000\\n  Stream #0:0: Audio: mp3, 44100 Hz\\n\" \"$2\"")
        << "00:00:42.00"
        << "";
    // The script fails with exit code 1, so the probe finds neither length nor size.
    QTest::newRow("unreadable file")
        << QByteArray("printf '%s: Invalid data found when processing input\\n' \"$2\"; exit 1")
        << ""
        << "";
}

void TestMainAdding::probeAsTheEncoderReports()
{
    QFETCH(QByteArray, encoder);
    QFETCH(QString, length);
    QFETCH(QString, size);
    QTemporaryDir programDir;
    const QString arguments = programDir.filePath(QStringLiteral("arguments"));
    // Writes each argument the script got on a line of its own, so the file shows exactly how the
    // program called the encoder.
    const QByteArray record = "printf '%s\\n' \"$@\" > '" + arguments.toUtf8() + "'\n";
    QVERIFY(
        !EncoderScripts::Write(programDir.path(), QStringLiteral("wmaspi.dll"), record + encoder)
             .isEmpty());
    // The script never reads the file: any name will do, blanks and quotes
    // included.
    const QString file = path(QStringLiteral("fake/a \"b\" c.avi"));
    // The script folder holds nothing but wmaspi.dll, which is enough for probing.
    ProgramWindows windows({}, programDir.path());
    TaskListView *list = windows.MainForm.ltvTask;

    windows.MainForm.AddTask(file);
    QVERIFY(WindowRuns::AddingEnded(windows.MainForm));

    // A file the probe cannot describe is added all the same.
    QCOMPARE(shownTexts(list, 0), (QStringList{file, length, size, QStringLiteral("OK")}));
    ltvItemData task;
    list->GetItemData(0, TaskRecord::WholeRow, task);
    QCOMPARE(task.ClipLength, length);
    QCOMPARE(task.EndTime, length);
    QFile called(arguments);
    QVERIFY(called.open(QIODevice::ReadOnly));
    // Exactly two arguments, -i and the path as one argument whatever blanks or quotes it holds;
    // the scripts read the file as "$2" for that reason.
    QCOMPARE(QString::fromUtf8(called.readAll()), QStringLiteral("-i\n") + file + u'\n');
}

void TestMainAdding::encoderThatCannotWorkIsReportedOncePerAdding_data()
{
    // For "missing" nothing is written to the program folder at all.
    QTest::addColumn<QString>("encoder"); // "missing", "not executable" or "real"
    QTest::addColumn<bool>("ffmpegMissing");
    QTest::addColumn<QStringList>("messageSays");

    QTest::newRow("no encoder program")
        << "missing" << false << QStringList{"could not be started", "No such file or directory"};
    QTest::newRow("encoder program not executable")
        << "not executable" << false << QStringList{"could not be started", "Permission denied"};
    // The real encoder starts, but the ffmpeg it is pointed to through KORVEL_FFMPEG does not
    // exist.
    QTest::newRow("no ffmpeg for the encoder")
        << "real" << true << QStringList{"could not run ffmpeg", "No such file or directory"};
}

void TestMainAdding::encoderThatCannotWorkIsReportedOncePerAdding()
{
    QFETCH(QString, encoder);
    QFETCH(bool, ffmpegMissing);
    QFETCH(QStringList, messageSays);
    QTemporaryDir programDir;
    const QString encoderPath = programDir.filePath(QStringLiteral("wmaspi.dll"));
    if (encoder == QLatin1String("real")) {
        // Only the encoder is copied; the program folder holds nothing else.
        QVERIFY(QFile::copy(QStringLiteral(KORVEL_PROGRAM_DIR "/wmaspi.dll"), encoderPath));
    } else if (encoder == QLatin1String("not executable")) {
        // An empty file: it exists, but cannot be started, which the expected "Permission denied"
        // in the data bears out.
        QVERIFY(TestFiles::Touch(encoderPath));
    }
    const QString folder = path(QStringLiteral("cannot probe"));
    // Empty files: none can be probed, but each must still be added.
    for (const char *name : {"a.avi", "b.mp4", "c.wmv"})
        QVERIFY(TestFiles::Touch(folder + u'/' + QLatin1String(name)));
    QStringList messages;
    Desktop::SetMessageHandler(
        [&](QWidget *, const QString &, const QString &text) { messages << text; });
    // Kept so the variable can be put back as it was, set or unset, before the checks.
    const QByteArray ffmpegBefore = qgetenv("KORVEL_FFMPEG");
    const bool hadFfmpeg = qEnvironmentVariableIsSet("KORVEL_FFMPEG");
    if (ffmpegMissing)
        qputenv("KORVEL_FFMPEG", path(QStringLiteral("nowhere/ffmpeg")).toLocal8Bit());
    ProgramWindows windows({}, programDir.path());
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    main.AddDirectory(folder);
    QVERIFY(WindowRuns::AddingEnded(main));
    // A copy taken after the folder, to check its three files gave one message, not three.
    const QStringList afterFolder = messages;
    // Every add is an adding of its own, and says so again.
    main.AddTask(path(QStringLiteral("single.avi")));
    QVERIFY(WindowRuns::AddingEnded(main));

    if (hadFfmpeg)
        qputenv("KORVEL_FFMPEG", ffmpegBefore);
    else
        qunsetenv("KORVEL_FFMPEG");
    // One message for the folder's adding and one for the single file's.
    QCOMPARE(afterFolder.size(), 1);
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[1], messages[0]);
    // The message names the encoder's full path between double quotes.
    QVERIFY2(messages[0].contains(u'"' + encoderPath + u'"'), qPrintable(messages[0]));
    for (const QString &words : messageSays)
        QVERIFY2(messages[0].contains(words), qPrintable(messages[0]));
    // The files are in the list all the same, without a length or size.
    TaskListView *list = main.ltvTask;
    // Three rows from the folder and one from the single file, all with empty length and size.
    QCOMPARE(list->RowCount(), 4);
    for (int row = 0; row < list->RowCount(); ++row) {
        const QStringList shown = shownTexts(list, row);
        QCOMPARE(shown.mid(1), (QStringList{QString(), QString(), QStringLiteral("OK")}));
    }
    main.close();
}

void TestMainAdding::commandsWhileAFolderIsAdded_data()
{
    QTest::addColumn<QString>("command");
    // The data column says how many of the folder's three files end up in the list.
    QTest::addColumn<int>("rows"); // the folder holds three files

    QTest::newRow("Start") << "Start" << 3;
    QTest::newRow("Add File") << "Add File" << 3;
    QTest::newRow("Add Dir") << "Add Dir" << 3;
    QTest::newRow("Settings") << "Settings" << 3;
    QTest::newRow("Detail") << "Detail" << 3;
    QTest::newRow("drop") << "drop" << 3;
    // Stop takes Start's place as during a batch, and ends the adding.
    QTest::newRow("Stop") << "Stop" << 1;
    QTest::newRow("close") << "close" << 1;
}

void TestMainAdding::commandsWhileAFolderIsAdded()
{
    QFETCH(QString, command);
    QFETCH(int, rows);
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("program"));
    const QString log = dir.filePath(QStringLiteral("probed"));
    // The script logs each probed file, so the test can tell which files were probed.
    QVERIFY(MakeLoggingProgram(programDir, log));
    const QString folder = dir.filePath(QStringLiteral("videos"));
    // Not in the folder: Add File and the drop offer this file, and it must never appear.
    const QString other = dir.filePath(QStringLiteral("other.avi"));
    for (const QString &file :
         {folder + QStringLiteral("/a.avi"), folder + QStringLiteral("/b.avi"),
          folder + QStringLiteral("/c.avi"), other})
        QVERIFY(TestFiles::Touch(file));
    const QString output = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(output));

    ProgramWindows windows({}, programDir);
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Were Start to run, it would find everything it needs.
    main.edtOutputdir->setText(output);
    int pickers = 0;
    int dialogs = 0;
    // The first picker call returns the folder to add; any later one returns another folder, and
    // the count must stay at one.
    Desktop::SetFolderHandler([&](QWidget *, const QString &, QString *chosen) {
        *chosen = ++pickers == 1 ? folder : dir.path();
        return true;
    });
    // Counts open-file dialogs; none may open while the folder is added.
    Desktop::SetOpenFilesHandler([&](QWidget *, const QStringList &) {
        ++dialogs;
        return QStringList{other};
    });

    // The command comes once the first file's row is filled while the next
    // file is being probed, as a user's click would.
    main.Adding().SetProbeJobs(1);
    QStringList enabledDuring;
    bool done = false;
    connect(&main.Adding(), &TaskAdding::taskFilled, this, [&] {
        // std::exchange returns the old value, so only the first filled task sends the command.
        if (std::exchange(done, true))
            return;
        // A zero-time timer sends the command from the event loop after the signal returns, as a
        // user's click arrives.
        QTimer::singleShot(0, this, [&] {
            // Any control still enabled, or a start button still in view, is recorded and fails
            // the comparison with an empty list.
            for (QWidget *control : CommandsKeptAway(main)) {
                if (control->isEnabled())
                    enabledDuring << control->objectName();
            }
            if (main.imgStart->isVisible() || !main.imgStop->isVisible())
                enabledDuring << QStringLiteral("start button in view");
            if (command == QLatin1String("Start")) {
                main.imgStartClick();
            } else if (command == QLatin1String("Add File")) {
                QTest::mouseClick(main.tbtnAddFile, Qt::LeftButton);
            } else if (command == QLatin1String("Add Dir")) {
                QTest::mouseClick(main.tbtnAddDir, Qt::LeftButton);
            } else if (command == QLatin1String("Settings")) {
                QTest::mouseClick(main.tbtnSetting, Qt::LeftButton);
            } else if (command == QLatin1String("Detail")) {
                QTest::mouseClick(main.bbtnSetting, Qt::LeftButton);
            } else if (command == QLatin1String("drop")) {
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(other)});
                // The drop is sent straight to the window after its drag-enter event, as a drag
                // from a file manager would arrive.
                QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton,
                                      Qt::NoModifier);
                QApplication::sendEvent(&main, &enter);
                QDropEvent drop(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton,
                                Qt::NoModifier);
                QApplication::sendEvent(&main, &drop);
            } else if (command == QLatin1String("Stop")) {
                QTest::mouseClick(main.imgStop, Qt::LeftButton);
            } else {
                main.close();
            }
        });
    });

    QTest::mouseClick(main.tbtnAddDir, Qt::LeftButton);
    // Both conditions, since the command only runs after the first row is filled and the adding
    // may end later.
    QTRY_VERIFY_WITH_TIMEOUT(done && !main.Adding().IsAdding(), 60000);

    QCOMPARE(enabledDuring, QStringList());
    QCOMPARE(pickers, 1);
    QCOMPARE(dialogs, 0);
    QVERIFY(!windows.SettingForm.isVisible());
    // Start, if pressed, must not have started a batch.
    QCOMPARE(main.Batch().RunState(), int(ConversionBatch::Idle));
    QStringList expected;
    for (const char *name : {"/a.avi", "/b.avi", "/c.avi"})
        expected << folder + QLatin1String(name);
    // For example rows 1 keeps only a.avi, the row filled before Stop or close.
    expected = expected.mid(0, rows);
    QCOMPARE(Captions(main.ltvTask), expected);
    // Nothing was converted, and nothing probed beyond the rows but the
    // probe a stop ended.
    const QStringList probed = LinesOf(log);
    QCOMPARE(probed.mid(0, rows), expected);
    // With three rows exactly three probes; with one row a second probe that the stop ended may
    // also have logged, but no more.
    QVERIFY2(probed.size() <= (rows < 3 ? rows + 1 : rows), qPrintable(probed.join(u' ')));
    for (int row = 0; row < rows; ++row)
        QCOMPARE(shownTexts(main.ltvTask, row)[3], QStringLiteral("OK"));
    QVERIFY(QDir(output).isEmpty());
    // A closed window is not checked further: it is no longer shown.
    if (command == QLatin1String("close")) {
        QVERIFY(!main.isVisible());
        return;
    }
    // Afterwards everything answers again.
    for (QWidget *control : CommandsKeptAway(main))
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(main.imgStart->isVisible() && !main.imgStop->isVisible());
    main.close();
}

void TestMainAdding::commandLineFolderAddedOnceTheWindowShows()
{
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("program"));
    const QString log = dir.filePath(QStringLiteral("probed"));
    QVERIFY(MakeLoggingProgram(programDir, log));
    const QString folder = dir.filePath(QStringLiteral("videos"));
    QStringList files;
    for (const char *name : {"/a.avi", "/b.mov", "/c.wmv"}) {
        files << folder + QLatin1String(name);
        QVERIFY(TestFiles::Touch(files.last()));
    }

    // The folder comes as a command-line argument, which the window adds once shown.
    ProgramWindows windows({folder}, programDir);
    TMainForm &main = windows.MainForm;
    // Nothing is probed before the window is up.
    QCOMPARE(main.ltvTask->RowCount(), 0);
    QVERIFY(!QFileInfo::exists(log));
    // The saved profile is MP4; the window loads it as it shows.
    const int mp4 = main.cmbProfile->findText(QStringLiteral("MP4 - H.264 Video and AAC Audio"));
    QVERIFY(mp4 >= 0);
    QFile preferences(main.PreferencesPath());
    QVERIFY(preferences.open(QIODevice::WriteOnly | QIODevice::Truncate));
    preferences.write("[Main]\r\nProfile=" + QByteArray::number(mp4) + "\r\n");
    preferences.close();
    bool shownAtFirstRow = false;
    bool first = true;
    // Only the first inserted row is looked at: by then the window must already be visible and
    // exposed.
    connect(main.ltvTask->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (std::exchange(first, false))
            shownAtFirstRow = main.isVisible() && main.windowHandle()->isExposed();
    });

    main.show();

    // The probes are processes of their own: generous waits.
    QTRY_COMPARE_WITH_TIMEOUT(Sorted(LinesOf(log)), files, 60000);
    // The Add File button is enabled again only when the adding is over.
    QTRY_VERIFY_WITH_TIMEOUT(main.tbtnAddFile->isEnabled(), 60000);
    QVERIFY(shownAtFirstRow);
    QCOMPARE(main.OutputExt, QStringLiteral(".mp4"));
    QCOMPARE(Captions(main.ltvTask), files);
    for (int row = 0; row < files.size(); ++row) {
        ltvItemData task;
        main.ltvTask->GetItemData(row, TaskRecord::WholeRow, task);
        QCOMPARE(task.NewExt, QStringLiteral(".mp4"));
        // Each length is the 8 seconds that the logging encoder reports for any file.
        QCOMPARE(task.Length, QStringLiteral("00:00:08.00"));
    }
    main.close();
}

void TestMainAdding::filesOpenedLaterAreAddedInTurn_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("to a window at rest") << "at rest";
    QTest::newRow("before the window shows") << "before show";
    QTest::newRow("while the command line's folder is added") << "while adding";
}

// Files that a later start hands over ("Open with") are added as the command
// line's are; when the list cannot take them yet they wait, and none is lost.
void TestMainAdding::filesOpenedLaterAreAddedInTurn()
{
    QFETCH(QString, when);
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("program"));
    const QString log = dir.filePath(QStringLiteral("probed"));
    QVERIFY(MakeLoggingProgram(programDir, log));
    const QString folder = dir.filePath(QStringLiteral("videos"));
    QStringList expected;
    for (const char *name : {"/a.avi", "/b.mkv", "/c.webm"}) {
        expected << folder + QLatin1String(name);
        QVERIFY(TestFiles::Touch(expected.last()));
    }
    const QString opened = dir.filePath(QStringLiteral("opened.m2ts"));
    const QString notVideo = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(TestFiles::Touch(opened) && TestFiles::Touch(notVideo));

    // At rest there is no command-line folder; the other two cases add the folder from the command
    // line.
    ProgramWindows windows(when == QLatin1String("at rest") ? QStringList() : QStringList{folder},
                           programDir);
    TMainForm &main = windows.MainForm;
    // Lives as long as the window whose rows the connection below watches.
    bool first = true;
    if (when == QLatin1String("before show")) {
        // The files are handed over before the window shows, while the list cannot take them yet.
        main.OpenFiles({opened, notVideo});
    } else if (when == QLatin1String("while adding")) {
        // The first inserted row means the command-line folder's adding is under way; the files
        // are then handed over from the event loop.
        connect(main.ltvTask->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (std::exchange(first, false))
                QTimer::singleShot(0, &main, [&] { main.OpenFiles({opened, notVideo}); });
        });
    }
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    if (when == QLatin1String("at rest")) {
        main.AddDirectory(folder);
        // AddDirectory starts an adding, so these files also arrive while it runs and have to wait
        // their turn.
        main.OpenFiles({opened, notVideo});
    }

    // The opened video comes after the folder's three files; notes.txt never becomes a row.
    expected << opened;
    QTRY_COMPARE_WITH_TIMEOUT(Captions(main.ltvTask), expected, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(main.tbtnAddFile->isEnabled(), 60000);
    // Only the listed files were probed: notes.txt was not even offered to the encoder.
    QCOMPARE(Sorted(LinesOf(log)), Sorted(expected));
    main.close();
}

// A name that is not UTF-8 cannot be opened: the user is told which files
// were left out, once for the whole adding, and the others are added.
void TestMainAdding::filesNoTextNamesAreNamedOncePerAdding()
{
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("program"));
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), programDir));
    QVERIFY(!EncoderScripts::Write(programDir, QStringLiteral("wmaspi.dll"),
                                   LoggingEncoder(dir.filePath(QStringLiteral("probed"))))
                 .isEmpty());
    const QString folder = dir.filePath(QStringLiteral("videos"));
    // Names that are not UTF-8 can only be made and removed through raw bytes, so the folder's
    // bytes are the base for them.
    const QByteArray folderBytes = QFile::encodeName(folder);
    QVERIFY(TestFiles::Touch(folder + QStringLiteral("/fine.avi")));
    // Two files whose names are not valid UTF-8, beside the one name that is.
    for (const QByteArray &name : {QByteArray("/lat\xe9.avi"), QByteArray("/\xff.mp4")})
        QVERIFY(TestFiles::TouchBytes(folderBytes + name));
    QStringList messages;
    Desktop::SetMessageHandler(
        [&](QWidget *, const QString &, const QString &text) { messages << text; });

    {
        // The windows are destroyed at the end of this block, before the raw-named files are
        // removed.
        ProgramWindows windows({}, programDir);
        TMainForm &main = windows.MainForm;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.AddDirectory(folder);
        QVERIFY(WindowRuns::AddingEnded(main));
        QCOMPARE(Captions(main.ltvTask), QStringList{folder + QStringLiteral("/fine.avi")});
        QCOMPARE(messages.size(), 1);
        // UnnamableMessage lists both left-out files, each byte that is not UTF-8 written as a \x
        // escape, in one message.
        QCOMPARE(messages[0],
                 TaskAdding::UnnamableMessage({folder + QStringLiteral("/lat\\xE9.avi"),
                                               folder + QStringLiteral("/\\xFF.mp4")}));
        main.close();
    }
    // Removed by their bytes, since a QString path cannot name them and the temporary folder's
    // cleanup would otherwise meet them.
    for (const QByteArray &name : {QByteArray("/lat\xe9.avi"), QByteArray("/\xff.mp4")})
        QVERIFY(TestFiles::RemoveBytes(folderBytes + name));
}

// Runs every test function of TestMainAdding in order, each with its data rows.
QTEST_MAIN(TestMainAdding)
#include "test_main_adding.moc"
