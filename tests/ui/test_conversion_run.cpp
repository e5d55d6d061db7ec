/*
 * Drives the main window's conversion batch with a FakeEncoder in place of encoder processes. init
 * builds a fresh temporary directory and windows for each test, hands the batch the fake's process
 * factory and EncoderCommand::Conversion, and sets the output folder. addRows puts rows straight
 * into the task list with a canned probe result, so no adding runs except where a test resumes a
 * journal. The fake passes a run index and a read count to onRead. Tests look at the window there
 * or schedule clicks through soon, then check the fake's runs. cleanup destroys the windows before
 * checking that no fake process is still alive.
 */
#include "DesktopRecorder.h"
#include "FakeEncoderProcess.h"
#include "WindowRuns.h"
#include "convert/ConversionBatch.h"
#include "tasks/BatchJournal.h"
#include "tasks/TaskAdding.h"
#include "tasks/TaskRecord.h"
#include "tasks/TaskTable.h"
#include "tasks/widgets/TaskListView.h"
#include "ui/Desktop.h"
#include "ui/PictureButton.h"
#include "ui/ProgramWindows.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <chrono>
#include <memory>

// Members are held through unique_ptr so that init can replace them and cleanup can destroy the
// windows before its process check.
class TestConversionRun : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The output folder with a trailing slash; outputs are expected as m_out plus a name, for
    // example m_out + "clip1.mp4".
    QString m_out;
    std::unique_ptr<ProgramWindows> m_windows;
    // Reset in init; its runs, liveProcesses, scripts and onRead are what the tests read and set.
    FakeEncoder m_encoder;
    DesktopRecorder m_desktop;

    TMainForm &main() { return m_windows->MainForm; }
    TSettingForm &settings() { return m_windows->SettingForm; }

    // Appends count rows, clip0.mov, clip1.mov and so on, straight into the list with a ten-second
    // 320x240 probe result. Each row takes the form's OutputExt as it is at that moment; no file
    // is made and no prober runs.
    void addRows(int count)
    {
        for (int row = 0; row < count; ++row) {
            const QString input = m_dir->filePath(QStringLiteral("clip%1.mov").arg(row));
            const ProbeResult probe{QStringLiteral("00:00:10.00"), QStringLiteral(" 320x240"),
                                    QStringLiteral("00:00:00.0"), QStringLiteral("00:00:10.00")};
            const int index = main().ltvTask->AppendRow(input);
            main().ltvTask->SetItemData(index, TaskRecord::WholeRow,
                                        TaskRecord::ForNewTask(input, probe, main().OutputExt));
        }
    }
    QString status(int row)
    {
        return main().ltvTask->topLevelItem(row)->text(TaskListView::StatusColumn);
    }
    // Runs action at the next event handling of the batch, as a user's click
    // would arrive.
    static void soon(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }
    // Clicks the start picture inside WindowRuns::RunToEnd, whose result each caller verifies.
    bool clickStart()
    {
        return WindowRuns::RunToEnd(main(),
                                    [this] { QTest::mouseClick(main().imgStart, Qt::LeftButton); });
    }

private Q_SLOTS:
    // The batch gets the fake factory and command builder before anything can start, and OutputExt
    // is set before addRows reads it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_out = m_dir->path() + QStringLiteral("/out/");
        QVERIFY(QDir().mkpath(m_out));
        m_desktop.Install();
        m_encoder = FakeEncoder();
        // The default script has four chunks, so an undisturbed run reads four times, as
        // runControlsWhileRunning and clock check.
        m_encoder.defaultScript.chunks = {"banner", "input", "time=5.00 ", "time=10.00 "};
        // The second argument is the program folder, here the temporary directory, so the
        // preferences and the batch journal land there.
        m_windows = std::make_unique<ProgramWindows>(QStringList(), m_dir->path());
        main().OutputExt = QStringLiteral(".mp4");
        main().Batch().SetProcessFactory(m_encoder.Factory());
        main().Batch().SetCommandBuilder(&EncoderCommand::Conversion);
        main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
        main().edtOutputdir->setText(m_out);
    }
    void cleanup()
    {
        // The windows go first, so their processes are gone before liveProcesses is checked.
        m_windows.reset();
        QCOMPARE(m_encoder.liveProcesses, 0);
        Desktop::ResetHandlers();
    }

    void pictureButtonsAtStart();
    void runConvertsEveryRowAndReturnsToIdle();
    void runControlsWhileRunning();
    void startRefusals_data();
    void startRefusals();
    void startWhileRunningDoesNothing();
    void stopWithThePictureButton();
    void closingDuringABatchStopsTheEncoderFirst();
    void failedTaskShowsTheEncoderOutput();
    void missingEncoder();
    void resumedBatchConvertsOnlyItsOwnRows_data();
    void resumedBatchConvertsOnlyItsOwnRows();
    void completionActions_data();
    void completionActions();
    void clock_data();
    void clock();
};

