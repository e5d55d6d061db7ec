#include "profiles/ValueListEditor.h"
#include "tasks/TaskRecord.h"
#include "ui/BalloonTip.h"
#include "ui/ProgramWindows.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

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
        path, ProbedMedia{length, QStringLiteral(" 320x240"), QStringLiteral("00:00:00.0"), length},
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

QStringList shown(const ValueListEditor *editor)
{
    return {editor->valueOf(NameKey), editor->valueOf(StartKey), editor->valueOf(EndKey)};
}

void clickRow(TaskListView *list, int index, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(list->topLevelItem(index)).center());
}

QRect cellRect(const ValueListEditor *editor, int row, int column)
{
    return editor->visualRect(editor->model()->index(row, column));
}

// The colour of a cell away from its text.
QColor cellColor(ValueListEditor *editor, int row, int column)
{
    const QRect cell = cellRect(editor, row, column);
    return editor->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.center().y());
}

// Collects what a widget repaints.
class PaintSpy : public QObject
{
public:
    explicit PaintSpy(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// Opens the in-place editor on the value of key with F2 and types text over
// what it shows; the value stays in the cell being edited.
void typeValue(ValueListEditor *editor, const QString &key, const QString &text)
{
    editor->setFocus();
    editor->setCurrentCell(editor->findRow(key), 1);
    QTest::keyClick(editor, Qt::Key_F2);
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY2(edit, "no in-place editor opened");
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The user moves on to another control of the window.
void leaveEditor(TMainForm &main)
{
    QTest::mouseClick(main.edtOutputdir, Qt::LeftButton);
    QVERIFY(!main.vleOutput->hasInputFocus());
}

} // namespace

// The per-task output options: what the editor shows for the current task,
// what leaving an edited value stores into it, the tip when no task is
// shown, and the current row's colours. Tasks go into the list directly.
class TestOutputEditor : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_programDir;
    bool showMain(TMainForm &main);

private Q_SLOTS:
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

bool TestOutputEditor::showMain(TMainForm &main)
{
    main.OutputExt = OutputExt;
    main.show();
    return QTest::qWaitForWindowActive(&main);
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

    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QVERIFY(showMain(main));
    TaskListView *list = main.ltvTask;
    addTask(list, QStringLiteral("/v/clip.avi"), QStringLiteral("00:01:40"), start, end);
    const QStringList before = rowTexts(list, 0);
    clickRow(list, 0);
    QCOMPARE(shown(main.vleOutput), (QStringList{"clip.wmv", start, end}));

    if (!typedStart.isEmpty())
        typeValue(main.vleOutput, StartKey, typedStart);
    if (!typedEnd.isEmpty())
        typeValue(main.vleOutput, EndKey, typedEnd);
    leaveEditor(main);
    if (QTest::currentTestFailed())
        return;

    const ltvItemData task = taskAt(list, 0);
    QCOMPARE((QStringList{task.StartTime, task.EndTime, task.ClipLength}), stored);
    // Caption, length, size, status and the source's times are not written.
    QCOMPARE(rowTexts(list, 0).mid(0, 4), before.mid(0, 4));
    QCOMPARE(rowTexts(list, 0).mid(6, 2), before.mid(6, 2));
    // A rejected value stays on view until the task is loaded again.
    const QString shownStart = typedStart.isEmpty() ? start : typedStart;
    const QString shownEnd = typedEnd.isEmpty() ? end : typedEnd;
    QCOMPARE(shown(main.vleOutput), (QStringList{"clip.wmv", shownStart, shownEnd}));
    clickRow(list, 0);
    QCOMPARE(shown(main.vleOutput), (QStringList{"clip.wmv", stored[0], stored[1]}));
}

void TestOutputEditor::rejectedStartStaysOnView()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QVERIFY(showMain(main));
    TaskListView *list = main.ltvTask;
    addTask(list, QStringLiteral("/v/clip.avi"), QStringLiteral("00:01:40"),
            QStringLiteral("00:00:00"), QStringLiteral("00:00:20"));
    clickRow(list, 0);

    typeValue(main.vleOutput, StartKey, QStringLiteral("00:00:30"));
    leaveEditor(main);
    QCOMPARE(taskAt(list, 0).StartTime, QStringLiteral("00:00:00"));
    QCOMPARE(taskAt(list, 0).EndTime, QStringLiteral("00:00:20"));
    QCOMPARE(main.vleOutput->valueOf(StartKey), QStringLiteral("00:00:30"));

    // The next validation reads the start on view again.
    typeValue(main.vleOutput, EndKey, QStringLiteral("00:00:50"));
    leaveEditor(main);
    const ltvItemData task = taskAt(list, 0);
    QCOMPARE((QStringList{task.StartTime, task.EndTime, task.ClipLength}),
             (QStringList{"00:00:30", "00:00:50", "00:00:20"}));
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

    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QVERIFY(showMain(main));
    TaskListView *list = main.ltvTask;
    addTask(list, QStringLiteral("/v/clip.avi"), length);
    clickRow(list, 0);

    typeValue(main.vleOutput, StartKey, typedStart);
    leaveEditor(main);
    QCOMPARE(taskAt(list, 0).StartTime, QStringLiteral("00:00:00"));
    // Its end can still move, while the start on view is still refused.
    typeValue(main.vleOutput, EndKey, QStringLiteral("00:00:50"));
    leaveEditor(main);
    const ltvItemData task = taskAt(list, 0);
    QCOMPARE((QStringList{task.StartTime, task.EndTime, task.ClipLength}),
             (QStringList{"00:00:00", "00:00:50", "00:00:50"}));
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
    QTest::newRow("dotted name") << "holiday.2024.mp4"
                                 << "holiday.2024"
                                 << ".mp4";
}

void TestOutputEditor::newFilename()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, ext);

    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QVERIFY(showMain(main));
    TaskListView *list = main.ltvTask;
    addTask(list, QStringLiteral("/v/clip.avi"), QStringLiteral("00:01:40"));
    addTask(list, QStringLiteral("/v/other.avi"), QStringLiteral("00:01:40"));
    clickRow(list, 0);

    typeValue(main.vleOutput, NameKey, typed);
    leaveEditor(main);
    QCOMPARE(taskAt(list, 0).NewName, name);
    QCOMPARE(taskAt(list, 0).NewExt, ext);
    QCOMPARE(taskAt(list, 0).StartTime, QStringLiteral("00:00:00"));
    QCOMPARE(main.vleOutput->valueOf(NameKey), typed);

    // Loaded again, the name shows with the profile's extension.
    clickRow(list, 1);
    clickRow(list, 0);
    QCOMPARE(main.vleOutput->valueOf(NameKey), name + OutputExt);
}

