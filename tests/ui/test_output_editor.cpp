#include "profiles/EditorDriver.h"
#include "profiles/PaintSpy.h"
#include "profiles/widgets/ValueListEditor.h"
#include "tasks/TaskRecord.h"
#include "ui/BalloonTip.h"
#include "ui/ProgramWindows.h"

#include <QLineEdit>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString NameKey = QStringLiteral("New Filename");
const QString StartKey = QStringLiteral("Start Time");
const QString EndKey = QStringLiteral("End Time");
const QString OutputExt = QStringLiteral(".wmv");
const QColor CurrentKeyColor(49, 106, 197);

// A task as adding a file of the given length leaves it, with its start and
// end then set to start and end; the probe is not the point here.
int addTask(TaskListView *list, const QString &path, const QString &length,
            const QString &start = QStringLiteral("00:00:00.0"), const QString &end = QString())
{
    const int row = list->AppendRow(path);
    ltvItemData task = TaskRecord::ForNewTask(
        path, ProbeResult{length, QStringLiteral(" 320x240"), QStringLiteral("00:00:00.0"), length},
        OutputExt);
    task.StartTime = start;
    task.EndTime = end.isEmpty() ? length : end;
    list->SetItemData(row, TaskRecord::WholeRow, task);
    return row;
}

ltvItemData taskAt(const TaskListView *list, int row)
{
    ltvItemData task;
    list->GetItemData(row, TaskRecord::WholeRow, task);
    return task;
}

// The eleven texts of a row.
QStringList rowTexts(const TaskListView *list, int row)
{
    const ltvItemData t = taskAt(list, row);
    return {t.InputFile,   t.Length,    t.Size,       t.Status,    t.NewName, t.NewExt,
            t.SourceStart, t.SourceEnd, t.ClipLength, t.StartTime, t.EndTime};
}

// Start, end and clip length as the row keeps them.
QStringList storedTimes(const TaskListView *list, int row)
{
    const ltvItemData task = taskAt(list, row);
    return {task.StartTime, task.EndTime, task.ClipLength};
}

QStringList shown(const ValueListEditor *editor)
{
    return {editor->valueOf(NameKey), editor->valueOf(StartKey), editor->valueOf(EndKey)};
}

void clickRow(TaskListView *list, int index, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(list->topLevelItem(index)).center());
}

} // namespace

// The per-task output options: what the editor shows for the current task,
// what leaving an edited value stores into it, the tip when no task is
// shown, and the current row's colours. Tasks go into the list directly.
class TestOutputEditor : public QObject
{
    Q_OBJECT

private:
    // Each case starts on a main window of its own, shown and active.
    QTemporaryDir m_programDir;
    std::unique_ptr<ProgramWindows> m_windows;
    TMainForm *m_main = nullptr;
    TaskListView *m_list = nullptr;
    ValueListEditor *m_editor = nullptr;

    // The user moves on to another control of the window.
    void leaveEditor();

private Q_SLOTS:
    void init();
    void cleanup() { m_windows.reset(); }

    void trimTimes_data();
    void trimTimes();
    void rejectedStartStaysOnView();
    void unknownLengthRejectsEveryStart_data();
    void unknownLengthRejectsEveryStart();
    void newFilename_data();
    void newFilename();
    void onlyFirstSelectedRowChanges();
    void editGoesToTheTaskItWasMadeFor_data();
    void editGoesToTheTaskItWasMadeFor();
    void tipAndNoEditingWithoutTask();
    void currentKeyColours();
};

void TestOutputEditor::init()
{
    m_windows = std::make_unique<ProgramWindows>(QStringList(), m_programDir.path());
    m_main = &m_windows->MainForm;
    m_list = m_main->ltvTask;
    m_editor = m_main->vleOutput;
    m_main->OutputExt = OutputExt;
    // Tasks go in directly, not through the adding that uncovers the list:
    // the welcome panel goes as at the first file, so the list takes clicks
    // and the focus.
    m_main->panbg->hide();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
}

void TestOutputEditor::leaveEditor()
{
    QTest::mouseClick(m_main->edtOutputdir, Qt::LeftButton);
    QVERIFY(!m_editor->hasInputFocus());
}