// Both picture buttons share one spot in Panel1, and only the start button shows while idle.
void TestConversionRun::pictureButtonsAtStart()
{
    for (PictureButton *button : {main().imgStart, main().imgStop}) {
        QCOMPARE(button->parentWidget(), main().Panel1);
        QCOMPARE(button->geometry(), QRect(16, 16, 133, 65));
        QCOMPARE(button->State(), int(PictureButton::Normal));
    }
    QCOMPARE(main().Panel1->geometry(), QRect(637, 0, 165, 90));
    QVERIFY(main().imgStart->isVisible());
    QVERIFY(!main().imgStop->isVisible());
    // A click on the start button with an empty list does nothing.
    QTest::mouseClick(main().imgStart, Qt::LeftButton);
    QVERIFY(m_encoder.runs.isEmpty());
    QVERIFY(m_desktop.messages.isEmpty());
    QVERIFY(main().panBottomCenter->isVisible());
}

// Two rows are converted in order. The second run's paths show the output name is the input's base
// name plus OutputExt, and replace is set.
void TestConversionRun::runConvertsEveryRowAndReturnsToIdle()
{
    addRows(2);
    QVERIFY(clickStart());
    QCOMPARE(m_encoder.runs.size(), 2);
    QCOMPARE(m_encoder.runs[0].program, main().EncoderPath());
    QCOMPARE(m_encoder.runs[1].input, m_dir->filePath(QStringLiteral("clip1.mov")));
    QCOMPARE(m_encoder.runs[1].output, m_out + QStringLiteral("clip1.mp4"));
    QVERIFY(m_encoder.runs[1].replace);
    QCOMPARE(status(0), QStringLiteral("Complete"));
    QCOMPARE(status(1), QStringLiteral("Complete"));
    QCOMPARE(m_desktop.messages, QStringList{"Complete|The coversion is completed successfully."});
    // "Open the output directory" is ticked on a first run.
    QCOMPARE(m_desktop.opened, QStringList{m_out});
    // After the batch the idle layout is back: the bottom centre panel, the start button, an
    // enabled list and a stopped clock. The last converted file's name stays on the label.
    QVERIFY(main().panBottomCenter->isVisible());
    QVERIFY(!main().panBottomLeft->isVisible());
    QVERIFY(main().imgStart->isVisible());
    QVERIFY(!main().imgStop->isVisible());
    QVERIFY(main().ltvTask->isEnabled());
    QVERIFY(!main().timerTime->isActive());
    QCOMPARE(main().labConvertingFile->text(), QStringLiteral("clip1.mov"));
    QCOMPARE(main().Batch().RunState(), int(ConversionBatch::Idle));
}

// Checks the window at the third read of the only run, mid-conversion. Each control found in the
// wrong state is noted in seen, so one comparison reports all of them.
void TestConversionRun::runControlsWhileRunning()
{
    addRows(1);
    QStringList seen;
    m_encoder.onRead = [&](int, int reads) {
        if (reads != 3)
            return;
        TMainForm &form = main();
        for (QWidget *control : std::initializer_list<QWidget *>{
                 form.tbtnAddFile, form.tbtnAddDir, form.sbtnUp, form.sbtnDown, form.sbtnDelete,
                 form.sbtnClear, form.tbtnSetting, form.ltvTask}) {
            if (control->isEnabled())
                seen << control->objectName() + QStringLiteral(" enabled");
        }
        if (!form.panBottomLeft->isVisible() || form.panBottomCenter->isVisible())
            seen << QStringLiteral("settings bar in view");
        if (form.imgStart->isVisible() || !form.imgStop->isVisible())
            seen << QStringLiteral("start button in view");
        if (!form.timerTime->isActive())
            seen << QStringLiteral("clock stopped");
        if (form.labCurProgress->text() != QLatin1String("0%") ||
            !form.labElapsed->text().isEmpty())
            seen << QStringLiteral("progress not cleared");
    };
    QVERIFY(clickStart());
    QCOMPARE(seen, QStringList());
    // Four reads show the run went past the third read, so the checks did take place.
    QCOMPARE(m_encoder.runs[0].reads, 4);
}