void TestOutputEditor::onlyFirstSelectedRowChanges()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QVERIFY(showMain(main));
    TaskListView *list = main.ltvTask;
    for (const char *path : {"/v/a.avi", "/v/b.avi", "/v/c.avi", "/v/d.avi"})
        addTask(list, QLatin1String(path), QStringLiteral("00:01:40"));
    QList<QStringList> before;
    for (int row = 0; row < list->RowCount(); ++row)
        before.append(rowTexts(list, row));

    clickRow(list, 3);
    clickRow(list, 1, Qt::ControlModifier);
    clickRow(list, 2, Qt::ControlModifier);
    QCOMPARE(list->CurrentRow(), 1);
    QCOMPARE(main.vleOutput->valueOf(NameKey), QStringLiteral("b.wmv"));

    typeValue(main.vleOutput, NameKey, QStringLiteral("beach.mkv"));
    typeValue(main.vleOutput, StartKey, QStringLiteral("00:00:30"));
    leaveEditor(main);
    QCOMPARE(taskAt(list, 1).NewName, QStringLiteral("beach"));
    QCOMPARE(taskAt(list, 1).StartTime, QStringLiteral("00:00:30"));
    for (int row : {0, 2, 3})
        QCOMPARE(rowTexts(list, row), before[row]);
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

    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QVERIFY(showMain(main));
    TaskListView *list = main.ltvTask;
    addTask(list, QStringLiteral("/v/a.avi"), QStringLiteral("00:01:40"));
    addTask(list, QStringLiteral("/v/b.avi"), QStringLiteral("00:00:50"));
    const QStringList secondBefore = rowTexts(list, 1);
    clickRow(list, 0);

    typeValue(main.vleOutput, StartKey, QStringLiteral("00:00:30"));
    if (enter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The click on another task leaves the editor.
    clickRow(list, 1);

    QCOMPARE(taskAt(list, 0).StartTime, QStringLiteral("00:00:30"));
    QCOMPARE(taskAt(list, 0).ClipLength, QStringLiteral("00:01:10"));
    QCOMPARE(rowTexts(list, 1), secondBefore);
    QCOMPARE(shown(main.vleOutput), (QStringList{"b.wmv", "00:00:00.0", "00:00:50"}));
}

