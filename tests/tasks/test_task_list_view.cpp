/*
 * Exercises TaskListView, a four-column tree widget that shows a task table, through Qt Test. It
 * covers the widget's look and start widths, how selected rows move, get removed or get cleared,
 * and the keys and context menu that emit request signals. It also covers mouse clicks, column
 * widths that follow a resize, and the window's adder that turns dropped paths into rows. Rows
 * come from TaskRows fixtures, so checks find where each fixture record ended up by matching whole
 * records. Each slot ending in _data supplies the rows for the slot of the same name, which Qt
 * Test runs once per row.
 */
#include "FakeEncoderProcess.h"
#include "TaskRows.h"
#include "TestFiles.h"
#include "tasks/widgets/TaskListAdding.h"
#include "tasks/widgets/TaskListView.h"

#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Rows go into the list's task table, not into the widget directly; later checks confirm that the
// tree items mirror that table.
void fill(TaskListView &list, int rows)
{
    TaskRows::Fill(list.Table(), rows);
}

// Asks each row in turn, so the indexes come out in ascending order and compare directly with
// expected lists such as {1, 2}.
QList<int> selectedRows(const TaskListView &list)
{
    QList<int> rows;
    for (int index = 0; index < list.RowCount(); ++index) {
        if (list.IsRowSelected(index))
            rows.append(index);
    }
    return rows;
}

// Which original row each row now holds, by its whole record.
QList<int> order(const TaskListView &list)
{
    return TaskRows::Order(list.Table());
}

} // namespace

class TestTaskListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void rowsShowThreeSubItems();
    void moves_data();
    void moves();
    void removeAndClear();
    void keys_data();
    void keys();
    void menuEnabling_data();
    void menuEnabling();
    void menuItems();
    void doubleClickOpens();
    void clickAnywhere();
    void columnResizing_data();
    void columnResizing();
    void pendingResizeAtStartKeepsTheWidths();
    void windowAdding();
};

void TestTaskListView::layout()
{
    // A style sheet that paints every header grey, as the program's skin
    // does for the headers of other lists.
    qApp->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background-color: #efefef; border: 1px solid #808080; }"));
    // Restores the empty application style sheet when the test returns, even after a failed check,
    // so that later tests do not inherit the grey headers.
    const auto restoreSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    TaskListView list;
    list.resize(519, 323);
    // The start widths are checked below as 230, 90, 80 and 100, which sum to 500 within the
    // 519-pixel list.
    list.SetStartColumnWidths();
    fill(list, 2);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QCOMPARE(list.columnCount(), 4);
    const QStringList titles = {"Input File", "Length", "Size", "Status"};
    const int widths[] = {230, 90, 80, 100};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(list.headerItem()->text(column), titles[column]);
        QCOMPARE(list.columnWidth(column), widths[column]);
    }
    // The header and each row are both 13 pixels high, whatever height the grey sheet's border
    // would give.
    QCOMPARE(list.header()->height(), 13);
    QCOMPARE(list.visualItemRect(list.topLevelItem(0)).height(), 13);
    // Drawn flat in its own colour, 16769994, within the columns and beyond.
    const QImage header = list.header()->grab().toImage();
    // The points lie near the first section's right edge, in the blank area past the last column,
    // and near the bottom of the second section, where the grey sheet's colour or border would
    // show.
    for (const QPoint &at : {QPoint(list.columnWidth(0) - 6, 2), QPoint(header.width() - 3, 6),
                             QPoint(list.columnWidth(0) + 60, 11)})
        QCOMPARE(header.pixelColor(at), QColor(202, 227, 255));
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);

    // A click on a column title leaves the order as it is.
    list.topLevelItem(0)->setText(0, QStringLiteral("z"));
    // With "z" above "a", a sort on the first column would swap the two rows, so an unchanged top
    // row shows that no sort took place.
    list.topLevelItem(1)->setText(0, QStringLiteral("a"));
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {},
                      QPoint(list.header()->sectionViewportPosition(0) + 10, 6));
    QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("z"));
}

void TestTaskListView::rowsShowThreeSubItems()
{
    TaskListView list;
    fill(list, 1);
    const QTreeWidgetItem *row = list.topLevelItem(0);
    const ltvItemData data = TaskRows::Record(0);
    QCOMPARE(row->text(0), data.InputFile);
    QCOMPARE(row->text(1), data.Length);
    QCOMPARE(row->text(2), data.Size);
    QCOMPARE(row->text(3), data.Status);
}

