#include "FakeEncoderProcess.h"
#include "TestFiles.h"
#include "app/InputTypes.h"
#include "tasks/TaskAdding.h"
#include "tasks/TaskTable.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// What the encoder prints for any file: eight seconds of 320 x 240.
const QByteArray EightSeconds = "Input #0, avi, from '<input>':\n  Duration: 00:00:08.00, start: "
                                "0.000000\n  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps\n";

} // namespace

// Adds through a stand-in encoder that describes every file alike and
// records what it was asked and what the list held then.
class TestTaskAdding : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TaskTable> m_list;
    // Attempts to add a task: the window hides its welcome panel at the first.
    int m_attempts = 0;
    FakeEncoder m_encoder;
    std::unique_ptr<TaskAdding> m_adder;
    QStringList m_probed;
    // Per probe: the rows the list held and the texts of the probed row then.
    QList<int> m_rowsAtProbe;
    QStringList m_rowAtProbe;

    // A fresh folder for each test.
    std::unique_ptr<QTemporaryDir> m_dir;

    QStringList captions() const;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // An adder into the list through the stand-in encoder.
    std::unique_ptr<TaskAdding> makeAdder();
    // Waits for the adder's action to end.
    static bool finish(TaskAdding &adder);

private Q_SLOTS:
    void init();
    void cleanup();

    void addTaskProbesAndFillsTheRecord();
    void duplicates_data();
    void duplicates();
    void chosenFilesSecondToLastThenFirst_data();
    void chosenFilesSecondToLastThenFirst();
    void folderTopLevelInNameOrder();
    void rowsAppearAtOnceAndFillInListOrder();
    void groupsGrowByTheirFactor_data();
    void groupsGrowByTheirFactor();
    void restoredRowsKeepTheirTexts();
    void rowsFilledFirstThenProbed_data();
    void rowsFilledFirstThenProbed();
    void droppedPaths_data();
    void droppedPaths();
    void longDroppedPathTakenWhole();
    void addActions_data();
    void addActions();
    void addingAskedForInTheMiddleAddsNothing();
};

QStringList TestTaskAdding::captions() const
{
    QStringList rows;
    for (int index = 0; index < m_list->Count(); ++index)
        rows.append(m_list->Row(index)[0]);
    return rows;
}

std::unique_ptr<TaskAdding> TestTaskAdding::makeAdder()
{
    auto adder = std::make_unique<TaskAdding>(*m_list, InputTypes::InputExts(),
                                              QStringLiteral("/program/wmaspi.dll"),
                                              [] { return QStringLiteral(".wmv"); });
    adder->SetProcessFactory(m_encoder.Factory());
    connect(adder.get(), &TaskAdding::attempted, this, [this] { ++m_attempts; });
    return adder;
}

bool TestTaskAdding::finish(TaskAdding &adder)
{
    if (!adder.IsAdding())
        return true;
    QSignalSpy ended(&adder, &TaskAdding::finished);
    return ended.wait(10000);
}

