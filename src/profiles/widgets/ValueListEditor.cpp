/*
 * Implements a two-column key/value grid on QTableWidget. The list of rows lives in m_props and is
 * mirrored by the table's items. count() reads m_props, so while it is zero the table still shows
 * one inert placeholder row. A delegate sends every cell's painting through paintCell and every
 * in-place edit through applyEditedValue, which marks that row as pending validation. The validate
 * signal fires for the pending row when the current cell leaves it, when another row is edited, or
 * when focus leaves every widget ownsWidget accepts, which an application-wide focusChanged
 * connection watches. The mouse handlers turn the boundary between the columns into a drag grip.
 */
#include "ValueListEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

namespace {

// How near the key column's boundary the pointer takes hold of it.
constexpr int GripReach = 3;
// The narrowest a column can be dragged to.
constexpr int NarrowestColumn = 16;
// Where a cell's text begins, from the cell's left edge.
constexpr int TextIndent = 2;

} // namespace

// Draws every cell through the editor and edits values in place: a drop-down
// list for pick-list rows, a line edit for the others.
class ValueListDelegate : public QStyledItemDelegate
{
public:
    explicit ValueListDelegate(ValueListEditor *editor)
        : QStyledItemDelegate(editor), m_editor(editor)
    {
    }

    // Picks the editor from the row's ItemProp: a frameless QLineEdit for plain rows, or a
    // QComboBox filled from pickList for pick-list rows. A row past m_props yields a default
    // ItemProp, and so a line edit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        const ValueListEditor::ItemProp prop = m_editor->itemProp(index.row());
        if (prop.editStyle != ValueListEditor::EditStyle::PickList) {
            auto *edit = new QLineEdit(parent);
            edit->setFrame(false);
            return edit;
        }
        auto *combo = new QComboBox(parent);
        combo->addItems(prop.pickList);
        // A choice takes effect at once, as a typed value does when it is
        // left; the list opens right away, since choosing is all it is for.
        auto *self = const_cast<ValueListDelegate *>(this);
        // activated fires only on a user's choice, even of the item already current, and not when
        // setEditorData sets the index. Emitting commitData before closeEditor routes the choice
        // through setModelData.
        connect(combo, &QComboBox::activated, self, [self, combo] {
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
        // Deferred to the event loop with combo as context: the combo is not yet placed or shown
        // when createEditor returns, and if it is destroyed first the call is dropped.
        QTimer::singleShot(0, combo, &QComboBox::showPopup);
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = m_editor->value(index.row());
        // findText gives -1 when the stored value is not in the pick list, which leaves the combo
        // with no current item, so setModelData keeps the old value.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(
                combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // No choice made: a shown value that is not in the list stays.
            if (combo->currentIndex() >= 0)
                m_editor->applyEditedValue(index.row(), combo->currentText());
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // applyEditedValue ignores unchanged text, so closing an untouched line edit neither
            // emits stringsChange nor marks the row for validation.
            m_editor->applyEditedValue(index.row(), edit->text());
        }
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // All drawing goes through the editor so that a draw handler sees every cell; only the
        // selected state comes from the view's option.
        m_editor->paintCell(painter, option.rect, index, option.state & QStyle::State_Selected);
    }

private:
    ValueListEditor *m_editor;
};

ValueListEditor::ValueListEditor(QWidget *parent) : QTableWidget(1, 2, parent)
{
    // The delegate's parent is this editor, so it lives exactly as long as the editor does.
    setItemDelegate(new ValueListDelegate(this));
    horizontalHeader()->hide();
    // The value column stretches, so dragging the grip sizes only the key column.
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(RowPitch);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Tab moves the focus out of the grid instead of from cell to cell.
    setTabKeyNavigation(false);
    setWordWrap(false);
    // For the pointer over the key column's boundary.
    viewport()->setMouseTracking(true);
    // Matches the lower bound of the clamp in mouseMoveEvent.
    horizontalHeader()->setMinimumSectionSize(NarrowestColumn);
    // Row 0 is the placeholder, and appendRow fills it instead of inserting, so the current cell
    // set here stays valid as rows come and go.
    showPlaceholderRow();
    setCurrentCell(0, 1);

    // Kept so that the destructor can end the connection before QObject's destructor would.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget *old, QWidget *now) { focusMoved(old, now); });
}