// The rule itself is the task table's (test_task_table); here the list's
// rows and selection follow it.
void TestTaskListView::moves_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("selectedAfter");

    // Block up moves the records in rows 2 and 3 above record 1, and the selection follows them to
    // rows 1 and 2. Last two down swaps records 3 and 4, and only the row now holding record 3
    // stays selected.
    QTest::newRow("block up") << true << QList<int>{2, 3} << QList<int>{0, 2, 3, 1, 4}
                              << QList<int>{1, 2};
    QTest::newRow("last two down")
        << false << QList<int>{3, 4} << QList<int>{0, 1, 2, 4, 3} << QList<int>{4};
}

void TestTaskListView::moves()
{
    QFETCH(bool, up);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, selectedAfter);

    TaskListView list;
    fill(list, 5);
    for (int index : selected)
        list.SetRowSelected(index, true);
    if (up)
        list.MoveSelectedUp();
    else
        list.MoveSelectedDown();
    // order() matches all eleven texts, so each row's status, names and
    // times went with it.
    QCOMPARE(::order(list), order);
    QCOMPARE(selectedRows(list), selectedAfter);
    // The rows show the moved records.
    for (int row = 0; row < list.RowCount(); ++row) {
        // The first and status columns of each tree item must equal the texts of the table row at
        // the same index.
        QCOMPARE(list.topLevelItem(row)->text(0), list.Table().Row(row)[0]);
        QCOMPARE(list.topLevelItem(row)->text(3), list.Table().Row(row)[3]);
    }
}

void TestTaskListView::removeAndClear()
{
    TaskListView list;
    fill(list, 5);
    // With nothing selected, removal changes nothing and all five records stay in place.
    list.RemoveSelectedRows();
    QCOMPARE(order(list), (QList<int>{0, 1, 2, 3, 4}));

    list.SetRowSelected(1, true);
    list.SetRowSelected(3, true);
    // Removing rows 1 and 3 leaves records 0, 2 and 4, and it leaves no current row behind.
    list.RemoveSelectedRows();
    QCOMPARE(order(list), (QList<int>{0, 2, 4}));
    QCOMPARE(list.CurrentRow(), -1);

    list.SetRowSelected(2, true);
    list.RemoveAllRows();
    QCOMPARE(list.RowCount(), 0);
    QCOMPARE(list.CurrentRow(), -1);

    // A task that ends after its row was removed: its status reaches no
    // row, neither the one gone nor one that took its place.
    fill(list, 2);
    // Index 2 lies beyond the two rows, so this status must land nowhere.
    list.Table().SetStatus(2, QStringLiteral("Complete"), QString());
    list.RemoveAllRows();
    // After the clear the table is empty, so index 0 names no row, and the record that the next
    // fill puts at index 0 must not receive this status.
    list.Table().SetStatus(0, QStringLiteral("Complete"), QString());
    fill(list, 1);
    // A negative index must also reach no row, so the lone record keeps its fixture status "Status
    // 0".
    list.Table().SetStatus(-1, QStringLiteral("Complete"), QString());
    QCOMPARE(order(list), QList<int>{0});
    QCOMPARE(list.topLevelItem(0)->text(TaskListView::StatusColumn), QStringLiteral("Status 0"));
}

void TestTaskListView::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("clear");

    // Delete, with or without Shift, asks for removal; Backspace, with or without Ctrl, asks for a
    // clear; Down emits neither request.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true << false;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << true << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << false << true;
    QTest::newRow("Ctrl+Backspace")
        << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << false << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << false << false;
}

void TestTaskListView::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, remove);
    QFETCH(bool, clear);

    TaskListView list;
    fill(list, 3);
    // Making row 0 current gives the Down key a row to move to, which is row 1.
    list.setCurrentItem(list.topLevelItem(0));
    QSignalSpy removeSpy(&list, &TaskListView::removeRequested);
    QSignalSpy clearSpy(&list, &TaskListView::clearRequested);
    // The key and the modifiers travel through the data table as int and are cast back to Qt types
    // here.
    QTest::keyClick(&list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(removeSpy.count(), remove ? 1 : 0);
    QCOMPARE(clearSpy.count(), clear ? 1 : 0);
    // Other keys keep the list's own behaviour.
    if (key == Qt::Key_Down)
        QCOMPARE(list.currentItem(), list.topLevelItem(1));
}

