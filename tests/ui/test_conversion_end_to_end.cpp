/*
 * Drives the program's main window end to end with real encoding. initTestCase makes three clips
 * once, in an input folder whose name has a blank. Each test builds its own ProgramWindows over
 * the copied program folder, adds clips through AddTask or the command line, and converts through
 * WindowRuns::Convert or the Start slot. TestClips::Probe then checks each output's container,
 * codecs, duration or frame size. The DesktopRecorder installed in init collects message boxes,
 * opened folders and power-offs. cleanup resets the Desktop handlers so that a question handler
 * set by one test cannot answer in the next.
 */
#include "DesktopRecorder.h"
#include "FfmpegStandIns.h"
#include "TestClips.h"
#include "TestFiles.h"
#include "WindowRuns.h"
#include "profiles/widgets/ValueListEditor.h"
#include "tasks/TaskRecord.h"
#include "tasks/widgets/TaskListView.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// One source clip for TestClips::Make: its file name, its length in seconds and a WIDTHxHEIGHT
// frame size string.
struct Clip
{
    const char *name;
    // The length the made clip gets, and also the duration an untrimmed output is checked against,
    // within 0.2 s.
    double seconds;
    const char *frameSize;
};

// A blank and double quotes in a name travel from adding to converting.
const Clip Clips[] = {{"first clip.avi", 3, "320x240"},
                      {"second \"quoted\".mp4", 4, "640x360"},
                      {"third.mov", 2, "320x240"}};
// The second clip is converted from 00:00:01 to 00:00:03 under a new name.
constexpr int TrimmedRow = 1;
// The trimmed row's expected length is End Time minus Start Time, 3 − 1 = 2 seconds; it is checked
// both in the task's ClipLengthSec and in the probed output.
constexpr double TrimmedLength = 2;
// Given as New Filename without an extension; the output is this name plus the profile's
// extension, for example "second trimmed.mp4".
const QString TrimmedName = QStringLiteral("second trimmed");

} // namespace

// Files added to the main window, one of them renamed and trimmed in the
// output editor, converted by the real encoder through Start with installed
// profiles; ffprobe reads the results.
class TestConversionEndToEnd : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole test case. It holds the program copy, the input clips
    // and every test's output folder.
    QTemporaryDir m_dir;
    // The copy of the program folder, passed to every ProgramWindows; interruptedBatchGoesOn also
    // looks for Batch.journal in it.
    QString m_programDir;
    // The paths of the made clips in Clips order, so index TrimmedRow is the second clip.
    QStringList m_inputs;
    // Stands in for the desktop's message boxes, folder opening and power-off; it is installed
    // again in init before each test.
    DesktopRecorder m_desktop;

private Q_SLOTS:
    void initTestCase();
    void init();
    // Drops the question handler set in interruptedBatchGoesOn, so that it cannot answer a
    // question in a later test.
    void cleanup() { Desktop::ResetHandlers(); }

    void convertWithInstalledProfile_data();
    void convertWithInstalledProfile();
    void numberedNameTakesTheProfilesExtension_data();
    void numberedNameTakesTheProfilesExtension();
    void customSizeReachesTheOutput();
    void interruptedBatchGoesOn_data();
    void interruptedBatchGoesOn();
};

// Copies the program folder and makes the three clips once for all tests; a failing Make reports
// its log through QVERIFY2.
void TestConversionEndToEnd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programDir = m_dir.filePath(QStringLiteral("program"));
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), m_programDir));
    // The blank in this folder name travels with every input path.
    const QString inputDir = m_dir.filePath(QStringLiteral("my videos"));
    QVERIFY(QDir().mkpath(inputDir));
    for (const Clip &clip : Clips) {
        const QString path = QDir(inputDir).filePath(QString::fromUtf8(clip.name));
        QString log;
        QVERIFY2(TestClips::Make(path, clip.seconds, QLatin1String(clip.frameSize), {}, &log),
                 qPrintable(log));
        m_inputs << path;
    }
}

// Installs the recorder before each test; cleanup resets the Desktop handlers after each one.
void TestConversionEndToEnd::init()
{
    m_desktop.Install();
}