// "<out>" is replaced by the test's existing output folder; messages lists the expected boxes,
// none for an empty list.
void TestConversionRun::startRefusals_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("outputDir"); // "<out>": an existing folder
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("empty list") << 0 << "<out>" << QStringList();
    QTest::newRow("missing output folder")
        << 1 << "/no/such/folder"
        << QStringList{"Output path does not exist|The output path does not exist. Please "
                       "specify another one."};
}

void TestConversionRun::startRefusals()
{
    QFETCH(int, rows);
    QFETCH(QString, outputDir);
    QFETCH(QStringList, messages);
    addRows(rows);
    main().edtOutputdir->setText(outputDir.replace(QLatin1String("<out>"), m_out));
    // tbtnStartClick is called directly; a refusal starts no encoder and leaves the window idle.
    main().tbtnStartClick();
    QCOMPARE(m_desktop.messages, messages);
    QVERIFY(m_encoder.runs.isEmpty());
    QVERIFY(main().panBottomCenter->isVisible());
    QVERIFY(main().ltvTask->isEnabled());
}

// A second Start while the batch runs is ignored: there are still two runs and one closing
// message.
void TestConversionRun::startWhileRunningDoesNothing()
{
    addRows(2);
    // run is ignored, so this fires in both runs and Start is tried twice during the batch.
    m_encoder.onRead = [&](int, int reads) {
        if (reads == 2)
            soon([&] { main().tbtnStartClick(); });
    };
    QVERIFY(WindowRuns::Convert(main()));
    QCOMPARE(m_encoder.runs.size(), 2);
    QCOMPARE(m_desktop.messages.size(), 1);
}

// The stop picture is clicked at the second run's third read. The running encoder is killed, the
// first row stays Complete and the unstarted third row stays OK.
void TestConversionRun::stopWithThePictureButton()
{
    addRows(3);
    bool swapped = false;
    m_encoder.onRead = [&](int run, int reads) {
        if (run == 1 && reads == 3) {
            // Scheduled through soon, so the click comes from the event loop rather than from
            // inside the fake's read.
            soon([&] {
                QTest::mouseClick(main().imgStop, Qt::LeftButton);
                // Read right after the click, before the batch has ended, to show that the buttons
                // swap at once.
                swapped = main().imgStart->isVisible() && !main().imgStop->isVisible();
            });
        }
    };
    QVERIFY(clickStart());
    QVERIFY(swapped);
    QCOMPARE(m_encoder.runs.size(), 2);
    QVERIFY(m_encoder.runs[1].killedWhileRunning);
    QCOMPARE(status(0), QStringLiteral("Complete"));
    QCOMPARE(status(1), QStringLiteral("Stop"));
    QCOMPARE(status(2), QStringLiteral("OK"));
    QCOMPARE(m_desktop.messages, QStringList{"Cancel|The Coversion is canceled."});
    QVERIFY(m_desktop.opened.isEmpty());
    QVERIFY(main().panBottomCenter->isVisible());
    QVERIFY(!main().timerTime->isActive());
    QCOMPARE(main().Batch().RunState(), int(ConversionBatch::Idle));
}

// Closing during the first run kills its encoder and starts no second run; the window closes
// without a message box.
void TestConversionRun::closingDuringABatchStopsTheEncoderFirst()
{
    addRows(2);
    m_encoder.onRead = [&](int run, int reads) {
        if (run == 0 && reads == 2)
            soon([&] { main().close(); });
    };
    QVERIFY(WindowRuns::Convert(main()));
    QCOMPARE(m_encoder.runs.size(), 1);
    QVERIFY(m_encoder.runs[0].killedWhileRunning);
    QCOMPARE(m_encoder.liveProcesses, 0);
    QVERIFY(!main().isVisible());
    // The window closed as usual: no box over it, the preferences saved.
    QVERIFY(m_desktop.messages.isEmpty());
    // The preferences file holds the output folder, written when the window closed.
    QFile preferences(main().PreferencesPath());
    QVERIFY(preferences.open(QIODevice::ReadOnly));
    QVERIFY(preferences.readAll().contains("Output Path=" + m_out.toUtf8()));
    // Cut off by the program's end: the next start offers to go on.
    QVERIFY(QFile::exists(main().Places().BatchJournalFile()));
}