void TestOutputEditor::trimTimes_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("typedStart");
    QTest::addColumn<QString>("typedEnd");
    QTest::addColumn<QStringList>("stored"); // start, end, clip length

    // Every task is 100 seconds long.
    const QString zero = QStringLiteral("00:00:00.0");
    QTest::newRow("start within") << zero << "00:01:40"
                                  << "00:00:30" << QString()
                                  << QStringList{"00:00:30", "00:01:40", "00:01:10"};
    QTest::newRow("start at the end")
        << zero << "00:01:00"
        << "00:01:00" << QString() << QStringList{"00:00:00", "00:01:00", "00:01:00"};
    QTest::newRow("start after the end")
        << zero << "00:01:00"
        << "00:01:10" << QString() << QStringList{"00:00:00", "00:01:00", "00:01:00"};
    QTest::newRow("end at the start")
        << "00:00:30"
        << "00:01:40" << QString() << "00:00:30" << QStringList{"00:00:30", "00:01:40", "00:01:10"};
    QTest::newRow("end before the start")
        << "00:00:30"
        << "00:01:40" << QString() << "00:00:10" << QStringList{"00:00:30", "00:01:40", "00:01:10"};
    // An end stored past the source lets only the source's length stop a start.
    QTest::newRow("start at the source's length")
        << zero << "00:02:00"
        << "00:01:40" << QString() << QStringList{"00:00:00", "00:02:00", "00:02:00"};
    QTest::newRow("start after the source's length")
        << zero << "00:02:00"
        << "00:01:50" << QString() << QStringList{"00:00:00", "00:02:00", "00:02:00"};
    QTest::newRow("end after the source's length")
        << zero << "00:01:40" << QString() << "00:02:30"
        << QStringList{"00:00:00", "00:02:30", "00:02:30"};
    QTest::newRow("start that is no time")
        << zero << "00:01:40"
        << "abc" << QString() << QStringList{"00:00:00", "00:01:40", "00:01:40"};
    QTest::newRow("end that is no time")
        << "00:00:30"
        << "00:01:40" << QString() << "1:2" << QStringList{"00:00:30", "00:01:40", "00:01:10"};
    QTest::newRow("start and end") << zero << "00:01:40"
                                   << "00:00:10"
                                   << "00:00:40" << QStringList{"00:00:10", "00:00:40", "00:00:30"};
}

void TestOutputEditor::trimTimes()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, typedStart);
    QFETCH(QString, typedEnd);
    QFETCH(QStringList, stored);

    addTask(m_list, QStringLiteral("/v/clip.avi"), QStringLiteral("00:01:40"), start, end);
    const QStringList before = rowTexts(m_list, 0);
    clickRow(m_list, 0);
    QCOMPARE(shown(m_editor), (QStringList{"clip.wmv", start, end}));

    if (!typedStart.isEmpty())
        EditorDriver::TypeValue(m_editor, StartKey, typedStart);
    if (!typedEnd.isEmpty())
        EditorDriver::TypeValue(m_editor, EndKey, typedEnd);
    leaveEditor();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(storedTimes(m_list, 0), stored);
    // Caption, length, size, status and the source's times are not written.
    QCOMPARE(rowTexts(m_list, 0).mid(0, 4), before.mid(0, 4));
    QCOMPARE(rowTexts(m_list, 0).mid(6, 2), before.mid(6, 2));
    // A rejected value stays on view until the task is loaded again.
    const QString shownStart = typedStart.isEmpty() ? start : typedStart;
    const QString shownEnd = typedEnd.isEmpty() ? end : typedEnd;
    QCOMPARE(shown(m_editor), (QStringList{"clip.wmv", shownStart, shownEnd}));
    clickRow(m_list, 0);
    QCOMPARE(shown(m_editor), (QStringList{"clip.wmv", stored[0], stored[1]}));
}

void TestOutputEditor::rejectedStartStaysOnView()
{
    addTask(m_list, QStringLiteral("/v/clip.avi"), QStringLiteral("00:01:40"),
            QStringLiteral("00:00:00"), QStringLiteral("00:00:20"));
    clickRow(m_list, 0);

    EditorDriver::TypeValue(m_editor, StartKey, QStringLiteral("00:00:30"));
    leaveEditor();
    QCOMPARE(taskAt(m_list, 0).StartTime, QStringLiteral("00:00:00"));
    QCOMPARE(taskAt(m_list, 0).EndTime, QStringLiteral("00:00:20"));
    QCOMPARE(m_editor->valueOf(StartKey), QStringLiteral("00:00:30"));

    // The next validation reads the start on view again.
    EditorDriver::TypeValue(m_editor, EndKey, QStringLiteral("00:00:50"));
    leaveEditor();
    QCOMPARE(storedTimes(m_list, 0), (QStringList{"00:00:30", "00:00:50", "00:00:20"}));
}