void TestTaskAdding::init()
{
    m_list = std::make_unique<TaskTable>();
    m_attempts = 0;
    m_probed.clear();
    m_rowsAtProbe.clear();
    m_rowAtProbe.clear();
    m_encoder = FakeEncoder();
    m_encoder.form = FakeEncoder::Form::Probe;
    m_encoder.defaultScript.chunks = {EightSeconds};
    m_encoder.defaultScript.writeOutput = false;
    m_encoder.onRead = [this](int run, int reads) {
        if (reads > 1)
            return;
        for (const QString &file : std::as_const(m_encoder.runs[run].probedInputs)) {
            m_probed.append(file);
            m_rowsAtProbe.append(m_list->Count());
            ltvItemData row;
            m_list->GetItemData(m_list->IndexOfCaption(file), TaskRecord::WholeRow, row);
            m_rowAtProbe.append(row.InputFile + u'|' + row.Length + u'|' + row.Status);
        }
    };
    m_adder = makeAdder();

    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTaskAdding::cleanup()
{
    m_adder.reset();
    QTRY_COMPARE(m_encoder.liveProcesses, 0);
    m_list.reset();
    m_dir.reset();
}

void TestTaskAdding::addTaskProbesAndFillsTheRecord()
{
    const QString file = QStringLiteral("/videos/clip.part1.avi");
    QSignalSpy filled(m_adder.get(), &TaskAdding::taskFilled);
    m_adder->AddTask(file);
    QVERIFY(finish(*m_adder));

    QCOMPARE(m_attempts, 1);
    QCOMPARE(m_probed, QStringList{file});
    // While the probe runs the new row holds its caption and nothing else.
    QCOMPARE(m_rowsAtProbe, QList<int>{1});
    QCOMPARE(m_rowAtProbe, QStringList{file + QStringLiteral("||")});
    QCOMPARE(filled.size(), 1);
    QCOMPARE(filled.first().first().toInt(), 0);

    ltvItemData data;
    m_list->GetItemData(0, TaskRecord::WholeRow, data);
    QCOMPARE(data.InputFile, file);
    QCOMPARE(data.Length, QStringLiteral("00:00:08.00"));
    QCOMPARE(data.Size, QStringLiteral(" 320x240"));
    QCOMPARE(data.Status, QStringLiteral("OK"));
    QCOMPARE(data.NewName, QStringLiteral("clip.part1"));
    QCOMPARE(data.NewExt, QStringLiteral(".wmv"));
    QCOMPARE(data.SourceStart, QStringLiteral("00:00:00.0"));
    QCOMPARE(data.SourceEnd, QStringLiteral("00:00:08.00"));
    QCOMPARE(data.ClipLength, QStringLiteral("00:00:08.00"));
    QCOMPARE(data.StartTime, QStringLiteral("00:00:00.0"));
    QCOMPARE(data.EndTime, QStringLiteral("00:00:08.00"));
    QCOMPARE(data.ClipLengthSec, 8.0);
}

void TestTaskAdding::duplicates_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("same path twice")
        << QStringList{"/v/a.avi", "/v/a.avi"} << QStringList{"/v/a.avi"};
    QTest::newRow("other letter case")
        << QStringList{"/v/a.avi", "/v/A.avi"} << QStringList{"/v/a.avi", "/v/A.avi"};
    QTest::newRow("again after another")
        << QStringList{"/v/a.avi", "/v/b.avi", "/v/a.avi"} << QStringList{"/v/a.avi", "/v/b.avi"};
}

void TestTaskAdding::duplicates()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, rows);
    for (const QString &file : added) {
        m_adder->AddTask(file);
        QVERIFY(finish(*m_adder));
    }
    QCOMPARE(captions(), rows);
    // A skipped file is not probed either.
    QCOMPARE(m_probed, rows);
}

void TestTaskAdding::chosenFilesSecondToLastThenFirst_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("three") << QStringList{"/v/A.avi", "/v/B.avi", "/v/C.avi"}
                           << QStringList{"/v/B.avi", "/v/C.avi", "/v/A.avi"};
    QTest::newRow("one") << QStringList{"/v/A.avi"} << QStringList{"/v/A.avi"};
    QTest::newRow("cancelled") << QStringList{} << QStringList{};
    // The dialog takes any file, whatever its type.
    QTest::newRow("unsupported and without dot")
        << QStringList{"/v/movie.txt", "/v/clip"} << QStringList{"/v/clip", "/v/movie.txt"};
}

void TestTaskAdding::chosenFilesSecondToLastThenFirst()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, rows);
    m_adder->AddChosenFiles(chosen);
    QVERIFY(finish(*m_adder));
    QCOMPARE(captions(), rows);
    // Probed in the same order.
    QCOMPARE(m_probed, rows);
}

