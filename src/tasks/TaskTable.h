#pragma once

#include "TaskRecord.h"

#include <QHash>
#include <QList>
#include <QString>

// The tasks in the order of conversion, each row the eleven texts of one
// task (the caption and ten sub-items) and why its status is what it is.
// The window's task list is a view of it; the command-line tool uses it
// alone. Selection belongs to the view: the operations that act on the
// selected rows take it as one flag per row.
class TaskTable
{
public:
    // Told of every change after it is made, so that a view shows the table
    // as it is.
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void RowAppended(int index) = 0;
        virtual void RowChanged(int index) = 0;
        virtual void RowRemoved(int index) = 0;
        virtual void Cleared() = 0;
    };
    void SetObserver(Observer *observer) { m_observer = observer; }

    int Count() const { return int(m_rows.size()); }
    const TaskRecord::RowTexts &Row(int index) const { return m_rows[index].texts; }

    // Record transfer with the selectors of TaskRecord: -2 the whole row
    // (a read also computes the six numbers), -1 the caption, n sub-item n.
    // index must name an existing row.
    void GetItemData(int index, int selector, ltvItemData &data) const;
    void SetItemData(int index, int selector, const ltvItemData &data);
    // What the batch needs of a row.
    ConversionTask ConversionTaskAt(int index) const;
    // The row's status text and what explains it (why a "Failed" task
    // failed, with the encoder's last lines; empty for the other statuses).
    // The explanation belongs to the task: it moves, goes and is cleared
    // with the row, and any later write of another status drops it. An
    // index past the rows changes nothing.
    void SetStatus(int index, const QString &status, const QString &detail);
    const QString &StatusDetail(int index) const { return m_rows[index].statusDetail; }

    // The row whose caption is exactly caption (letter case counts), or -1.
    int IndexOfCaption(const QString &caption) const;
    bool ContainsCaption(const QString &caption) const { return m_captionCounts.contains(caption); }
    // A new last row with the caption and ten empty sub-items; its index.
    int Append(const QString &caption);
    // The adding rule: a new last row for fileName unless a row already has
    // exactly that caption; its index, or -1 when the file is listed.
    int AppendTask(const QString &fileName);

    // Move Up and Move Down: each selected row swaps its whole record with
    // the row above (below), passing from the top (bottom), and its flag
    // goes with it, so a block of selected rows moves as one. The first row
    // never moves up, the last never down.
    void MoveSelectedUp(QList<bool> &selected);
    void MoveSelectedDown(QList<bool> &selected);
    void RemoveSelected(const QList<bool> &selected);
    void RemoveAt(int index);
    void Clear();

private:
    void Swap(int first, int second);
    void CountCaption(const QString &caption, int change);

    struct Task
    {
        TaskRecord::RowTexts texts;
        QString statusDetail;
    };

    QList<Task> m_rows;
    Observer *m_observer = nullptr;
    // How many rows have each caption: adding a folder of thousands of files
    // tests each for a duplicate, which must not cost a pass over the list.
    QHash<QString, int> m_captionCounts;
};