void TestOutputEditor::unknownLengthRejectsEveryStart_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("typedStart");

    QTest::newRow("no length, one second") << QString() << "00:00:01";
    QTest::newRow("no length, an hour") << QString() << "01:00:00";
    QTest::newRow("N/A, ten seconds") << "N/A"
                                      << "00:00:10";
}

void TestOutputEditor::unknownLengthRejectsEveryStart()
{
    QFETCH(QString, length);
    QFETCH(QString, typedStart);

    addTask(m_list, QStringLiteral("/v/clip.avi"), length);
    clickRow(m_list, 0);

    EditorDriver::TypeValue(m_editor, StartKey, typedStart);
    leaveEditor();
    QCOMPARE(taskAt(m_list, 0).StartTime, QStringLiteral("00:00:00"));
    // Its end can still move, while the start on view is still refused.
    EditorDriver::TypeValue(m_editor, EndKey, QStringLiteral("00:00:50"));
    leaveEditor();
    QCOMPARE(storedTimes(m_list, 0), (QStringList{"00:00:00", "00:00:50", "00:00:50"}));
}

void TestOutputEditor::newFilename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");

    QTest::newRow("with extension") << "holiday.avi"
                                    << "holiday"
                                    << ".avi";
    QTest::newRow("without extension") << "holiday"
                                       << "holiday"
                                       << "";
}

void TestOutputEditor::newFilename()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, ext);

    addTask(m_list, QStringLiteral("/v/clip.avi"), QStringLiteral("00:01:40"));
    addTask(m_list, QStringLiteral("/v/other.avi"), QStringLiteral("00:01:40"));
    clickRow(m_list, 0);

    EditorDriver::TypeValue(m_editor, NameKey, typed);
    leaveEditor();
    QCOMPARE(taskAt(m_list, 0).NewName, name);
    QCOMPARE(taskAt(m_list, 0).NewExt, ext);
    QCOMPARE(taskAt(m_list, 0).StartTime, QStringLiteral("00:00:00"));
    QCOMPARE(m_editor->valueOf(NameKey), typed);

    // Loaded again, the name shows with the profile's extension.
    clickRow(m_list, 1);
    clickRow(m_list, 0);
    QCOMPARE(m_editor->valueOf(NameKey), name + OutputExt);
}

void TestOutputEditor::onlyFirstSelectedRowChanges()
{
    for (const char *path : {"/v/a.avi", "/v/b.avi", "/v/c.avi", "/v/d.avi"})
        addTask(m_list, QLatin1String(path), QStringLiteral("00:01:40"));
    QList<QStringList> before;
    for (int row = 0; row < m_list->RowCount(); ++row)
        before.append(rowTexts(m_list, row));

    clickRow(m_list, 3);
    clickRow(m_list, 1, Qt::ControlModifier);
    clickRow(m_list, 2, Qt::ControlModifier);
    QCOMPARE(m_list->CurrentRow(), 1);
    QCOMPARE(m_editor->valueOf(NameKey), QStringLiteral("b.wmv"));

    EditorDriver::TypeValue(m_editor, NameKey, QStringLiteral("beach.mkv"));
    EditorDriver::TypeValue(m_editor, StartKey, QStringLiteral("00:00:30"));
    leaveEditor();
    QCOMPARE(taskAt(m_list, 1).NewName, QStringLiteral("beach"));
    QCOMPARE(taskAt(m_list, 1).StartTime, QStringLiteral("00:00:30"));
    for (int row : {0, 2, 3})
        QCOMPARE(rowTexts(m_list, row), before[row]);
}

void TestOutputEditor::editGoesToTheTaskItWasMadeFor_data()
{
    QTest::addColumn<bool>("enter");

    QTest::newRow("still typing") << false;
    QTest::newRow("after Enter") << true;
}