// Two installed profiles, each with the extension the main window must take over and what ffprobe
// reports for its output.
void TestConversionEndToEnd::convertWithInstalledProfile_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("container"); // ffprobe's format name
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("audioCodec");
    // ffprobe names the MP4 demuxer by its whole family list, so the container column holds that
    // list as it stands.
    QTest::newRow("mp4") << "MP4 - H.264 Video and AAC Audio"
                         << ".mp4"
                         << "mov,mp4,m4a,3gp,3g2,mj2"
                         << "h264"
                         << "aac";
    QTest::newRow("avi") << "AVI - MPEG-4 Video and MP3 Audio"
                         << ".avi"
                         << "avi"
                         << "mpeg4"
                         << "mp3";
}

// Picks the profile by its combo text and adds the three clips, waiting for each adding to end. It
// then trims and renames the second row, converts all rows and probes every output.
void TestConversionEndToEnd::convertWithInstalledProfile()
{
    QFETCH(QString, profile);
    QFETCH(QString, ext);
    QFETCH(QString, container);
    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);
    // One output folder per data row, for example ".mp4" gives "out mp4", so the two rows never
    // see each other's files.
    const QString outputDir = m_dir.filePath(QStringLiteral("out ") + ext.mid(1));
    QVERIFY(QDir().mkpath(outputDir));

    ProgramWindows windows({}, m_programDir);
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // cmbProfileChange is called by hand after the index is set; the next check shows that it set
    // OutputExt from the profile.
    main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(profile));
    main.cmbProfileChange();
    QCOMPARE(main.OutputExt, ext);
    main.edtOutputdir->setText(outputDir);
    for (const QString &input : m_inputs) {
        // Each AddTask is waited out before the next one starts, so the rows appear in Clips order
        // and row TrimmedRow is the second clip.
        main.AddTask(input);
        QVERIFY(WindowRuns::AddingEnded(main));
    }
    QCOMPARE(main.ltvTask->RowCount(), 3);
    // The user's edit in the output editor, as leaving the edited value
    // stores it.
    main.ltvTask->SetRowSelected(TrimmedRow, true);
    // ltvTaskClick loads the selected row into vleOutput, so the three values set below edit that
    // row only.
    main.ltvTaskClick();
    main.vleOutput->setValueOf(QStringLiteral("New Filename"), TrimmedName);
    main.vleOutput->setValueOf(QStringLiteral("Start Time"), QStringLiteral("00:00:01"));
    main.vleOutput->setValueOf(QStringLiteral("End Time"), QStringLiteral("00:00:03"));
    main.vleOutputValidate();
    ltvItemData trimmed;
    // Reading the whole row back shows that the edit was stored before any encoding: the clip
    // length is now 3 − 1 = 2 seconds.
    main.ltvTask->GetItemData(TrimmedRow, TaskRecord::WholeRow, trimmed);
    QCOMPARE(trimmed.ClipLengthSec, TrimmedLength);

    // Convert returns once the batch has ended; everything below checks the finished state.
    QVERIFY(WindowRuns::Convert(main));

    // Exactly one message box, the success one, for the whole batch of three rows.
    QCOMPARE(m_desktop.messages, QStringList{"Complete|The coversion is completed successfully."});
    // "Open the output directory" is ticked on a first run.
    QCOMPARE(m_desktop.opened, QStringList{outputDir});
    // The run requested no power-off.
    QCOMPARE(m_desktop.powerOffs, 0);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(main.ltvTask->topLevelItem(row)->text(TaskListView::StatusColumn),
                 QStringLiteral("Complete"));
        // Untrimmed rows keep the input's complete base name, blanks and quotes included: "first
        // clip.avi" under the AVI profile gives "first clip.avi" in the output folder.
        const QString name =
            row == TrimmedRow ? TrimmedName : QFileInfo(m_inputs[row]).completeBaseName();
        const QString output = QDir(outputDir).filePath(name + ext);
        const QJsonObject probe = TestClips::Probe(output);
        QVERIFY2(!probe.isEmpty(), qPrintable(output));
        QCOMPARE(probe.value(QStringLiteral("format"))
                     .toObject()
                     .value(QStringLiteral("format_name"))
                     .toString(),
                 container);
        QCOMPARE(TestClips::CodecNames(probe, QStringLiteral("video")), QStringList{videoCodec});
        QCOMPARE(TestClips::CodecNames(probe, QStringLiteral("audio")), QStringList{audioCodec});
        // Row 0 expects 3 s, the trimmed row 1 expects 2 s and row 2 expects 2 s.
        const double expected = row == TrimmedRow ? TrimmedLength : Clips[row].seconds;
        // Audio frames and encoder delay pad a container by a frame or two.
        QVERIFY2(
            qAbs(TestClips::Duration(probe) - expected) < 0.2,
            qPrintable(QStringLiteral("%1: %2 s").arg(output).arg(TestClips::Duration(probe))));
    }
    main.close();
}