ValueListEditor::~ValueListEditor()
{
    // QWidget's destructor hands the focus on when the editor has it, and the
    // connection ends only with QObject's: by then this is no editor any more.
    disconnect(m_focusConnection);
}

// Example: focus moves from the line edit in a cell to a button outside. ownsWidget(old) is true
// and ownsWidget(now) is false, so the viewport repaints with inactive colours and a pending row
// is validated. A move from the grid into its own in-place editor changes neither.
void ValueListEditor::focusMoved(QWidget *old, QWidget *now)
{
    // The cells are drawn for whether the focus is in the editor.
    const bool owned = ownsWidget(now);
    if (ownsWidget(old) != owned)
        viewport()->update();
    if (m_pendingValidateRow >= 0 && !owned)
        emitPendingValidate();
}

QString ValueListEditor::key(int row) const
{
    // Out-of-range rows, which include the placeholder while count() is 0, give an empty string
    // without touching any item.
    return row >= 0 && row < count() ? item(row, 0)->text() : QString();
}

QString ValueListEditor::value(int row) const
{
    return row >= 0 && row < count() ? item(row, 1)->text() : QString();
}

void ValueListEditor::setValue(int row, const QString &value)
{
    // An unchanged value returns early, so stringsChange fires only on a real change. This does
    // not mark the row for validation; only applyEditedValue does.
    if (row < 0 || row >= count() || item(row, 1)->text() == value)
        return;
    item(row, 1)->setText(value);
    Q_EMIT stringsChange();
}