// Only the first run follows the failing script; the second run falls back to defaultScript and
// completes.
void TestConversionRun::failedTaskShowsTheEncoderOutput()
{
    addRows(2);
    FakeEncoderScript failing;
    failing.chunks = {"banner\n", "Unknown encoder 'wmv9'\n"};
    failing.exitStatus = {false, 1};
    m_encoder.scripts = {failing};
    QVERIFY(clickStart());
    QCOMPARE(status(0), QStringLiteral("Failed"));
    // The status tooltip names the exit code and ends with the encoder's last line of output.
    const QString tip = main().ltvTask->topLevelItem(0)->toolTip(TaskListView::StatusColumn);
    QVERIFY2(tip.contains(QStringLiteral("exit code 1")) &&
                 tip.endsWith(QStringLiteral("Unknown encoder 'wmv9'")),
             qPrintable(tip));
    QCOMPARE(status(1), QStringLiteral("Complete"));
    QVERIFY(main().ltvTask->topLevelItem(1)->toolTip(TaskListView::StatusColumn).isEmpty());
    QCOMPARE(m_desktop.messages.size(), 1);
    QVERIFY2(m_desktop.messages[0].contains(QStringLiteral("1 of 2 tasks failed")),
             qPrintable(m_desktop.messages[0]));

    // The reason is the failed task's: moving the complete task above it
    // takes neither the tip nor leaves it behind.
    main().ltvTask->SetRowSelected(1, true);
    // Moves row 1 up to row 0; status and tooltip travel with their rows.
    main().tbtnUpClick();
    QCOMPARE(status(0), QStringLiteral("Complete"));
    QVERIFY(main().ltvTask->topLevelItem(0)->toolTip(TaskListView::StatusColumn).isEmpty());
    QCOMPARE(status(1), QStringLiteral("Failed"));
    QCOMPARE(main().ltvTask->topLevelItem(1)->toolTip(TaskListView::StatusColumn), tip);
}

// With no process factory the first row cannot start. A single error box names CreateProcess, row
// 1 stays OK and the journal file is removed.
void TestConversionRun::missingEncoder()
{
    addRows(2);
    // The program without a process layer, as an encoder that cannot start.
    main().Batch().SetProcessFactory(nullptr);
    QVERIFY(clickStart());
    QCOMPARE(m_desktop.messages, QStringList{QApplication::applicationDisplayName() +
                                             QStringLiteral("|Error on CreateProcess()")});
    QCOMPARE(status(0), QStringLiteral("Failed"));
    QCOMPARE(status(1), QStringLiteral("OK"));
    QVERIFY(main().panBottomCenter->isVisible());
    QVERIFY(main().imgStart->isVisible());
    QVERIFY(!main().timerTime->isActive());
    QCOMPARE(main().Batch().RunState(), int(ConversionBatch::Idle));
    // The batch ended: the next start has nothing to offer to resume.
    QVERIFY(!QFile::exists(main().Places().BatchJournalFile()));
}

// When false, the file comes through OpenFiles from inside the question handler.
void TestConversionRun::resumedBatchConvertsOnlyItsOwnRows_data()
{
    QTest::addColumn<bool>("onTheCommandLine"); // else handed over during the question
    QTest::newRow("a file on the command line") << true;
    QTest::newRow("a file opened while the question shows") << false;
}

