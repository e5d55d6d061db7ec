/*
 * Checks TaskTable, the list of conversion tasks, through its public calls: whole-record and
 * single-text writes, moving selected rows up or down, removing and clearing, refusing a path
 * already listed, the caption lookup, and the status detail kept beside each row. The TaskRows
 * helpers build known records and read their texts back, so rows are compared by all eleven texts
 * and not only by caption. A selection is a QList<bool> with one flag per row, and the move calls
 * rewrite it to follow the rows they moved.
 */
#include "TaskRows.h"
#include "tasks/TaskTable.h"

#include <QtTest>

namespace {

// Reads every text of a row at once through the WholeRow request, so one QCOMPARE covers the full
// row.
QStringList rowTexts(const TaskTable &table, int index)
{
    ltvItemData data;
    table.GetItemData(index, TaskRecord::WholeRow, data);
    return TaskRows::Texts(data);
}

// Builds a per-row selection with true at each listed index; for example flags(5, {1, 3}) gives
// false, true, false, true, false.
QList<bool> flags(int rows, const QList<int> &selected)
{
    QList<bool> result(rows, false);
    for (int index : selected)
        result[index] = true;
    return result;
}

} // namespace

class TestTaskTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeRecordTravels();
    void moves_data();
    void moves();
    void removeAndClear();
    void addingRule();
    void captionIndexFollowsChanges();
    void statusDetailGoesWithTheTask();
};

void TestTaskTable::wholeRecordTravels()
{
    TaskTable table;
    // A fresh row holds only its caption; the other ten texts start empty.
    const int index = table.Append(QStringLiteral("/videos/a.avi"));
    QCOMPARE(rowTexts(table, index),
             (QStringList{"/videos/a.avi", "", "", "", "", "", "", "", "", "", ""}));
    ltvItemData written = TaskRows::Record(3);
    written.Length = QStringLiteral("N/A");
    table.SetItemData(index, TaskRecord::WholeRow, written);

    ltvItemData read;
    table.GetItemData(index, TaskRecord::WholeRow, read);
    QCOMPARE(TaskRows::Texts(read), TaskRows::Texts(written));
    // The "N/A" length text reads back as LengthSec -1.0, while the texts themselves come back
    // exactly as written.
    QCOMPARE(read.LengthSec, -1.0);
    QCOMPARE(read.SourceStartSec, 0.3);
    QCOMPARE(read.EndSec, 43.0);

    // A whole read written back whole leaves the row as it was.
    table.SetItemData(index, TaskRecord::WholeRow, read);
    QCOMPARE(rowTexts(table, index), TaskRows::Texts(written));
    // A single text goes alone.
    ltvItemData status;
    status.Status = QStringLiteral("Complete");
    // Only the Status sub-item is written, so the expected row is the earlier record with just its
    // status swapped.
    table.SetItemData(index, TaskRecord::SubItem::Status, status);
    written.Status = status.Status;
    QCOMPARE(rowTexts(table, index), TaskRows::Texts(written));
}

void TestTaskTable::moves_data()
{
    // Each row gives the direction, the selected positions before, the original index now at each
    // position, and the selected positions after.
    QTest::addColumn<bool>("up");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("selectedAfter");

    // Rows 2 and 3 move up one together, so row 1 drops below them (0, 2, 3, 1, 4) and the
    // selection shifts to positions 1 and 2.
    QTest::newRow("block up") << true << QList<int>{2, 3} << QList<int>{0, 2, 3, 1, 4}
                              << QList<int>{1, 2};
    QTest::newRow("scattered up") << true << QList<int>{1, 3} << QList<int>{1, 0, 3, 2, 4}
                                  << QList<int>{0, 2};
    // The top row stays; the one below it takes its place and its selection.
    QTest::newRow("first two up") << true << QList<int>{0, 1} << QList<int>{1, 0, 2, 3, 4}
                                  << QList<int>{0};
    // A selected top row has nowhere to go: the order is unchanged and it stays selected.
    QTest::newRow("first alone up")
        << true << QList<int>{0} << QList<int>{0, 1, 2, 3, 4} << QList<int>{0};
    QTest::newRow("nothing selected up")
        << true << QList<int>{} << QList<int>{0, 1, 2, 3, 4} << QList<int>{};
    QTest::newRow("block down") << false << QList<int>{1, 2} << QList<int>{0, 3, 1, 2, 4}
                                << QList<int>{2, 3};
    // The mirror of "first two up": row 4 stays at the bottom, row 3 moves below it and takes the
    // last place and its selection.
    QTest::newRow("last two down")
        << false << QList<int>{3, 4} << QList<int>{0, 1, 2, 4, 3} << QList<int>{4};
    QTest::newRow("last alone down")
        << false << QList<int>{4} << QList<int>{0, 1, 2, 3, 4} << QList<int>{4};
    // With no row selected, neither the order nor the selection changes.
    QTest::newRow("nothing selected down")
        << false << QList<int>{} << QList<int>{0, 1, 2, 3, 4} << QList<int>{};
}

void TestTaskTable::moves()
{
    QFETCH(bool, up);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, selectedAfter);

    TaskTable table;
    // Five distinct records, so Order() can tell each row's original index.
    TaskRows::Fill(table, 5);
    QList<bool> selection = flags(5, selected);
    if (up)
        table.MoveSelectedUp(selection);
    else
        table.MoveSelectedDown(selection);
    // Order() matches all eleven texts, so each row's status, names and
    // times went with it.
    QCOMPARE(TaskRows::Order(table), order);
    // The move call rewrites the selection in place; afterwards it must mark where the moved rows
    // now stand.
    QCOMPARE(selection, flags(5, selectedAfter));
}