void TestOutputEditor::tipAndNoEditingWithoutTask()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QVERIFY(showMain(main));
    TaskListView *list = main.ltvTask;
    addTask(list, QStringLiteral("/v/a.avi"), QStringLiteral("00:01:40"));
    ValueListEditor *editor = main.vleOutput;
    QWidget *cells = editor->viewport();
    const QPoint at = cellRect(editor, 1, 1).center();
    const QStringList empty = {QString(), QString(), QString()};

    QTest::mousePress(cells, Qt::LeftButton, {}, at);
    const BalloonTip *tip = BalloonTip::Current();
    QVERIFY(tip);
    QCOMPARE(tip->Title(), QStringLiteral("Tip:"));
    QCOMPARE(tip->Text(), QStringLiteral("Please select a file in Task List."));
    QCOMPARE(tip->Anchor(), cells->mapToGlobal(at));
    QTest::mouseRelease(cells, Qt::LeftButton, {}, at);

    // No way into the values: keys, a double click, typing.
    QTest::keyClick(editor, Qt::Key_F2);
    QTest::mouseDClick(cells, Qt::LeftButton, {}, at);
    QTest::keyClicks(editor, QStringLiteral("12"));
    QVERIFY(!editor->findChild<QLineEdit *>());
    QCOMPARE(shown(editor), empty);

    // The next click anywhere takes the tip away; with a task on view the
    // editor takes typing again and shows no tip.
    clickRow(list, 0);
    QTRY_VERIFY(!BalloonTip::Current());
    QTest::mouseClick(cells, Qt::LeftButton, {}, cellRect(editor, 0, 1).center());
    QVERIFY(!BalloonTip::Current());
    typeValue(editor, StartKey, QStringLiteral("00:00:30"));
    leaveEditor(main);
    QCOMPARE(taskAt(list, 0).StartTime, QStringLiteral("00:00:30"));

    // Emptied by Remove, it shows no task again.
    clickRow(list, 0);
    main.sbtnDelete->click();
    QCOMPARE(shown(editor), empty);
    QTest::mouseClick(cells, Qt::LeftButton, {}, at);
    QVERIFY(BalloonTip::Current());
}

void TestOutputEditor::currentKeyColours()
{
    ProgramWindows windows({}, m_programDir.path());
    TMainForm &main = windows.MainForm;
    QVERIFY(showMain(main));
    TaskListView *list = main.ltvTask;
    addTask(list, QStringLiteral("/v/a.avi"), QStringLiteral("00:01:40"));
    clickRow(list, 0);
    ValueListEditor *editor = main.vleOutput;
    const QPalette &colors = editor->palette();
    const QColor window = colors.color(QPalette::Active, QPalette::Base);
    QVERIFY(colors.color(QPalette::Active, QPalette::Highlight) != window);

    editor->setFocus();
    editor->setCurrentCell(1, 1);
    QCOMPARE(cellColor(editor, 1, 0), CurrentKeyColor);
    QVERIFY(cellColor(editor, 0, 0) != CurrentKeyColor);
    QCOMPARE(cellColor(editor, 1, 1), window);

    // Typing in the cell keeps the key marked.
    QTest::keyClick(editor, Qt::Key_F2);
    QVERIFY(editor->findChild<QLineEdit *>());
    QCOMPARE(cellColor(editor, 1, 0), CurrentKeyColor);

    // Without the focus the current key is plain, also on the screen when
    // the focus leaves from the in-place editor.
    QCoreApplication::processEvents();
    PaintSpy spy(editor->viewport());
    clickRow(list, 0);
    QVERIFY(!editor->hasInputFocus());
    QTRY_VERIFY(spy.painted.contains(cellRect(editor, 1, 0).center()));
    QCOMPARE(cellColor(editor, 1, 0), window);
    QVERIFY(cellColor(editor, 0, 0) != window);
}

QTEST_MAIN(TestOutputEditor)
#include "test_output_editor.moc"
