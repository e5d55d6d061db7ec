#include "TaskTable.h"

namespace {

constexpr int StatusIndex = TaskRecord::TextIndex(TaskRecord::SubItem::Status);

} // namespace

void TaskTable::GetItemData(int index, int selector, ltvItemData &data) const
{
    TaskRecord::ReadRow(m_rows[index].texts, selector, data);
}

void TaskTable::SetItemData(int index, int selector, const ltvItemData &data)
{
    Task &task = m_rows[index];
    TaskRecord::RowTexts &row = task.texts;
    const QString oldCaption = row[TaskRecord::CaptionText];
    const QString oldStatus = row[StatusIndex];
    TaskRecord::WriteRow(data, selector, row);
    if (row[TaskRecord::CaptionText] != oldCaption) {
        CountCaption(oldCaption, -1);
        CountCaption(row[TaskRecord::CaptionText], +1);
    }
    // An explanation of a status the row no longer shows would mislead.
    if (row[StatusIndex] != oldStatus)
        task.statusDetail.clear();
    if (m_observer)
        m_observer->RowChanged(index);
}

void TaskTable::SetStatus(int index, const QString &status, const QString &detail)
{
    // The batch tells a task's end after the fact: a row removed meanwhile
    // has no status to take, and no row in its place may take it.
    if (index < 0 || index >= Count())
        return;
    Task &task = m_rows[index];
    task.texts[StatusIndex] = status;
    task.statusDetail = detail;
    if (m_observer)
        m_observer->RowChanged(index);
}

ConversionTask TaskTable::ConversionTaskAt(int index) const
{
    ltvItemData data;
    GetItemData(index, TaskRecord::WholeRow, data);
    return TaskRecord::ForConversion(data);
}

int TaskTable::IndexOfCaption(const QString &caption) const
{
    const int rows = m_captionCounts.value(caption);
    if (rows == 0)
        return -1;
    // Adding a file asks for the row it has just appended, the last one: a
    // caption held once is looked for from the end, so adding thousands of
    // files does not pass over the list for each.
    if (rows == 1) {
        for (int index = Count() - 1; index >= 0; --index) {
            if (m_rows[index].texts[TaskRecord::CaptionText] == caption)
                return index;
        }
    }
    for (int index = 0; index < Count(); ++index) {
        if (m_rows[index].texts[TaskRecord::CaptionText] == caption)
            return index;
    }
    return -1;
}

int TaskTable::Append(const QString &caption)
{
    Task task;
    task.texts[TaskRecord::CaptionText] = caption;
    m_rows.append(task);
    CountCaption(caption, +1);
    if (m_observer)
        m_observer->RowAppended(Count() - 1);
    return Count() - 1;
}

int TaskTable::AppendTask(const QString &fileName)
{
    return ContainsCaption(fileName) ? -1 : Append(fileName);
}

void TaskTable::Swap(int first, int second)
{
    // Whole records: the caption, all ten sub-items and the status's
    // explanation go with the row.
    m_rows.swapItemsAt(first, second);
    if (m_observer) {
        m_observer->RowChanged(first);
        m_observer->RowChanged(second);
    }
}

void TaskTable::MoveSelectedUp(QList<bool> &selected)
{
    for (int index = 1; index < Count(); ++index) {
        if (!selected.value(index))
            continue;
        Swap(index, index - 1);
        selected[index - 1] = true;
        selected[index] = false;
    }
}

void TaskTable::MoveSelectedDown(QList<bool> &selected)
{
    for (int index = Count() - 2; index >= 0; --index) {
        if (!selected.value(index))
            continue;
        Swap(index, index + 1);
        selected[index + 1] = true;
        selected[index] = false;
    }
}

void TaskTable::RemoveSelected(const QList<bool> &selected)
{
    for (int index = Count() - 1; index >= 0; --index) {
        if (selected.value(index))
            RemoveAt(index);
    }
}

void TaskTable::RemoveAt(int index)
{
    CountCaption(m_rows[index].texts[TaskRecord::CaptionText], -1);
    m_rows.removeAt(index);
    if (m_observer)
        m_observer->RowRemoved(index);
}

void TaskTable::Clear()
{
    m_rows.clear();
    m_captionCounts.clear();
    if (m_observer)
        m_observer->Cleared();
}

void TaskTable::CountCaption(const QString &caption, int change)
{
    int &count = m_captionCounts[caption];
    count += change;
    if (count <= 0)
        m_captionCounts.remove(caption);
}