// Two ways a row ends up without the chosen profile's extension. In both, Rename must give
// clip_1.avi, and neither a bare clip_1 nor clip_1.mp4 may appear.
void TestConversionEndToEnd::numberedNameTakesTheProfilesExtension_data()
{
    QTest::addColumn<bool>("fromCommandLine");
    QTest::addColumn<bool>("inPlace"); // the output folder is the input's own
    QTest::addColumn<QString>("inputName");
    // Added before any profile was loaded: the task recorded no extension.
    QTest::newRow("named on the command line, converted into its own folder")
        << true << true << "clip.avi";
    // Added under MP4, converted with AVI next to an older AVI output.
    QTest::newRow("added under another profile") << false << false << "clip.mov";
}

void TestConversionEndToEnd::numberedNameTakesTheProfilesExtension()
{
    QFETCH(bool, fromCommandLine);
    QFETCH(bool, inPlace);
    QFETCH(QString, inputName);
    // The data tag names each row's own folder, so the two rows never share files.
    const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    const QString inputDir = base + QStringLiteral("/in");
    // In place, the input clip.avi itself is the existing file the numbering must step around;
    // otherwise a five-byte older clip.avi is written into the output folder.
    const QString outputDir = inPlace ? inputDir : base + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(inputDir) && QDir().mkpath(outputDir));
    const QString input = QDir(inputDir).filePath(inputName);
    QString log;
    QVERIFY2(TestClips::Make(input, 2, QStringLiteral("320x240"), {}, &log), qPrintable(log));
    const QString older = QDir(outputDir).filePath(QStringLiteral("clip.avi"));
    if (!inPlace) {
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("older") == 5);
    }

    // The command-line row hands the input to the window at construction, before any profile has
    // been chosen.
    ProgramWindows windows(fromCommandLine ? QStringList{input} : QStringList(), m_programDir);
    TMainForm &main = windows.MainForm;
    // With rdbRename ticked, the checks below expect an existing output to be numbered rather than
    // replaced.
    windows.SettingForm.rdbRename->setChecked(true);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The same two steps as in convertWithInstalledProfile: set the index, then run
    // cmbProfileChange by hand.
    const auto selectProfile = [&main](const QString &name) {
        main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(name));
        main.cmbProfileChange();
    };
    if (!fromCommandLine) {
        selectProfile(QStringLiteral("MP4 - H.264 Video and AAC Audio"));
        main.AddTask(input);
    }
    // The command-line file arrives on its own, so the row count is polled for up to 30 s instead
    // of following an AddTask call.
    QTRY_COMPARE_WITH_TIMEOUT(main.ltvTask->RowCount(), 1, 30000);
    QVERIFY(WindowRuns::AddingEnded(main));
    // AVI is chosen only after the row exists, so the row's recorded extension, none or .mp4,
    // differs from the one now in force.
    selectProfile(QStringLiteral("AVI - MPEG-4 Video and MP3 Audio"));
    QCOMPARE(main.OutputExt, QStringLiteral(".avi"));
    main.edtOutputdir->setText(outputDir);

    QVERIFY(WindowRuns::Convert(main));

    QCOMPARE(m_desktop.messages, QStringList{"Complete|The coversion is completed successfully."});
    QCOMPARE(main.ltvTask->topLevelItem(0)->text(TaskListView::StatusColumn),
             QStringLiteral("Complete"));
    // The base name, then _1, then the current profile's .avi: the number goes before the chosen
    // extension, not after the recorded one.
    const QJsonObject probe =
        TestClips::Probe(QDir(outputDir).filePath(QStringLiteral("clip_1.avi")));
    QCOMPARE(probe.value(QStringLiteral("format"))
                 .toObject()
                 .value(QStringLiteral("format_name"))
                 .toString(),
             QStringLiteral("avi"));
    QCOMPARE(TestClips::CodecNames(probe, QStringLiteral("video")), QStringList{"mpeg4"});
    QVERIFY(!QFileInfo::exists(QDir(outputDir).filePath(QStringLiteral("clip_1"))));
    QVERIFY(!QFileInfo::exists(QDir(outputDir).filePath(QStringLiteral("clip_1.mp4"))));
    // The older file still holds its five bytes, so it was not overwritten.
    if (!inPlace) {
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("older"));
    }
    main.close();
}