void TestTaskTable::removeAndClear()
{
    TaskTable table;
    TaskRows::Fill(table, 5);
    // An all-false selection removes nothing.
    table.RemoveSelected(flags(5, {}));
    QCOMPARE(TaskRows::Order(table), (QList<int>{0, 1, 2, 3, 4}));

    // Both indices refer to the list before any removal: removing 1 and 3 leaves 0, 2, 4, not 0,
    // 2, 3.
    table.RemoveSelected(flags(5, {1, 3}));
    QCOMPARE(TaskRows::Order(table), (QList<int>{0, 2, 4}));

    table.Clear();
    QCOMPARE(table.Count(), 0);
    // Clear also empties the caption lookup, which answers -1 for a path not in the list.
    QCOMPARE(table.IndexOfCaption(TaskRows::Record(0).InputFile), -1);
}

void TestTaskTable::addingRule()
{
    TaskTable table;
    // AppendTask returns the new row's index, or -1 when the path is already a caption.
    QCOMPARE(table.AppendTask(QStringLiteral("/v/a.avi")), 0);
    // The same path again adds nothing; letter case counts.
    QCOMPARE(table.AppendTask(QStringLiteral("/v/a.avi")), -1);
    QCOMPARE(table.AppendTask(QStringLiteral("/v/A.avi")), 1);
    QCOMPARE(table.Count(), 2);
    // Once removed, the file can be added again.
    table.RemoveAt(0);
    // After RemoveAt(0), the "/v/A.avi" row is at index 0, so the re-added path lands at index 1.
    QCOMPARE(table.AppendTask(QStringLiteral("/v/a.avi")), 1);
}

void TestTaskTable::captionIndexFollowsChanges()
{
    TaskTable table;
    TaskRows::Fill(table, 3);
    const QString first = TaskRows::Record(0).InputFile;
    QList<bool> selection = flags(3, {0});
    // Moving row 0 down swaps it with row 1; the caption lookup must follow it to index 1.
    table.MoveSelectedDown(selection);
    QCOMPARE(table.IndexOfCaption(first), 1);
    // A caption written over another frees the old one for adding.
    ltvItemData renamed;
    renamed.InputFile = QStringLiteral("/videos/renamed.avi");
    // Writing the Caption sub-item replaces row 1's InputFile text.
    table.SetItemData(1, TaskRecord::Caption, renamed);
    QCOMPARE(table.IndexOfCaption(first), -1);
    // The old path is accepted again, while the new caption is now refused.
    QVERIFY(table.AppendTask(first) >= 0);
    QCOMPARE(table.AppendTask(renamed.InputFile), -1);
}

void TestTaskTable::statusDetailGoesWithTheTask()
{
    TaskTable table;
    TaskRows::Fill(table, 4);
    const QString why = QStringLiteral("The encoder ended with exit code 1.\nUnknown encoder");
    // SetStatus writes the status text together with a detail kept beside the row; an empty
    // QString leaves no detail.
    table.SetStatus(1, QStringLiteral("Failed"), why);
    table.SetStatus(2, QStringLiteral("Complete"), QString());
    // Lists each row as "status|detail", read from the row's text at the Status sub-item's
    // position, so one comparison shows whether each detail still sits with its status.
    const auto details = [&table] {
        QStringList texts;
        for (int index = 0; index < table.Count(); ++index)
            texts << table.Row(index)[TaskRecord::TextIndex(TaskRecord::SubItem::Status)] + u'|' +
                         table.StatusDetail(index);
        return texts;
    };
    QCOMPARE(details(), (QStringList{"Status 0|", "Failed|" + why, "Complete|", "Status 3|"}));

    // Moved both ways, with the row's texts.
    QList<bool> selection = flags(4, {2});
    // Row 2 (Complete) moves up past row 1, and the detail moves with the Failed row to position
    // 2.
    table.MoveSelectedUp(selection);
    QCOMPARE(details(), (QStringList{"Status 0|", "Complete|", "Failed|" + why, "Status 3|"}));
    selection = flags(4, {2});
    // Position 2 now holds the Failed row, which moves down past "Status 3" to the end.
    table.MoveSelectedDown(selection);
    QCOMPARE(details(), (QStringList{"Status 0|", "Complete|", "Status 3|", "Failed|" + why}));

    // Removed with the row: the row that takes its place has none.
    table.RemoveAt(3);
    // The appended row takes index 3 again and must not inherit the removed row's detail.
    table.Append(QStringLiteral("/videos/new.avi"));
    QCOMPARE(table.StatusDetail(3), QString());

    // A later status, written on its own or with the whole record, drops it.
    table.SetStatus(0, QStringLiteral("Failed"), why);
    ltvItemData converting;
    converting.Status = QStringLiteral("Converting");
    // A single Status write with a different text clears the detail.
    table.SetItemData(0, TaskRecord::SubItem::Status, converting);
    QCOMPARE(table.StatusDetail(0), QString());
    table.SetStatus(0, QStringLiteral("Failed"), why);
    ltvItemData whole;
    table.GetItemData(0, TaskRecord::WholeRow, whole);
    // Writing back the record just read keeps the same status text, so the detail stays.
    table.SetItemData(0, TaskRecord::WholeRow, whole); // the same status: kept
    QCOMPARE(table.StatusDetail(0), why);

    table.Clear();
    table.Append(QStringLiteral("/videos/a.avi"));
    // Clear drops every detail too, so the new row 0 starts without one.
    QCOMPARE(table.StatusDetail(0), QString());
}

QTEST_GUILESS_MAIN(TestTaskTable)
#include "test_task_table.moc"
