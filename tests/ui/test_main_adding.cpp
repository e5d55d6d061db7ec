#include "EncoderScripts.h"
#include "TestClips.h"
#include "TestFiles.h"
#include "tasks/TaskListView.h"
#include "tasks/TimeText.h"
#include "ui/Desktop.h"
#include "ui/ProgramWindows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The texts a row shows: caption, "Length", "Size", "Status".
QStringList shownTexts(const TaskListView *list, int row)
{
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
    QTemporaryDir m_dir;
    QString m_programDir; // holds the real encoder
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // ffprobe's length of the file, to hold the shown length against.
    static void compareLength(const QString &shown, const QString &file);

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { Desktop::ResetHandlers(); }

    void addedFilesShowLengthAndSize_data();
    void addedFilesShowLengthAndSize();
    void folderInNameOrderWithLengths();
    void probeAsTheEncoderReports_data();
    void probeAsTheEncoderReports();
};

void TestMainAdding::compareLength(const QString &shown, const QString &file)
{
    const double expected = TestClips::Duration(TestClips::Probe(file));
    QVERIFY2(expected > 0 && qAbs(TimeTextToSeconds(shown) - expected) < 0.011,
             qPrintable(QStringLiteral("%1 shows %2, ffprobe %3").arg(file, shown).arg(expected)));
}

void TestMainAdding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programDir = path(QStringLiteral("program"));
    QVERIFY(TestFiles::CopyProgramFolder(QStringLiteral(KORVEL_PROGRAM_DIR), m_programDir));
}

void TestMainAdding::init()
{
    Desktop::SetMessageHandler([](QWidget *, const QString &, const QString &text) {
        QFAIL(qPrintable(QStringLiteral("unexpected message: ") + text));
    });
}

void TestMainAdding::addedFilesShowLengthAndSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("frameSize");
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
    QVERIFY(QDir().mkpath(path(QStringLiteral("single"))));
    QString log;
    QVERIFY2(TestClips::Make(file, seconds, frameSize, {}, &log), qPrintable(log));
    ProgramWindows windows({}, m_programDir);
    TaskListView *list = windows.MainForm.ltvTask;

    windows.MainForm.AddTask(file);

    QCOMPARE(list->RowCount(), 1);
    const QStringList shown = shownTexts(list, 0);
    QCOMPARE(shown[0], file);
    compareLength(shown[1], file);
    QCOMPARE(shown[2], u' ' + frameSize);
    QCOMPARE(shown[3], QStringLiteral("OK"));
    // The whole source is the task until the user trims it.
    ltvItemData task;
    list->GetItemData(0, TaskRecord::WholeRow, task);
    QCOMPARE(task.ClipLength, shown[1]);
    QCOMPARE(task.StartTime, QStringLiteral("00:00:00.0"));
    QCOMPARE(task.EndTime, shown[1]);
}

void TestMainAdding::folderInNameOrderWithLengths()
{
    const QDir folder(path(QStringLiteral("folder")));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("sub"))));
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
    QVERIFY(TestFiles::Touch(folder.filePath(QStringLiteral("notes.txt"))));
    ProgramWindows windows({}, m_programDir);
    TaskListView *list = windows.MainForm.ltvTask;

    windows.MainForm.AddDirectory(folder.path());

    const QStringList expected{folder.filePath(QStringLiteral("A.avi")),
                               folder.filePath(QStringLiteral("b.mp4")),
                               folder.filePath(QStringLiteral("c.MOV"))};
    QCOMPARE(list->RowCount(), expected.size());
    for (int row = 0; row < list->RowCount(); ++row) {
        const QStringList shown = shownTexts(list, row);
        QCOMPARE(shown[0], expected[row]);
        compareLength(shown[1], expected[row]);
        QCOMPARE(shown[2], QStringLiteral(" 320x240"));
    }
}

void TestMainAdding::probeAsTheEncoderReports_data()
{
    QTest::addColumn<QByteArray>("encoder"); // the script's body; empty: no encoder
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("size");
    // The script echoes the file name as ffmpeg does, then its description.
    QTest::newRow("hours, large frame")
        << QByteArray("printf \"Input #0, avi, from '%s':\\n  Duration: 01:02:03.45, start: "
                      "0.000000\\n  Stream #0:0: Video: mpeg4, yuv420p, 1920x1080, 25 fps\\n\" "
                      "\"$2\"")
        << "01:02:03.45"
        << " 1920x1080";
    QTest::newRow("sound only")
        << QByteArray("printf \"Input #0, mp3, from '%s':\\n  Duration: 00:00:42.00, start: "
                      "0.000000\\n  Stream #0:0: Audio: mp3, 44100 Hz\\n\" \"$2\"")
        << "00:00:42.00"
        << "";
    QTest::newRow("unreadable file")
        << QByteArray("printf '%s: Invalid data found when processing input\\n' \"$2\"; exit 1")
        << ""
        << "";
    QTest::newRow("no encoder") << QByteArray() << ""
                                << "";
}

void TestMainAdding::probeAsTheEncoderReports()
{
    QFETCH(QByteArray, encoder);
    QFETCH(QString, length);
    QFETCH(QString, size);
    QTemporaryDir programDir;
    const QString arguments = programDir.filePath(QStringLiteral("arguments"));
    if (!encoder.isEmpty()) {
        const QByteArray record = "printf '%s\\n' \"$@\" > '" + arguments.toUtf8() + "'\n";
        QVERIFY(!EncoderScripts::Write(programDir.path(), QStringLiteral("wmaspi.dll"),
                                       record + encoder)
                     .isEmpty());
    }
    // The script never reads the file: any name will do, blanks and quotes
    // included.
    const QString file = path(QStringLiteral("fake/a \"b\" c.avi"));
    ProgramWindows windows({}, programDir.path());
    TaskListView *list = windows.MainForm.ltvTask;

    windows.MainForm.AddTask(file);

    // A file the probe cannot describe is added all the same.
    QCOMPARE(shownTexts(list, 0), (QStringList{file, length, size, QStringLiteral("OK")}));
    ltvItemData task;
    list->GetItemData(0, TaskRecord::WholeRow, task);
    QCOMPARE(task.ClipLength, length);
    QCOMPARE(task.EndTime, length);
    if (!encoder.isEmpty()) {
        QFile called(arguments);
        QVERIFY(called.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(called.readAll()), QStringLiteral("-i\n") + file + u'\n');
    }
}

QTEST_MAIN(TestMainAdding)
#include "test_main_adding.moc"
