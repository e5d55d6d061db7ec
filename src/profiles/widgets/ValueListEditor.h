#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class QPainter;

// A two-column grid of key and value per row, the keys fixed and the values
// edited in place, with per-row item properties. Rows are changed only
// through this class's own operations, never through QTableWidget's.
// Until it holds a row the grid shows one empty row that cannot be edited.
class ValueListEditor : public QTableWidget
{
    Q_OBJECT

public:
    enum class EditStyle { Plain, PickList };
    struct ItemProp
    {
        // A read-only row cannot be typed into; with the pick-list style its
        // value can still be chosen from the list.
        bool readOnly = false;
        EditStyle editStyle = EditStyle::Plain;
        QStringList pickList;
    };

    // What a draw handler gets for one cell: the colours the grid has
    // prepared, which it may change before drawing the default way.
    struct Cell
    {
        int column;
        int row;
        QRect rect;
        bool selected;
        bool current; // the editor's current cell
        QColor textColor;
        QColor brushColor;
        // Fills the rectangle with brushColor and draws the text in textColor
        // at 2 pixels from the left and top edges.
        std::function<void()> drawDefault;
    };
    using DrawCellHandler = std::function<void(Cell &cell)>;

    static constexpr int DefaultRowHeight = 17;
    // A row's height with its grid line, the height a shown row takes.
    static constexpr int RowPitch = DefaultRowHeight + 1;

    explicit ValueListEditor(QWidget *parent = nullptr);
    ~ValueListEditor() override;

    // Rows held; the grid always shows at least one.
    int count() const { return int(m_props.size()); }
    QString key(int row) const;
    QString value(int row) const;
    void setValue(int row, const QString &value);
    // The first row whose key equals key with letter case ignored, or -1.
    int findRow(const QString &key) const;
    // Empty when no row has that key.
    QString valueOf(const QString &key) const;
    // Appends a row when none has that key.
    void setValueOf(const QString &key, const QString &value);
    int appendRow(const QString &key, const QString &value);
    void deleteRow(int row);
    // Removes every row, from the last to the first.
    void clearRows();

    ItemProp itemProp(int row) const;
    void setItemProp(int row, const ItemProp &prop);

    // True when the grid or its in-place editor has the input focus.
    bool hasInputFocus() const;
    // Whether widget belongs to this editor: the grid, its in-place editor or
    // the editor's drop-down list.
    bool ownsWidget(const QWidget *widget) const;

    // Ends an edit in place as leaving the cell does: what was typed or
    // chosen becomes the row's value. Nothing happens when no cell is edited.
    void commitPendingEdit();

    // Replaces the default drawing of every cell; an empty handler restores it.
    void setDrawCellHandler(DrawCellHandler handler);

Q_SIGNALS:
    // After every change of the rows: a key, a value, a row added or removed.
    void stringsChange();
    // The user has left a value cell whose text they changed, by moving to
    // another row or by taking the input focus out of the editor.
    void validate(int row, const QString &key, const QString &value);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // The boundary between the key and the value column is a grip: the
    // pointer shows it can be dragged, and dragging it sizes the key column
    // while the value column takes the rest. The grid shows no header to
    // drag instead.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A key cut by the column's width shows whole as the cell's tip.
    bool viewportEvent(QEvent *event) override;

private:
    friend class ValueListDelegate;

    void focusMoved(QWidget *old, QWidget *now);
    void applyEditedValue(int row, const QString &text);
    void emitPendingValidate();
    void updateFlags(int row);
    void showPlaceholderRow();
    void paintCell(QPainter *painter, const QRect &rect, const QModelIndex &index, bool selected);
    bool onKeyBoundary(const QPoint &position) const;

    // While the key column's boundary is dragged: where the pointer took it,
    // from the boundary; -1 otherwise.
    int m_keyGripOffset = -1;

    QList<ItemProp> m_props;
    DrawCellHandler m_drawCell;
    int m_pendingValidateRow = -1;
    QMetaObject::Connection m_focusConnection;
};