void TestTaskAdding::folderTopLevelInNameOrder()
{
    for (const char *name : {"b.avi", "A.mp4", "c.MOV", ".hidden.avi", "notes.txt"})
        QVERIFY(TestFiles::Touch(path(QLatin1String(name))));
    QVERIFY(TestFiles::Touch(path(QStringLiteral("sub/inner.avi"))));

    m_adder->AddDirectory(m_dir->path());
    QVERIFY(finish(*m_adder));
    const QStringList expected = {path("A.mp4"), path("b.avi"), path("c.MOV")};
    QCOMPARE(captions(), expected);

    // Given with its separator, the folder yields the same paths.
    m_list->Clear();
    m_adder->AddDirectory(m_dir->path() + u'/');
    QVERIFY(finish(*m_adder));
    QCOMPARE(captions(), expected);
}

// The rows of an action appear at once in list order; the files are probed
// several at a time while the window handles its events, and the rows are
// filled in list order whichever probe ends first.
void TestTaskAdding::rowsAppearAtOnceAndFillInListOrder()
{
    for (const char *name : {"a.avi", "b.avi", "c.avi", "d.avi"})
        QVERIFY(TestFiles::Touch(path(QLatin1String(name))));
    // The first file's probe takes longest.
    FakeEncoderScript slow;
    slow.chunks = {"", "", "", "", "", "", EightSeconds};
    slow.writeOutput = false;
    m_encoder.scripts = {slow};
    m_adder->SetProbeJobs(2);
    QStringList filledRows;
    qsizetype startedWhenFirstFilled = 0;
    connect(m_adder.get(), &TaskAdding::taskFilled, this, [&](int row) {
        filledRows << m_list->Row(row)[TaskRecord::CaptionText];
        if (filledRows.size() == 1)
            startedWhenFirstFilled = m_encoder.runs.size();
    });
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(0);

    m_adder->AddDirectory(m_dir->path());
    const QStringList all{path("a.avi"), path("b.avi"), path("c.avi"), path("d.avi")};
    QCOMPARE(captions(), all);
    QVERIFY(m_adder->IsAdding());
    QVERIFY(finish(*m_adder));

    QCOMPARE(filledRows, all);
    // Two encoder runs at once, each probing a group of files, the first a
    // file alone so that its row fills soon, the next ones twice as many:
    // the later files were probed while the first ran.
    QCOMPARE(m_encoder.runs.size(), 3);
    QCOMPARE(m_encoder.runs[0].probedInputs, all.mid(0, 1));
    QCOMPARE(m_encoder.runs[1].probedInputs, all.mid(1, 2));
    QCOMPARE(m_encoder.runs[2].probedInputs, all.mid(3));
    QCOMPARE(startedWhenFirstFilled, 3);
    // The window's events went on meanwhile.
    QVERIFY(ticks > 0);
}

void TestTaskAdding::groupsGrowByTheirFactor_data()
{
    QTest::addColumn<int>("growth");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("unless set, twice as many each time") << 0 << QList<int>{1, 2, 4, 8, 16, 9};
    QTest::newRow("three times") << 3 << QList<int>{1, 3, 9, 16, 11};
    // korvel-batch: one file to start the first task, then the largest.
    QTest::newRow("ahead of the encodes") << 16 << QList<int>{1, 16, 16, 7};
}

void TestTaskAdding::groupsGrowByTheirFactor()
{
    QFETCH(int, growth);
    QFETCH(QList<int>, sizes);
    QStringList all;
    for (int n = 0; n < 40; ++n) {
        all << path(QStringLiteral("%1.avi").arg(n, 2, 10, QLatin1Char('0')));
        QVERIFY(TestFiles::Touch(all.last()));
    }
    if (growth > 0)
        m_adder->SetGroupGrowth(growth);
    m_adder->SetProbeJobs(1);
    m_adder->AddDirectory(m_dir->path());
    QVERIFY(finish(*m_adder));
    QList<int> probed;
    QStringList inOrder;
    for (const FakeEncoder::Run &run : std::as_const(m_encoder.runs)) {
        probed << int(run.probedInputs.size());
        inOrder << run.probedInputs;
    }
    QCOMPARE(probed, sizes);
    QCOMPARE(inOrder, all);
}