// A start after a crash resumes the interrupted batch, with files of its own
// to add: they wait for the resumed batch, which converts its own rows with
// the list out of reach, and are added, not converted, once it has ended.
void TestConversionRun::resumedBatchConvertsOnlyItsOwnRows()
{
    QFETCH(bool, onTheCommandLine);
    // The windows made by init are destroyed first, so the journal is written before a window
    // starts that can find it.
    m_windows.reset();
    // The journal path comes from the same folder the new windows will use.
    const QString journalPath = ProgramPlaces::Find(m_dir->path()).BatchJournalFile();
    BatchJournal::Contents batch;
    batch.outputDir = m_out;
    batch.outputExt = QStringLiteral(".mp4");
    batch.overwrite = true;
    TaskTable rows;
    for (int row = 0; row < 2; ++row) {
        const QString input = m_dir->filePath(QStringLiteral("clip%1.mov").arg(row));
        const ProbeResult probe{QStringLiteral("00:00:10.00"), QStringLiteral(" 320x240"),
                                QStringLiteral("00:00:00.0"), QStringLiteral("00:00:10.00")};
        const int index = rows.AppendTask(input);
        rows.SetItemData(index, TaskRecord::WholeRow,
                         TaskRecord::ForNewTask(input, probe, batch.outputExt));
        batch.rows << rows.Row(index);
    }
    // Begin writes a journal of two rows, as an interrupted batch would have left it.
    QVERIFY(BatchJournal(journalPath).Begin(batch).ok());
    // An empty .mkv; the prober below supplies its duration, so its content is never read.
    const QString added = m_dir->filePath(QStringLiteral("from the file manager.mkv"));
    QFile addedFile(added);
    QVERIFY(addedFile.open(QIODevice::WriteOnly));
    addedFile.close();

    // A second fake, in probe form, stands in for the adding's probes: it writes no output and
    // prints a four-second duration.
    FakeEncoder prober;
    prober.form = FakeEncoder::Form::Probe;
    prober.defaultScript.writeOutput = false;
    prober.defaultScript.chunks = {"Input #0, matroska, from '<input>':\n  Duration: "
                                   "00:00:04.00, start: 0.000000\n"};
    m_windows = std::make_unique<ProgramWindows>(
        onTheCommandLine ? QStringList{added} : QStringList(), m_dir->path());
    main().OutputExt = QStringLiteral(".mp4");
    main().Batch().SetProcessFactory(m_encoder.Factory());
    main().Batch().SetCommandBuilder(&EncoderCommand::Conversion);
    main().Adding().SetProcessFactory(prober.Factory());
    // Counts the questions; only one, the offer to resume, is expected.
    int asked = 0;
    Desktop::SetQuestionHandler([&](QWidget *, const QString &, const QString &) {
        ++asked;
        // The hand-over arrives while the user reads the question.
        if (!onTheCommandLine)
            main().OpenFiles({added});
        return true;
    });
    // What the list looked like and allowed while the batch converted; a
    // file added meanwhile has had every chance to be probed by then.
    QStringList seen;
    // At each read, the test first lets any adding settle. It then checks that the list still has
    // only the two journal rows and that every control is locked.
    m_encoder.onRead = [&](int, int) {
        // qWaitFor spins the event loop for up to its default timeout, giving the added file's
        // probe time to finish before the row count is judged.
        if (!QTest::qWaitFor([&] { return !main().Adding().IsAdding(); }))
            seen << QStringLiteral("adding did not end");
        TMainForm &form = main();
        if (form.ltvTask->RowCount() != 2)
            seen << QStringLiteral("%1 rows").arg(form.ltvTask->RowCount());
        for (QWidget *control : std::initializer_list<QWidget *>{
                 form.tbtnAddFile, form.tbtnAddDir, form.sbtnUp, form.sbtnDown, form.sbtnDelete,
                 form.sbtnClear, form.tbtnSetting, form.ltvTask}) {
            if (control->isEnabled())
                seen << control->objectName() + QStringLiteral(" enabled");
        }
        if (form.imgStart->isVisible())
            seen << QStringLiteral("start button in view");
    };
    // Made before show, because the resumed batch starts once the window shows.
    QSignalSpy ended(&main().Batch(), &ConversionBatch::batchEnded);
    main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&main()));
    QVERIFY(ended.wait(60000));

    QCOMPARE(asked, 1);
    // The checks run at every read and would repeat the same finding, hence removeDuplicates.
    seen.removeDuplicates();
    QCOMPARE(seen, QStringList());
    QStringList converted;
    for (const FakeEncoder::Run &run : std::as_const(m_encoder.runs))
        converted << run.input;
    QCOMPARE(converted, (QStringList{m_dir->filePath(QStringLiteral("clip0.mov")),
                                     m_dir->filePath(QStringLiteral("clip1.mov"))}));
    QCOMPARE(m_desktop.messages, QStringList{"Complete|The coversion is completed successfully."});
    QVERIFY(!QFile::exists(journalPath));
    // Then the file is added, waiting for Start like any other.
    QTRY_COMPARE(main().ltvTask->RowCount(), 3);
    QVERIFY(WindowRuns::AddingEnded(main()));
    QCOMPARE(main().ltvTask->topLevelItem(2)->text(0), added);
    QCOMPARE(status(0), QStringLiteral("Complete"));
    QCOMPARE(status(1), QStringLiteral("Complete"));
    QCOMPARE(status(2), QStringLiteral("OK"));
    // Still two runs: the added row waits for Start.
    QCOMPARE(m_encoder.runs.size(), 2);
    QVERIFY(main().tbtnAddFile->isEnabled() && main().ltvTask->isEnabled());
    QVERIFY(main().imgStart->isVisible() && !main().imgStop->isVisible());
    // The probes die with the window, before the encoder that stood in.
    m_windows.reset();
}