void TestTaskListView::menuEnabling_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("openAndRemove");
    QTest::addColumn<bool>("clear");

    // Open and Remove need a selection and Clear needs at least one row, while both Add actions
    // are enabled in every case here.
    QTest::newRow("empty list") << 0 << QList<int>{} << false << false;
    QTest::newRow("rows, none selected") << 3 << QList<int>{} << false << true;
    QTest::newRow("one selected") << 3 << QList<int>{2} << true << true;
    QTest::newRow("two selected") << 3 << QList<int>{0, 1} << true << true;
}

void TestTaskListView::menuEnabling()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, selected);
    QFETCH(bool, openAndRemove);
    QFETCH(bool, clear);

    TaskListView list;
    fill(list, rows);
    for (int index : selected)
        list.SetRowSelected(index, true);
    // The state the menu had the last time it opened must not linger.
    list.Open1->setEnabled(!openAndRemove);
    list.Remove1->setEnabled(!openAndRemove);
    list.Clear1->setEnabled(!clear);
    list.AddFiles1->setEnabled(false);

    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The enabled states are compared right after popup, so the menu must set them as it opens
    // rather than when rows or the selection change.
    list.ppmTask->popup(list.mapToGlobal(QPoint(20, 20)));
    QCOMPARE(list.Open1->isEnabled(), openAndRemove);
    QCOMPARE(list.Remove1->isEnabled(), openAndRemove);
    QCOMPARE(list.Clear1->isEnabled(), clear);
    QVERIFY(list.AddFiles1->isEnabled());
    QVERIFY(list.AddDirectorys1->isEnabled());
    // Closes the menu before the list is destroyed at the end of the test.
    list.ppmTask->close();
}

void TestTaskListView::menuItems()
{
    TaskListView list;
    QStringList items;
    for (const QAction *action : list.ppmTask->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // Separators are recorded as "-", so this list fixes both the order of the actions and where
    // the separators fall.
    QCOMPARE(items, (QStringList{"Open", "-", "Add Files...", "Add Directorys...", "-", "Remove",
                                 "Clear"}));

    QSignalSpy open(&list, &TaskListView::openRequested);
    QSignalSpy addFiles(&list, &TaskListView::addFilesRequested);
    QSignalSpy addDirectory(&list, &TaskListView::addDirectoryRequested);
    QSignalSpy remove(&list, &TaskListView::removeRequested);
    QSignalSpy clear(&list, &TaskListView::clearRequested);
    // Each action emits its own request signal exactly once, which the spies count below.
    list.AddFiles1->trigger();
    list.AddDirectorys1->trigger();
    list.Remove1->trigger();
    list.Clear1->trigger();
    QCOMPARE(addFiles.count(), 1);
    QCOMPARE(addDirectory.count(), 1);
    QCOMPARE(remove.count(), 1);
    QCOMPARE(clear.count(), 1);
    // Open plays the current row; without one it does nothing.
    list.Open1->trigger();
    QCOMPARE(open.count(), 0);
    fill(list, 1);
    // Selecting row 0 gives Open a current row to play.
    list.SetRowSelected(0, true);
    list.Open1->trigger();
    QCOMPARE(open.count(), 1);
}

void TestTaskListView::doubleClickOpens()
{
    TaskListView list;
    list.resize(519, 323);
    fill(list, 2);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy open(&list, &TaskListView::openRequested);

    // Below the rows, with nothing selected, nothing plays.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 200));
    QCOMPARE(open.count(), 0);

    // A double-click at the centre of row 1 emits one open request and makes row 1 the current
    // row.
    const QPoint onRow = list.visualItemRect(list.topLevelItem(1)).center();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, onRow);
    QCOMPARE(open.count(), 1);
    QCOMPARE(list.CurrentRow(), 1);
}

