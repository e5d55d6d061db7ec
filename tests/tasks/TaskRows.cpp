/*
 * Makes task-table rows whose eleven texts all carry a row number. A test fills a TaskTable with
 * them and later reads each row's number back from its texts, to see the rows' order.
 */
#include "TaskRows.h"

#include "tasks/TaskTable.h"

namespace TaskRows {

ltvItemData Record(int n)
{
    const QString tag = QString::number(n);
    ltvItemData data;
    data.InputFile = QStringLiteral("/videos/clip") + tag + QStringLiteral(".avi");
    // For n = 3 Length is "00:00:13.00"; a two-digit n gives a longer text.
    data.Length = QStringLiteral("00:00:1") + tag + QStringLiteral(".00");
    data.Size = QStringLiteral(" 32") + tag + QStringLiteral("x240");
    data.Status = QStringLiteral("Status ") + tag;
    data.NewName = QStringLiteral("name") + tag;
    data.NewExt = QStringLiteral(".ext") + tag;
    data.SourceStart = QStringLiteral("00:00:00.") + tag;
    data.SourceEnd = QStringLiteral("00:00:2") + tag;
    data.ClipLength = QStringLiteral("00:00:3") + tag;
    data.StartTime = QStringLiteral("00:00:0") + tag;
    data.EndTime = QStringLiteral("00:00:4") + tag;
    return data;
}

QStringList Texts(const ltvItemData &data)
{
    return {data.InputFile,  data.Length,    data.Size,        data.Status,
            data.NewName,    data.NewExt,    data.SourceStart, data.SourceEnd,
            data.ClipLength, data.StartTime, data.EndTime};
}

void Fill(TaskTable &table, int rows)
{
    for (int n = 0; n < rows; ++n) {
        // The row data is set at the index Append returns, wherever the table placed the row.
        const int index = table.Append(QString());
        table.SetItemData(index, TaskRecord::WholeRow, Record(n));
    }
}

QList<int> Order(const TaskTable &table)
{
    QList<int> rows;
    for (int index = 0; index < table.Count(); ++index) {
        ltvItemData now;
        table.GetItemData(index, TaskRecord::WholeRow, now);
        int original = -1;
        // Only numbers 0 to 9 are tried, so a row from a larger Fill or an edited row reads -1.
        for (int n = 0; n < 10 && original < 0; ++n) {
            if (Texts(Record(n)) == Texts(now))
                original = n;
        }
        rows.append(original);
    }
    return rows;
}

} // namespace TaskRows