// "Custom Size" chosen in the video editor, 480 by 270 typed into the size
// dialog: the output has that frame size.
void TestConversionEndToEnd::customSizeReachesTheOutput()
{
    // A folder of its own, so the expected output name cannot collide with other tests' outputs.
    const QString outputDir = m_dir.filePath(QStringLiteral("out custom size"));
    QVERIFY(QDir().mkpath(outputDir));
    ProgramWindows windows({}, m_programDir);
    TMainForm &main = windows.MainForm;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.cmbProfile->setCurrentIndex(main.cmbProfile->findText("MP4 - H.264 Video and AAC Audio"));
    main.cmbProfileChange();
    main.edtOutputdir->setText(outputDir);
    main.AddTask(m_inputs[0]);
    QVERIFY(WindowRuns::AddingEnded(main));

    ValueListEditor *video = main.vleVideo;
    // The Video Size value cell is edited with F2, which puts a QComboBox inside the editor;
    // findChild then reaches it.
    video->setFocus();
    video->setCurrentCell(video->findRow(QStringLiteral("Video Size")), 1);
    QTest::keyClick(video, Qt::Key_F2);
    auto *list = video->findChild<QComboBox *>();
    QVERIFY(list);
    const int custom = list->findText(QStringLiteral("Custom Size"));
    QVERIFY(custom >= 0);
    list->setCurrentIndex(custom);
    // Setting the index alone does not emit activated, so the signal is emitted by hand, as a
    // user's pick would emit it.
    Q_EMIT list->activated(custom);
    TSizeForm &size = windows.SizeForm;
    // QTRY_VERIFY polls, so the dialog may show once the event loop has run.
    QTRY_VERIFY(size.isVisible());
    QTest::keyClicks(size.edtWidth, QStringLiteral("480"));
    QTest::keyClicks(size.edtHeight, QStringLiteral("270"));
    QTest::mouseClick(size.btnOK, Qt::LeftButton);
    // OK hides the dialog and writes the typed size back into the editor as "480x270".
    QVERIFY(!size.isVisible());
    QCOMPARE(video->valueOf(QStringLiteral("Video Size")), QStringLiteral("480x270"));

    QVERIFY(WindowRuns::Convert(main));

    QCOMPARE(m_desktop.messages, QStringList{"Complete|The coversion is completed successfully."});
    const QString output =
        QDir(outputDir).filePath(QFileInfo(m_inputs[0]).completeBaseName() + ".mp4");
    const QJsonObject probe = TestClips::Probe(output);
    QVERIFY2(!probe.isEmpty(), qPrintable(output));
    QStringList sizes;
    // Collects WIDTHxHEIGHT for every video stream, so a second video stream would also fail the
    // comparison.
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = stream.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
            sizes << QStringLiteral("%1x%2")
                         .arg(s.value(QStringLiteral("width")).toInt())
                         .arg(s.value(QStringLiteral("height")).toInt());
    }
    QCOMPARE(sizes, QStringList{"480x270"});
    main.close();
}

void TestConversionEndToEnd::interruptedBatchGoesOn_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("restored") << true;
    QTest::newRow("declined") << false;
}