// An interrupted batch's rows come back as they were, no file probed: what
// it converted shows "Complete", the rest waits; a listed file keeps its row.
void TestTaskAdding::restoredRowsKeepTheirTexts()
{
    QVERIFY(TestFiles::Touch(path("listed.avi")));
    m_adder->AddTask(path("listed.avi"));
    QVERIFY(finish(*m_adder));
    const int probes = int(m_encoder.runs.size());
    const auto row = [](const QString &file, const QString &status) {
        return TaskRecord::RowTexts{file,         "00:00:10.0", " 320x240",   status,
                                    "renamed",    ".mkv",       "00:00:00.0", "00:00:10.0",
                                    "00:00:04.0", "00:00:03.0", "00:00:07.0"};
    };
    QSignalSpy attempted(m_adder.get(), &TaskAdding::attempted);
    QVERIFY(m_adder->Restore({row(path("listed.avi"), "Converting"), row("/v/done.avi", "Complete"),
                              row("/v/cut off.avi", "Converting")},
                             {{"/v/done.avi", "/out/done.mkv"}}));
    QCOMPARE(attempted.size(), 3);
    QCOMPARE(m_encoder.runs.size(), probes);
    QCOMPARE(captions(), QStringList({path("listed.avi"), "/v/done.avi", "/v/cut off.avi"}));
    QCOMPARE(m_list->Row(0)[TaskRecord::TextIndex(TaskRecord::SubItem::Status)],
             QStringLiteral("OK"));
    QCOMPARE(m_list->Row(1), row("/v/done.avi", "Complete"));
    QCOMPARE(m_list->Row(2), row("/v/cut off.avi", "OK"));
}

// korvel-batch without trimming: every row is filled before any probe has
// ended, so its task may start; the probe then writes the times alone, and
// a stop keeps the rows.
void TestTaskAdding::rowsFilledFirstThenProbed_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("probed") << false;
    QTest::newRow("stopped while probing") << true;
}

void TestTaskAdding::rowsFilledFirstThenProbed()
{
    QFETCH(bool, stopped);
    for (const char *name : {"a.avi", "b.avi"})
        QVERIFY(TestFiles::Touch(path(QLatin1String(name))));
    FakeEncoderScript probe;
    probe.chunks = {"", "", EightSeconds};
    probe.writeOutput = false;
    m_encoder.defaultScript = probe;
    m_adder->SetFillFirst(true);
    QStringList events;
    connect(m_adder.get(), &TaskAdding::taskFilled, this, [&](int row) {
        events << QStringLiteral("filled %1").arg(row);
        // The batch starts the task and shows it.
        ltvItemData converting;
        converting.Status = QStringLiteral("Converting");
        m_list->SetItemData(row, TaskRecord::SubItem::Status, converting);
    });
    connect(m_adder.get(), &TaskAdding::taskProbed, this,
            [&](int row) { events << QStringLiteral("probed %1").arg(row); });
    m_adder->AddDirectory(m_dir->path());
    QCOMPARE(events, QStringList({"filled 0", "filled 1"}));
    ltvItemData row;
    m_list->GetItemData(1, TaskRecord::WholeRow, row);
    QCOMPARE(row.NewName, QStringLiteral("b"));
    QCOMPARE(row.LengthSec, -1.0);
    if (stopped)
        m_adder->Stop();
    QVERIFY(finish(*m_adder));
    QCOMPARE(events, stopped ? QStringList({"filled 0", "filled 1"})
                             : QStringList({"filled 0", "filled 1", "probed 0", "probed 1"}));
    QCOMPARE(m_list->Count(), 2);
    m_list->GetItemData(1, TaskRecord::WholeRow, row);
    QCOMPARE(row.Status, QStringLiteral("Converting"));
    QCOMPARE(row.LengthSec, stopped ? -1.0 : 8.0);
}

void TestTaskAdding::droppedPaths_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("movie.txt") << QStringList{"movie.txt"} << QStringList{};
    QTest::newRow("supported, any case")
        << QStringList{"MOVIE.AVI", "movie.avi"} << QStringList{"MOVIE.AVI", "movie.avi"};
    QTest::newRow("names nothing") << QStringList{"gone.avi"} << QStringList{};
    QTest::newRow("folder, then a file")
        << QStringList{"folder", "movie.avi"}
        << QStringList{"folder/x.avi", "folder/y.wmv", "movie.avi"};
    QTest::newRow("no extension") << QStringList{"clip"} << QStringList{};
}