int ValueListEditor::findRow(const QString &key) const
{
    // Linear scan; when keys differ only in letter case, the lowest row wins.
    for (int row = 0; row < count(); ++row) {
        if (item(row, 0)->text().compare(key, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QString ValueListEditor::valueOf(const QString &key) const
{
    // A -1 from findRow fails value's range check, giving an empty string.
    return value(findRow(key));
}

void ValueListEditor::setValueOf(const QString &key, const QString &value)
{
    const int row = findRow(key);
    if (row < 0)
        appendRow(key, value);
    else
        setValue(row, value);
}

int ValueListEditor::appendRow(const QString &key, const QString &value)
{
    // The first row takes the place of the empty one, so the current cell
    // stays on the first row as rows come and go.
    const int row = count();
    // With count() at 0 the placeholder row 0 already exists, so nothing is inserted and setItem
    // replaces its two items. With rows 0 to 2 held, table row 3 is inserted.
    if (row > 0)
        insertRow(row);
    // m_props grows before updateFlags reads itemProp(row), and before stringsChange, so count()
    // already includes the new row.
    m_props.append(ItemProp());
    setItem(row, 0, new QTableWidgetItem(key));
    setItem(row, 1, new QTableWidgetItem(value));
    updateFlags(row);
    Q_EMIT stringsChange();
    return row;
}

void ValueListEditor::deleteRow(int row)
{
    if (row < 0 || row >= count())
        return;
    // Keeps the pending mark on the same data. Deleting the pending row drops its validate, and
    // deleting an earlier row shifts the mark down; example: pending 4, delete row 2, pending
    // becomes 3.
    if (m_pendingValidateRow == row)
        m_pendingValidateRow = -1;
    else if (m_pendingValidateRow > row)
        --m_pendingValidateRow;
    // m_props shrinks first, so count() already reports the rows left. At zero, the last table row
    // is turned back into the placeholder instead of being removed, since the grid always shows
    // one row.
    m_props.removeAt(row);
    if (count() == 0)
        showPlaceholderRow();
    else
        removeRow(row);
    Q_EMIT stringsChange();
}

void ValueListEditor::clearRows()
{
    // Goes from the last row down so each index stays valid; every deletion emits its own
    // stringsChange.
    for (int row = count() - 1; row >= 0; --row)
        deleteRow(row);
}

ValueListEditor::ItemProp ValueListEditor::itemProp(int row) const
{
    // QList::value gives a default ItemProp for a row out of range.
    return m_props.value(row);
}

void ValueListEditor::setItemProp(int row, const ItemProp &prop)
{
    if (row < 0 || row >= count())
        return;
    m_props[row] = prop;
    // Flags are recomputed, so a new readOnly or editStyle applies from the next edit on.
    updateFlags(row);
}

bool ValueListEditor::hasInputFocus() const
{
    return ownsWidget(QApplication::focusWidget());
}

bool ValueListEditor::ownsWidget(const QWidget *widget) const
{
    // Walks past window boundaries too: the drop-down list is a window of its own.
    for (; widget; widget = widget->parentWidget()) {
        if (widget == this)
            return true;
    }
    return false;
}

void ValueListEditor::commitPendingEdit()
{
    // With no open editor the view is not in EditingState and nothing is committed. commitData
    // reaches applyEditedValue through the delegate's setModelData.
    if (state() != EditingState)
        return;
    // The current cell is always in the value column, so its index widget is the open editor.
    QWidget *edit = indexWidget(currentIndex());
    if (!edit)
        return;
    commitData(edit);
    closeEditor(edit, QAbstractItemDelegate::NoHint);
}

void ValueListEditor::setDrawCellHandler(DrawCellHandler handler)
{
    m_drawCell = std::move(handler);
    // Repaints at once so the new handler applies to every visible cell.
    viewport()->update();
}

void ValueListEditor::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Commits the value being edited in the previous cell, if any.
    QTableWidget::currentChanged(current, previous);
    // A click or key move onto a key cell is redirected to the value cell of the same row. The
    // nested currentChanged that setCurrentIndex causes does the validate check, so this call
    // returns early.
    if (current.isValid() && current.column() == 0) {
        // The key column is fixed: the current cell stays in the value column.
        setCurrentIndex(current.sibling(current.row(), 1));
        return;
    }
    // Moving within the pending row keeps it pending. Moving to another row, or to no valid index
    // (row -1), emits validate for it.
    if (m_pendingValidateRow >= 0 && current.row() != m_pendingValidateRow)
        emitPendingValidate();
}

void ValueListEditor::applyEditedValue(int row, const QString &text)
{
    if (row < 0 || row >= count() || value(row) == text)
        return;
    // At most one row is ever pending. Example: with row 2 pending and row 5 edited, validate
    // fires for row 2, then row 5 becomes pending.
    if (m_pendingValidateRow >= 0 && m_pendingValidateRow != row)
        emitPendingValidate();
    m_pendingValidateRow = row;
    setValue(row, text);
}

void ValueListEditor::emitPendingValidate()
{
    const int row = m_pendingValidateRow;
    // Cleared before emitting, so a handler that moves the current cell or the focus cannot emit
    // the same row again.
    m_pendingValidateRow = -1;
    // A row that has been removed since it was marked is dropped without a signal.
    if (row >= 0 && row < count())
        Q_EMIT validate(row, key(row), value(row));
}

void ValueListEditor::updateFlags(int row)
{
    const ItemProp prop = itemProp(row);
    Qt::ItemFlags valueFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!prop.readOnly || prop.editStyle == EditStyle::PickList)
        valueFlags |= Qt::ItemIsEditable;
    // Key cells are never selectable or editable.
    item(row, 0)->setFlags(Qt::ItemIsEnabled);
    item(row, 1)->setFlags(valueFlags);
}

void ValueListEditor::showPlaceholderRow()
{
    // Leaves exactly one row whether the table had one or none. Its cells are enabled only, so the
    // placeholder can be neither selected nor edited, and m_props is untouched, so count() stays
    // 0.
    setRowCount(1);
    for (int column = 0; column < 2; ++column) {
        auto *cell = new QTableWidgetItem();
        cell->setFlags(Qt::ItemIsEnabled);
        setItem(0, column, cell);
    }
}

void ValueListEditor::paintCell(QPainter *painter, const QRect &rect, const QModelIndex &index,
                                bool selected)
{
    const bool focused = hasInputFocus();
    // Inactive colours are used whenever the focus is outside the editor, so a selection is
    // highlighted only while the grid or its editor has the focus.
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    const QPalette &colors = palette();
    Cell cell{index.column(),          index.row(), rect,     selected,
              index == currentIndex(), QColor(),    QColor(), nullptr};
    if (cell.column == 0) {
        cell.brushColor = colors.color(group, QPalette::Button);
        cell.textColor = colors.color(group, QPalette::ButtonText);
    } else if (selected && focused) {
        cell.brushColor = colors.color(group, QPalette::Highlight);
        cell.textColor = colors.color(group, QPalette::HighlightedText);
    } else {
        cell.brushColor = colors.color(group, QPalette::Base);
        cell.textColor = colors.color(group, QPalette::Text);
    }
    const QString text = index.data().toString();
    // Captures cell by reference, so whatever a handler changes in rect or the colours before
    // calling drawDefault is honoured. It can be called only inside the handler, while cell is
    // alive.
    cell.drawDefault = [painter, &cell, text] {
        painter->save();
        painter->setClipRect(cell.rect);
        painter->fillRect(cell.rect, cell.brushColor);
        painter->setPen(cell.textColor);
        // Clipping keeps long text inside the cell.
        painter->drawText(cell.rect.adjusted(TextIndent, 2, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    };
    // A handler replaces the default drawing entirely: nothing is drawn unless it calls
    // drawDefault or paints the cell itself.
    if (m_drawCell)
        m_drawCell(cell);
    else
        cell.drawDefault();
}

bool ValueListEditor::onKeyBoundary(const QPoint &position) const
{
    // True within GripReach pixels of the value column's left edge, on either side. Example: with
    // the value column at x=120, x from 117 to 123 takes hold.
    return std::abs(position.x() - columnViewportPosition(1)) <= GripReach;
}

void ValueListEditor::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton && onKeyBoundary(position)) {
        // Where the pointer took hold relative to the boundary, kept so that the column keeps that
        // distance from the pointer while it is dragged.
        m_keyGripOffset = position.x() - columnViewportPosition(1);
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void ValueListEditor::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (m_keyGripOffset >= 0) {
        // The new key width is the pointer's x minus the grip offset minus the key column's left
        // edge. It is clamped so the value column keeps NarrowestColumn pixels, and the max keeps
        // the range valid on a viewport narrower than twice that. Example: viewport 300, pointer
        // 150, offset 1, key column at 0 gives a width of 149.
        const int widest = std::max(NarrowestColumn, viewport()->width() - NarrowestColumn);
        setColumnWidth(0, std::clamp(position.x() - m_keyGripOffset - columnViewportPosition(0),
                                     NarrowestColumn, widest));
        event->accept();
        return;
    }
    // The split cursor shows only while hovering with no button held, which the viewport's mouse
    // tracking makes possible.
    if (event->buttons() == Qt::NoButton && onKeyBoundary(position))
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    QTableWidget::mouseMoveEvent(event);
}

void ValueListEditor::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button's release ends a drag; the base class then never sees a release for a
    // press it did not see either.
    if (m_keyGripOffset >= 0 && event->button() == Qt::LeftButton) {
        m_keyGripOffset = -1;
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

bool ValueListEditor::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.data().toString();
        // Only key cells whose text plus TextIndent is wider than the column, so is drawn cut off,
        // get the tip. The rectangle passed hides the tip once the pointer leaves the cell.
        if (index.isValid() && index.column() == 0 &&
            fontMetrics().horizontalAdvance(text) + TextIndent > columnWidth(0)) {
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
            return true;
        }
    }
    return QTableWidget::viewportEvent(event);
}