// The columns are the three options ticked in the dialog, then what follows the batch: power-offs,
// whether the window closed, whether a message box showed and whether a folder was opened.
void TestConversionRun::completionActions_data()
{
    QTest::addColumn<bool>("turnOff");
    QTest::addColumn<bool>("exit");
    QTest::addColumn<bool>("openDir");
    QTest::addColumn<int>("powerOffs");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("opened");
    // With exit ticked no message box shows, and in the second row no folder is opened even though
    // openDir is ticked.
    QTest::newRow("turn off and exit") << true << true << false << 1 << true << false << false;
    QTest::newRow("exit and open folder") << false << true << true << 0 << true << false << false;
    QTest::newRow("message without folder")
        << false << false << false << 0 << false << true << false;
}

void TestConversionRun::completionActions()
{
    QFETCH(bool, turnOff);
    QFETCH(bool, exit);
    QFETCH(bool, openDir);
    QFETCH(int, powerOffs);
    QFETCH(bool, closed);
    QFETCH(bool, message);
    QFETCH(bool, opened);
    addRows(1);
    // Options changed and then cancelled in the dialog are in force.
    settings().ShowGeneral();
    settings().chkTurnoff->setChecked(turnOff);
    settings().chkExit->setChecked(exit);
    settings().chkOpenDir->setChecked(openDir);
    settings().btnCancelClick();
    QVERIFY(clickStart());
    QCOMPARE(m_desktop.powerOffs, powerOffs);
    QCOMPARE(!main().isVisible(), closed);
    QCOMPARE(m_desktop.messages.size(), message ? 1 : 0);
    QCOMPARE(!m_desktop.opened.isEmpty(), opened);
    // Whatever the options, the batch ends in Idle.
    QCOMPARE(main().Batch().RunState(), int(ConversionBatch::Idle));
}

// Each row gives clock ticks, pgbTotal's value and the expected labels. The remaining times match
// elapsed × (100 − total) / total: 30 s at 25 gives 90 s, at 1 gives 2970 s or 00:49:30, and at 0
// the label shows zero.
void TestConversionRun::clock_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("remaining");
    QTest::newRow("a quarter") << 30 << 25 << "00:00:30"
                               << "00:01:30";
    QTest::newRow("one percent") << 30 << 1 << "00:00:30"
                                 << "00:49:30";
    QTest::newRow("bar still at 0") << 30 << 0 << "00:00:30"
                                    << "00:00:00";
    QTest::newRow("an hour") << 3600 << 50 << "01:00:00"
                             << "01:00:00";
}

void TestConversionRun::clock()
{
    QFETCH(int, ticks);
    QFETCH(int, total);
    QFETCH(QString, elapsed);
    QFETCH(QString, remaining);
    addRows(1);
    // The clock's tick is driven by hand from inside a batch; the real one
    // must not add a second however slowly the batch runs here.
    main().timerTime->setInterval(std::chrono::hours(24));
    // At the third read, inside the running batch, the total bar is set and timerTimeTimer is
    // called once per simulated second.
    m_encoder.onRead = [&](int, int reads) {
        if (reads != 3)
            return;
        main().pgbTotal->setValue(total);
        for (int i = 0; i < ticks; ++i)
            main().timerTimeTimer();
        QCOMPARE(main().labElapsed->text(), elapsed);
        QCOMPARE(main().labRemaining->text(), remaining);
    };
    // Four chunks again, so the third read falls mid-run.
    m_encoder.defaultScript.chunks = {"banner", "input", "frame=1 ", "frame=2 "};
    QVERIFY(clickStart());
    QCOMPARE(m_encoder.runs[0].reads, 4);
    // The labels keep their last texts after the batch.
    QCOMPARE(main().labElapsed->text(), elapsed);
}

QTEST_MAIN(TestConversionRun)
#include "test_conversion_run.moc"