void TestTaskListView::clickAnywhere()
{
    TaskListView list;
    list.resize(519, 323);
    fill(list, 2);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicked(&list, &TaskListView::taskClicked);

    // A left click on row 1 emits taskClicked once and makes row 1 current.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.topLevelItem(1)).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(list.CurrentRow(), 1);
    // A click below the rows leaves nothing selected and still tells.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(20, 200));
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(list.CurrentRow(), -1);
    // The right button opens the menu, no click.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, QPoint(20, 200));
    QCOMPARE(clicked.count(), 2);
}

void TestTaskListView::columnResizing_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QList<int>>("widths");

    // Each column changes by its own rounded share of the change. For +100 the shares are 49, 17,
    // 15 and 19. For -43 the shares -21.07, -7.31, -6.45 and -8.17 round to -21, -7, -6 and -8, so
    // the columns shrink by 42 in all, not 43.
    QTest::newRow("wider by 100") << 100 << QList<int>{279, 107, 95, 119};
    QTest::newRow("narrower by 43") << -43 << QList<int>{209, 83, 74, 92};
    // 24.5, 8.5, 7.5 and 9.5: halves go to the even neighbour.
    QTest::newRow("wider by 50") << 50 << QList<int>{254, 98, 88, 110};
}

void TestTaskListView::columnResizing()
{
    QFETCH(int, change);
    QFETCH(QList<int>, widths);

    TaskListView list;
    list.resize(519, 323);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetStartColumnWidths();
    // Tag follows the width the columns were last fitted to: 519 once the start widths are set,
    // and the new width once the resize has been handled.
    QCOMPARE(list.Tag(), 519);

    list.resize(519 + change, 323);
    // The resize is handled from an event that arrives later, so QTRY polls until Tag has caught
    // up.
    QTRY_COMPARE(list.Tag(), 519 + change);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(list.columnWidth(column), widths[column]);
}

void TestTaskListView::pendingResizeAtStartKeepsTheWidths()
{
    // As the main window builds it: a size given before the list is shown,
    // the start widths set, then the first show delivers the size event.
    QWidget window;
    auto *list = new TaskListView(&window);
    // A fresh list's Tag is 562, not its width, yet the first shown size of 519 must still leave
    // the start widths as they were set.
    QCOMPARE(list->Tag(), 562);
    list->setGeometry(18, 12, 519, 323);
    list->SetStartColumnWidths();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(list->columnWidth(0), 230);
    QCOMPARE(list->columnWidth(3), 100);
}

// The window's adder: the welcome panel goes at the first attempt, and drops
// change nothing while the list is disabled (a conversion runs).
void TestTaskListView::windowAdding()
{
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("movie.avi"));
    QVERIFY(TestFiles::Touch(movie));
    TaskListView list;
    QWidget welcome;
    welcome.show();
    FakeEncoder encoder;
    // The fake probe prints a one-second duration, and the adder should turn it into the row's
    // Length text.
    encoder.form = FakeEncoder::Form::Probe;
    encoder.defaultScript.writeOutput = false;
    encoder.defaultScript.chunks = {"Input #0, avi, from '<input>':\n  Duration: 00:00:01.00, "
                                    "start: 0.000000\n"};
    // The adder gets the list, the welcome panel, the accepted input extensions and a function
    // returning ".mp4".
    TaskListAdding adder(&list, &welcome, {QStringLiteral(".avi")}, QStringLiteral("wmaspi.dll"),
                         [] { return QStringLiteral(".mp4"); });
    // With this factory the adder starts the fake encoder's processes instead of a real encoder.
    adder.SetProcessFactory(encoder.Factory());

    list.setEnabled(false);
    // While the list is disabled, dropping both a file and a folder adds no row and keeps the
    // welcome panel shown.
    adder.AddDroppedPaths({movie, dir.path()});
    QCOMPARE(list.RowCount(), 0);
    QVERIFY(welcome.isVisible());

    list.setEnabled(true);
    adder.AddDroppedPaths({movie});
    QVERIFY(!welcome.isVisible());
    QCOMPARE(list.topLevelItemCount(), 1);
    QCOMPARE(list.topLevelItem(0)->text(0), movie);
    // The path appears at once, but the length arrives only after the probe's output is read,
    // hence QTRY.
    QTRY_COMPARE(list.topLevelItem(0)->text(1), QStringLiteral("00:00:01.00"));
}

QTEST_MAIN(TestTaskListView)
#include "test_task_list_view.moc"