void TestTaskAdding::droppedPaths()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, rows);
    for (const char *name : {"movie.txt", "MOVIE.AVI", "movie.avi", "clip"})
        QVERIFY(TestFiles::Touch(path(QLatin1String(name))));
    for (const char *name : {"folder/y.wmv", "folder/x.avi", "folder/deeper/z.avi"})
        QVERIFY(TestFiles::Touch(path(QLatin1String(name))));

    QStringList paths;
    for (const QString &name : dropped)
        paths.append(path(name));
    m_adder->AddPaths(paths);
    QVERIFY(finish(*m_adder));
    QStringList expected;
    for (const QString &name : rows)
        expected.append(path(name));
    QCOMPARE(captions(), expected);
}

void TestTaskAdding::longDroppedPathTakenWhole()
{
    // A folder whose path is exactly 253 characters long holds two videos.
    // Dropping one of them adds that one: the whole path, not its first 253
    // characters, which would name the folder and add both.
    QString folder = m_dir->path();
    while (253 - folder.size() > 101)
        folder += u'/' + QString(50, u'd');
    folder += u'/' + QString(253 - folder.size() - 1, u'e');
    QCOMPARE(folder.size(), 253);
    const QString dropped = folder + QStringLiteral("/a.avi");
    QVERIFY(TestFiles::Touch(dropped));
    QVERIFY(TestFiles::Touch(folder + QStringLiteral("/b.avi")));

    m_adder->AddPaths({dropped});
    QVERIFY(finish(*m_adder));
    QCOMPARE(captions(), QStringList{dropped});
    ltvItemData data;
    m_list->GetItemData(0, TaskRecord::WholeRow, data);
    QCOMPARE(data.NewName, QStringLiteral("a"));
}

void TestTaskAdding::addActions_data()
{
    QTest::addColumn<QString>("action");
    // After this many probes an event asks the adding to stop (0: never).
    QTest::addColumn<int>("stopAfter");
    QTest::addColumn<bool>("quietly");
    QTest::addColumn<QStringList>("rows");
    // What the adding announced, in order.
    QTest::addColumn<QList<bool>>("announced");
    QTest::addColumn<int>("reports");

    const QStringList folder{"folder/a.avi", "folder/b.avi", "folder/c.avi"};
    const QList<bool> around{true, false};
    // Every action that probes lets the window handle its events meanwhile,
    // a single file too, so it keeps the window's other commands away.
    QTest::newRow("one file") << "task" << 0 << false << QStringList{"d.avi"} << around << 1;
    QTest::newRow("folder") << "folder" << 0 << false << folder << around << 1;
    QTest::newRow("chosen files") << "chosen" << 0 << false
                                  << QStringList{"folder/b.avi", "folder/c.avi", "folder/a.avi"}
                                  << around << 1;
    QTest::newRow("file and folder")
        << "paths" << 0 << false << (QStringList{"d.avi"} + folder) << around << 1;
    QTest::newRow("folder stopped")
        << "folder" << 1 << false << QStringList{"folder/a.avi"} << around << 1;
    QTest::newRow("folder stopped quietly")
        << "folder" << 1 << true << QStringList{"folder/a.avi"} << around << 0;
    // A stop inside a folder ends the whole action, not just the folder.
    // The files are probed in groups of 1, 2, 4, ... files: a stop lands
    // between two groups.
    QTest::newRow("paths stopped in a folder")
        << "paths" << 3 << false << QStringList{"d.avi", "folder/a.avi", "folder/b.avi"} << around
        << 1;
    QTest::newRow("chosen files stopped")
        << "chosen" << 1 << false << QStringList{"folder/b.avi"} << around << 1;
}

