#pragma once

#include "tasks/TaskRecord.h"
#include "tasks/TaskTable.h"

#include <QTreeWidget>

class QAction;
class QMenu;

// The task list: a view of the task table, one row per task in the order of
// conversion. The table keeps each task's eleven texts; the caption and the
// first three sub-items show as the columns "Input File", "Length", "Size"
// and "Status". The selection is the view's: the current row is the first
// selected one.
//
// Commands that concern more than the list (emptying the output editor,
// adding files, the preview) are signalled for the main window to run.
class TaskListView : public QTreeWidget, private TaskTable::Observer
{
    Q_OBJECT

public:
    explicit TaskListView(QWidget *parent = nullptr);
    ~TaskListView() override;

    // Each text shows in the column of its index in the row's texts; the
    // columns end with the status.
    static constexpr int StatusColumn = TaskRecord::TextIndex(TaskRecord::SubItem::Status);

    // The tasks themselves; every change to them shows in the list.
    TaskTable &Table() { return m_table; }
    const TaskTable &Table() const { return m_table; }

    // Record transfer with the selectors of TaskRecord: -2 the whole row
    // (a read also computes the six numbers), -1 the caption, n sub-item n.
    // index must name an existing row.
    void GetItemData(int index, int selector, ltvItemData &data) const;
    void SetItemData(int index, int selector, const ltvItemData &data);

    int RowCount() const { return m_table.Count(); }
    // The first selected row, -1 when none is selected.
    int CurrentRow() const;
    bool IsRowSelected(int index) const;
    void SetRowSelected(int index, bool selected);
    // The row whose caption is exactly caption (letter case counts), or -1.
    int IndexOfCaption(const QString &caption) const;
    // A new last row with the caption and ten empty sub-items; its index.
    int AppendRow(const QString &caption);
    // With exactly one row: selects it, makes it current and returns true.
    bool SelectSoleRow();

    // Move Up and Move Down: each selected row swaps its whole record with
    // the row above (below), passing from the top (bottom), and the
    // selection goes with it. The first row never moves up, the last never
    // down.
    void MoveSelectedUp();
    void MoveSelectedDown();
    void RemoveSelectedRows();
    void RemoveAllRows();

    // The widths start-up gives the columns once the list has its size.
    void SetStartColumnWidths();
    // The width the column widths were last fitted to.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // Shares a change of the list's width among the columns.
    void ltvTaskResize();

    // The pop-up menu and its items, in this order with two separators.
    QMenu *ppmTask = nullptr;
    QAction *Open1 = nullptr;
    QAction *AddFiles1 = nullptr;
    QAction *AddDirectorys1 = nullptr;
    QAction *Remove1 = nullptr;
    QAction *Clear1 = nullptr;
    // Enables the items for the list as it is; runs before the menu opens.
    void ppmTaskPopup();

Q_SIGNALS:
    // A click with the left button anywhere in the list.
    void taskClicked();
    // A double click or "Open" while a row is selected.
    void openRequested();
    void addFilesRequested();
    void addDirectoryRequested();
    // The Delete key or "Remove".
    void removeRequested();
    // The Backspace key or "Clear".
    void clearRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateMenu();
    void OpenCurrentRow();
    QList<bool> SelectionFlags() const;
    void ApplySelection(const QList<bool> &selected);

    void RowAppended(int index) override;
    void RowChanged(int index) override;
    void RowRemoved(int index) override;
    void Cleared() override;

    TaskTable m_table;
    int m_tag = 562;
};
