/*
 * Shows a TaskTable as the rows of a QTreeWidget. The table is the store: as its observer the view
 * gets RowAppended, RowChanged, RowRemoved and Cleared, and item texts are written only in
 * RowChanged, from the table's row texts. The selection lives only in the tree items. Moving rows
 * reads it as a list of flags, hands the flags to the table with the rows, then writes them back.
 * m_tag holds the width the columns were last fitted to, and each resize shares the difference
 * among them. Keys, clicks and the pop-up menu become signals for the main window.
 */
#include "TaskListView.h"

#include "tasks/TaskRecord.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// The caption plus the sub-items up to the status, four columns in all. Texts after the status
// stay in the table and are never shown.
constexpr int VisibleColumns = TaskListView::StatusColumn + 1;
constexpr int StartWidths[VisibleColumns] = {230, 90, 80, 100};
// The shares add up to 1.00, so a width change goes wholly to the columns, apart from rounding.
// For example, growing by 100 pixels gives +49, +17, +15 and +19.
constexpr double WidthShares[VisibleColumns] = {0.49, 0.17, 0.15, 0.19};
constexpr int HeaderHeight = 13;
constexpr int RowHeight = 13;
// The header colour, stored by the form as 16769994 (blue, green, red).
const QColor HeaderColor(202, 227, 255);
// The lines between the header's columns.
const QColor HeaderLineColor(150, 178, 214);

// The flat header the list draws itself: its colour is the list's, whatever
// an application style sheet says about headers elsewhere.
class FlatHeader : public QHeaderView
{
public:
    explicit FlatHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // Every section not hidden is painted at its viewport position, so a horizontal scroll moves
    // the painted sections with the columns.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        // Beyond the last column too, where the style would draw its own
        // empty header.
        painter.fillRect(viewport()->rect(), HeaderColor);
        for (int section = 0; section < count(); ++section) {
            if (isSectionHidden(section))
                continue;
            paintSection(&painter,
                         QRect(sectionViewportPosition(section), 0, sectionSize(section),
                               viewport()->height()),
                         section);
        }
    }

    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // Saving and restoring keeps the pen and font changes below from carrying over to the next
        // section.
        painter->save();
        painter->fillRect(rect, HeaderColor);
        painter->setPen(HeaderLineColor);
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->setPen(Qt::black);
        painter->setFont(font());
        // The label is inset 4 pixels from the left line and 2 from the right.
        painter->drawText(rect.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          model()->headerData(logicalIndex, orientation()).toString());
        painter->restore();
    }
};

// Keeps the width the style computes but fixes every row at RowHeight. With uniform row heights,
// one hint serves all rows.
class RowHeightDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), RowHeight);
    }
};

} // namespace

TaskListView::TaskListView(QWidget *parent) : QTreeWidget(parent)
{
    setHeader(new FlatHeader(this));
    setHeaderLabels({QStringLiteral("Input File"), QStringLiteral("Length"), QStringLiteral("Size"),
                     QStringLiteral("Status")});
    // Flat rows that cannot be edited or sorted. A row's position must stay equal to its index in
    // the table, which keeps the order of conversion.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setItemDelegate(new RowHeightDelegate(this));

    QHeaderView *head = header();
    // No section stretches; widths change only through SetStartColumnWidths and ltvTaskResize.
    head->setStretchLastSection(false);
    head->setSectionsClickable(false);
    head->setSectionsMovable(false);
    head->setFixedHeight(HeaderHeight);

    CreateMenu();
    // From here on, every change to the table adds, updates or removes tree items.
    m_table.SetObserver(this);
}

TaskListView::~TaskListView()
{
    // Unset before m_table, a member, is destroyed, so the table keeps no pointer to a view being
    // torn down.
    m_table.SetObserver(nullptr);
}

void TaskListView::CreateMenu()
{
    ppmTask = new QMenu(this);
    ppmTask->setObjectName(QStringLiteral("ppmTask"));
    // signal is any argument-free member of this view: one of its signals, or the OpenCurrentRow
    // slot.
    const auto addItem = [this](const char *name, const QString &text,
                                void (TaskListView::*signal)()) {
        QAction *action = ppmTask->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, signal);
        return action;
    };
    Open1 = addItem("Open1", QStringLiteral("Open"), &TaskListView::OpenCurrentRow);
    ppmTask->addSeparator();
    AddFiles1 =
        addItem("AddFiles1", QStringLiteral("Add Files..."), &TaskListView::addFilesRequested);
    AddDirectorys1 = addItem("AddDirectorys1", QStringLiteral("Add Directorys..."),
                             &TaskListView::addDirectoryRequested);
    ppmTask->addSeparator();
    Remove1 = addItem("Remove1", QStringLiteral("Remove"), &TaskListView::removeRequested);
    Clear1 = addItem("Clear1", QStringLiteral("Clear"), &TaskListView::clearRequested);
    // The items are re-enabled for the current state each time the menu is about to open.
    connect(ppmTask, &QMenu::aboutToShow, this, &TaskListView::ppmTaskPopup);
}

void TaskListView::GetItemData(int index, int selector, ltvItemData &data) const
{
    m_table.GetItemData(index, selector, data);
}

void TaskListView::SetItemData(int index, int selector, const ltvItemData &data)
{
    m_table.SetItemData(index, selector, data);
}

void TaskListView::RowAppended(int index)
{
    // An insert rather than an append, so the item lands at the table's index; RowChanged then
    // fills its texts.
    insertTopLevelItem(index, new QTreeWidgetItem());
    RowChanged(index);
}