void TestTaskAdding::addActions()
{
    QFETCH(QString, action);
    QFETCH(int, stopAfter);
    QFETCH(bool, quietly);
    QFETCH(QStringList, rows);
    for (const char *name : {"folder/a.avi", "folder/b.avi", "folder/c.avi", "d.avi"})
        QVERIFY(TestFiles::Touch(path(QLatin1String(name))));
    // Every probe fails as it does when the encoder cannot run ffmpeg, and
    // one encoder run at a time, so a stop lands between two of them.
    m_encoder.defaultScript.chunks = {"wmaspi: ffmpeg not found\n"};
    m_encoder.defaultScript.exitStatus = {false, EncoderProcess::CannotRunFfmpegExit};
    std::unique_ptr<TaskAdding> adder = makeAdder();
    adder->SetProbeJobs(1);
    int probes = 0;
    connect(adder.get(), &TaskAdding::taskFilled, this, [&](int) {
        if (++probes == stopAfter) {
            QTimer::singleShot(0, this, [&] {
                if (quietly)
                    adder->StopQuietly();
                else
                    adder->Stop();
            });
        }
    });
    QList<bool> announced;
    QList<bool> addingWhenAnnounced;
    connect(adder.get(), &TaskAdding::addingChanged, this, [&](bool adding) {
        announced << adding;
        addingWhenAnnounced << adder->IsAdding();
    });
    QStringList reports;
    connect(adder.get(), &TaskAdding::reported, this, [&](const AddingReport &report) {
        reports << report.probeFailure;
        // The action is over when it reports.
        QVERIFY(!adder->IsAdding());
    });

    if (action == QLatin1String("task"))
        adder->AddTask(path(QStringLiteral("d.avi")));
    else if (action == QLatin1String("folder"))
        adder->AddDirectory(path(QStringLiteral("folder")));
    else if (action == QLatin1String("chosen"))
        adder->AddChosenFiles({path("folder/a.avi"), path("folder/b.avi"), path("folder/c.avi")});
    else
        adder->AddPaths({path(QStringLiteral("d.avi")), path(QStringLiteral("folder"))});
    QVERIFY(finish(*adder));

    QStringList expected;
    for (const QString &name : rows)
        expected << path(name);
    QCOMPARE(captions(), expected);
    QCOMPARE(probes, rows.size());
    QTEST(announced, "announced");
    // Announced as running, and over once it says so.
    QCOMPARE(addingWhenAnnounced, announced);
    QVERIFY(!adder->IsAdding());
    // One report for the action, with the first failure, however many
    // files failed.
    QTEST(int(reports.size()), "reports");
    if (!reports.isEmpty())
        QVERIFY2(reports.first().contains(QStringLiteral("ffmpeg not found")),
                 qPrintable(reports.first()));

    // Whatever ended the last action, the next one runs whole.
    m_list->Clear();
    adder->AddDirectory(path(QStringLiteral("folder")));
    QVERIFY(finish(*adder));
    QCOMPARE(m_list->Count(), 3);
}

void TestTaskAdding::addingAskedForInTheMiddleAddsNothing()
{
    for (const char *name : {"folder/a.avi", "folder/b.avi", "other.avi"})
        QVERIFY(TestFiles::Touch(path(QLatin1String(name))));
    bool askedOnce = false;
    TaskAdding *adder = m_adder.get();
    // While the folder's files are probed an event asks to add more, as a
    // drop or a click queued before the adding began would.
    connect(adder, &TaskAdding::taskFilled, this, [&] {
        if (std::exchange(askedOnce, true))
            return;
        QVERIFY(adder->IsAdding());
        adder->AddTask(path(QStringLiteral("other.avi")));
        adder->AddPaths({path(QStringLiteral("other.avi"))});
        adder->AddDirectory(m_dir->path());
    });
    adder->SetProbeJobs(1);

    adder->AddDirectory(path(QStringLiteral("folder")));
    QVERIFY(finish(*adder));

    QVERIFY(askedOnce);
    QCOMPARE(captions(), (QStringList{path("folder/a.avi"), path("folder/b.avi")}));
}

QTEST_GUILESS_MAIN(TestTaskAdding)
#include "test_task_adding.moc"