void TestOutputEditor::editGoesToTheTaskItWasMadeFor()
{
    QFETCH(bool, enter);

    addTask(m_list, QStringLiteral("/v/a.avi"), QStringLiteral("00:01:40"));
    addTask(m_list, QStringLiteral("/v/b.avi"), QStringLiteral("00:00:50"));
    const QStringList secondBefore = rowTexts(m_list, 1);
    clickRow(m_list, 0);

    EditorDriver::TypeValue(m_editor, StartKey, QStringLiteral("00:00:30"));
    if (enter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The click on another task leaves the editor.
    clickRow(m_list, 1);

    QCOMPARE(taskAt(m_list, 0).StartTime, QStringLiteral("00:00:30"));
    QCOMPARE(taskAt(m_list, 0).ClipLength, QStringLiteral("00:01:10"));
    QCOMPARE(rowTexts(m_list, 1), secondBefore);
    QCOMPARE(shown(m_editor), (QStringList{"b.wmv", "00:00:00.0", "00:00:50"}));
}

void TestOutputEditor::tipAndNoEditingWithoutTask()
{
    addTask(m_list, QStringLiteral("/v/a.avi"), QStringLiteral("00:01:40"));
    QWidget *cells = m_editor->viewport();
    const QPoint at = EditorDriver::CellRect(m_editor, 1, 1).center();
    const QStringList empty = {QString(), QString(), QString()};

    QTest::mousePress(cells, Qt::LeftButton, {}, at);
    const BalloonTip *tip = BalloonTip::Current();
    QVERIFY(tip);
    QCOMPARE(tip->Title(), QStringLiteral("Tip:"));
    QCOMPARE(tip->Text(), QStringLiteral("Please select a file in Task List."));
    QCOMPARE(tip->Anchor(), cells->mapToGlobal(at));
    QTest::mouseRelease(cells, Qt::LeftButton, {}, at);

    // No way into the values: keys, a double click, typing.
    QTest::keyClick(m_editor, Qt::Key_F2);
    QTest::mouseDClick(cells, Qt::LeftButton, {}, at);
    QTest::keyClicks(m_editor, QStringLiteral("12"));
    QVERIFY(!m_editor->findChild<QLineEdit *>());
    QCOMPARE(shown(m_editor), empty);

    // The next click anywhere takes the tip away; with a task on view the
    // editor takes typing again and shows no tip.
    clickRow(m_list, 0);
    QTRY_VERIFY(!BalloonTip::Current());
    QTest::mouseClick(cells, Qt::LeftButton, {}, EditorDriver::CellRect(m_editor, 0, 1).center());
    QVERIFY(!BalloonTip::Current());
    EditorDriver::TypeValue(m_editor, StartKey, QStringLiteral("00:00:30"));
    leaveEditor();
    QCOMPARE(taskAt(m_list, 0).StartTime, QStringLiteral("00:00:30"));

    // Emptied by Remove, it shows no task again.
    clickRow(m_list, 0);
    m_main->sbtnDelete->click();
    QCOMPARE(shown(m_editor), empty);
    QTest::mouseClick(cells, Qt::LeftButton, {}, at);
    QVERIFY(BalloonTip::Current());
}

void TestOutputEditor::currentKeyColours()
{
    addTask(m_list, QStringLiteral("/v/a.avi"), QStringLiteral("00:01:40"));
    clickRow(m_list, 0);
    const QPalette &colors = m_editor->palette();
    const QColor window = colors.color(QPalette::Active, QPalette::Base);
    QVERIFY(colors.color(QPalette::Active, QPalette::Highlight) != window);

    m_editor->setFocus();
    m_editor->setCurrentCell(1, 1);
    QCOMPARE(EditorDriver::CellColor(m_editor, 1, 0), CurrentKeyColor);
    QVERIFY(EditorDriver::CellColor(m_editor, 0, 0) != CurrentKeyColor);
    QCOMPARE(EditorDriver::CellColor(m_editor, 1, 1), window);

    // Typing in the cell keeps the key marked.
    QTest::keyClick(m_editor, Qt::Key_F2);
    QVERIFY(m_editor->findChild<QLineEdit *>());
    QCOMPARE(EditorDriver::CellColor(m_editor, 1, 0), CurrentKeyColor);

    // Without the focus the current key is plain, also on the screen when
    // the focus leaves from the in-place editor.
    QCoreApplication::processEvents();
    PaintSpy spy(m_editor->viewport());
    clickRow(m_list, 0);
    QVERIFY(!m_editor->hasInputFocus());
    QTRY_VERIFY(spy.painted.contains(EditorDriver::CellRect(m_editor, 1, 0).center()));
    QCOMPARE(EditorDriver::CellColor(m_editor, 1, 0), window);
    QVERIFY(EditorDriver::CellColor(m_editor, 0, 0) != window);
}

QTEST_MAIN(TestOutputEditor)
#include "test_output_editor.moc"