void TaskListView::RowChanged(int index)
{
    QTreeWidgetItem *row = topLevelItem(index);
    // Column n shows text n: column 0 the caption, columns 1 to 3 sub-items 0 to 2.
    const TaskRecord::RowTexts &texts = m_table.Row(index);
    for (int column = 0; column < VisibleColumns; ++column)
        row->setText(column, texts[column]);
    // Pointing at a "Failed" status tells why.
    row->setToolTip(StatusColumn, m_table.StatusDetail(index));
}

void TaskListView::RowRemoved(int index)
{
    // takeTopLevelItem only detaches the item; the delete frees it.
    delete takeTopLevelItem(index);
}

void TaskListView::Cleared()
{
    clear();
}

int TaskListView::CurrentRow() const
{
    // The lowest-index selected row, whichever item Qt holds as current. With no rows, or none
    // selected, the result is -1.
    for (int index = 0; index < RowCount(); ++index) {
        if (IsRowSelected(index))
            return index;
    }
    return -1;
}

bool TaskListView::IsRowSelected(int index) const
{
    // topLevelItem gives null for an index out of range, so index must name an existing row.
    return topLevelItem(index)->isSelected();
}

void TaskListView::SetRowSelected(int index, bool selected)
{
    topLevelItem(index)->setSelected(selected);
}

int TaskListView::IndexOfCaption(const QString &caption) const
{
    return m_table.IndexOfCaption(caption);
}

int TaskListView::AppendRow(const QString &caption)
{
    return m_table.Append(caption);
}

bool TaskListView::SelectSoleRow()
{
    if (RowCount() != 1)
        return false;
    setCurrentItem(topLevelItem(0));
    SetRowSelected(0, true);
    return true;
}

QList<bool> TaskListView::SelectionFlags() const
{
    QList<bool> selected(RowCount());
    for (int index = 0; index < RowCount(); ++index)
        selected[index] = IsRowSelected(index);
    return selected;
}

void TaskListView::ApplySelection(const QList<bool> &selected)
{
    // value() gives false past the list's end, so rows beyond a short list end up deselected.
    for (int index = 0; index < RowCount(); ++index)
        SetRowSelected(index, selected.value(index));
}

void TaskListView::MoveSelectedUp()
{
    // With nothing selected, nothing moves and the table is not called.
    if (CurrentRow() < 0)
        return;
    QList<bool> selected = SelectionFlags();
    // The table rearranges the flags together with the rows, and the rearranged flags are applied
    // back, so the selection follows the moved rows.
    m_table.MoveSelectedUp(selected);
    ApplySelection(selected);
}

void TaskListView::MoveSelectedDown()
{
    if (CurrentRow() < 0)
        return;
    QList<bool> selected = SelectionFlags();
    m_table.MoveSelectedDown(selected);
    ApplySelection(selected);
}

void TaskListView::RemoveSelectedRows()
{
    // The items go away through RowRemoved as the table removes its rows.
    m_table.RemoveSelected(SelectionFlags());
}

void TaskListView::RemoveAllRows()
{
    m_table.Clear();
}

void TaskListView::SetStartColumnWidths()
{
    for (int column = 0; column < VisibleColumns; ++column)
        setColumnWidth(column, StartWidths[column]);
    // The widths are meant for the list's present size: a size event still
    // pending from its creation must not shrink them again.
    m_tag = width();
}

void TaskListView::ltvTaskResize()
{
    // For example, with m_tag 562 and a width of 662, change is 100. Shrinking by 7 gives -3, -1,
    // -1 and -1, so rounding can leave a pixel or two unshared.
    const int change = width() - m_tag;
    // Updated before the early return, so the next change is measured from this width.
    m_tag = width();
    if (change == 0)
        return;
    for (int column = 0; column < VisibleColumns; ++column) {
        const double share = std::nearbyint(change * WidthShares[column]);
        // A column is clamped at zero, and shrinking lost at that clamp is not made up later.
        setColumnWidth(column, std::max(0, columnWidth(column) + int(share)));
    }
}

void TaskListView::ppmTaskPopup()
{
    const bool anySelected = CurrentRow() >= 0;
    Open1->setEnabled(anySelected);
    Remove1->setEnabled(anySelected);
    Clear1->setEnabled(RowCount() > 0);
    AddFiles1->setEnabled(true);
    AddDirectorys1->setEnabled(true);
}

void TaskListView::keyPressEvent(QKeyEvent *event)
{
    // Shift, Ctrl and Alt make no difference to these two keys.
    switch (event->key()) {
    case Qt::Key_Backspace:
        // Accepted, so QTreeWidget does not handle the key as well. Backspace asks for everything
        // to be cleared; Delete asks only for the selected rows to go.
        event->accept();
        Q_EMIT clearRequested();
        return;
    case Qt::Key_Delete:
        event->accept();
        Q_EMIT removeRequested();
        return;
    default:
        // Other keys, such as the arrows, keep their usual behaviour in the tree.
        QTreeWidget::keyPressEvent(event);
    }
}

void TaskListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class updates the selection first, so taskClicked sees the selection the click
    // made. A release outside the viewport, after dragging out, emits nothing.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton &&
        viewport()->rect().contains(event->position().toPoint()))
        Q_EMIT taskClicked();
}

void TaskListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    // After the base class has selected the clicked row; OpenCurrentRow emits only if some row is
    // selected.
    if (event->button() == Qt::LeftButton)
        OpenCurrentRow();
}

void TaskListView::OpenCurrentRow()
{
    if (CurrentRow() >= 0)
        Q_EMIT openRequested();
}

void TaskListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu's aboutToShow runs ppmTaskPopup first. Accepting keeps the event from reaching the
    // parent.
    ppmTask->popup(event->globalPos());
    event->accept();
}

void TaskListView::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    // The base resize runs first, then the columns are refitted to the new width.
    ltvTaskResize();
}