// A window that goes away in the middle of its batch (a crash, a power cut)
// leaves what it converted on record: the next start offers to go on, and
// converts only what was not converted.
void TestConversionEndToEnd::interruptedBatchGoesOn()
{
    // accepted is the answer the question handler gives to the offer to resume.
    QFETCH(bool, accepted);
    const QString outputDir = m_dir.filePath(QStringLiteral("interrupted"));
    // Removed first, because both data rows use this folder and the first row leaves converted
    // files behind.
    QDir(outputDir).removeRecursively();
    QVERIFY(QDir().mkpath(outputDir));
    const QString profile = QStringLiteral("AVI - MPEG-4 Video and MP3 Audio");
    QString firstOutput;
    {
        // The second task's conversion is endless: it is sure to be under
        // way, and unfinished, when the window goes.
        const QString ffmpeg = FfmpegStandIns::WriteEndless(
            m_dir.path(), QStringLiteral("endless ffmpeg"), m_inputs[TrimmedRow]);
        QVERIFY(!ffmpeg.isEmpty());
        // The current values are kept so the scope guard can put them back, or unset them if they
        // were not set before.
        const QProcessEnvironment usual = QProcessEnvironment::systemEnvironment();
        const QProcessEnvironment endless = FfmpegStandIns::Environment(ffmpeg);
        for (const char *name : {"KORVEL_FFMPEG", "KORVEL_FFPROBE"})
            qputenv(name, endless.value(QString::fromLatin1(name)).toLocal8Bit());
        const auto restore = qScopeGuard([&usual] {
            for (const char *name : {"KORVEL_FFMPEG", "KORVEL_FFPROBE"}) {
                if (usual.contains(QString::fromLatin1(name)))
                    qputenv(name, usual.value(QString::fromLatin1(name)).toLocal8Bit());
                else
                    qunsetenv(name);
            }
        });
        // Owned inside the block, so the window is destroyed when the block ends while the second
        // task is still converting.
        auto windows = std::make_unique<ProgramWindows>(QStringList{}, m_programDir);
        TMainForm &main = windows->MainForm;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(profile));
        main.cmbProfileChange();
        main.edtOutputdir->setText(outputDir);
        for (const QString &input : m_inputs) {
            main.AddTask(input);
            QVERIFY(WindowRuns::AddingEnded(main));
        }
        // The first taskEnded carries a TaskEnd as its first argument; its outputPath is the first
        // clip's output.
        QSignalSpy taskEnded(&main.Batch(), &ConversionBatch::taskEnded);
        main.tbtnStartClick();
        QVERIFY(taskEnded.wait(60000));
        firstOutput = taskEnded.first().first().value<ConversionBatch::TaskEnd>().outputPath;
        // Gone without a word, the second task under way.
    }
    // After the window went, only the first output is in the folder; the unfinished second task
    // left no file there.
    QCOMPARE(QDir(outputDir).entryList(QDir::Files), QStringList{"first clip.avi"});
    // Kept so the test can show later that the resumed run did not write this file again.
    const QDateTime firstWritten = QFileInfo(firstOutput).lastModified();

    QStringList questions;
    // Records each question's caption and answers with accepted, so the test sees which questions
    // came and how many.
    Desktop::SetQuestionHandler([&](QWidget *, const QString &caption, const QString &) {
        questions << caption;
        return accepted;
    });
    ProgramWindows windows({}, m_programDir);
    TMainForm &main = windows.MainForm;
    // The spy exists before show, because the question, and after acceptance the resumed batch,
    // comes once the window shows.
    QSignalSpy ended(&main.Batch(), &ConversionBatch::batchEnded);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_COMPARE(questions, QStringList{"Interrupted conversion"});
    const QString journal = m_programDir + QStringLiteral("/Batch.journal");
    // Declined: no rows come back, panbg shows as it does for an empty list, and the journal file
    // is removed.
    if (!accepted) {
        QCOMPARE(main.ltvTask->RowCount(), 0);
        QVERIFY(main.panbg->isVisible());
        QVERIFY(!QFile::exists(journal));
        return;
    }
    // Accepted: the resumed batch runs on its own, without Start, and must end within 120 s.
    QVERIFY(ended.wait(120000));
    QCOMPARE(main.ltvTask->RowCount(), 3);
    // The list shows its rows, as after any adding.
    QVERIFY(!main.panbg->isVisible());
    // The profile and the output folder come back as the interrupted run had them.
    QCOMPARE(main.cmbProfile->currentText(), profile);
    QCOMPARE(main.edtOutputdir->text(), outputDir);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(main.ltvTask->topLevelItem(row)->text(TaskListView::StatusColumn),
                 QStringLiteral("Complete"));
    // The quoted name keeps its quotes in the output, now with .avi.
    QCOMPARE(QDir(outputDir).entryList(QDir::Files),
             (QStringList{"first clip.avi", "second \"quoted\".avi", "third.avi"}));
    // The first task's output is the interrupted run's, not made again.
    QCOMPARE(QFileInfo(firstOutput).lastModified(), firstWritten);
    QVERIFY(!QFile::exists(journal));
    main.close();
}

QTEST_MAIN(TestConversionEndToEnd)
#include "test_conversion_end_to_end.moc"
