/*
 * Gives a window's value list editors shared cell colours and a shared repaint: each added editor
 * draws through DrawCell, and a press on any editor's viewport repaints them all so the key
 * highlight follows the focus. A collapse button keeps its editor's title in a dynamic property
 * that ShowCollapseCaption sets and ToggleCollapse reads back. EventHook hangs a handler on one
 * event type of a widget without subclassing it.
 */
#include "EditorFamily.h"

#include "profiles/EditorHeights.h"

#include <QAbstractButton>
#include <QEvent>

namespace {

const QColor FixedValueColor(192, 192, 192);
const QColor CurrentKeyColor(49, 106, 197);
const char *const TitleProperty = "collapsedEditorTitle";

// Calls a handler for every event of one type on a widget, before the
// widget sees it.
class EventHook : public QObject
{
public:
    // Parented to the target, so the hook is deleted with the widget it watches.
    EventHook(QWidget *target, QEvent::Type type, std::function<void()> handler)
        : QObject(target), m_type(type), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_handler();
        // The widget still gets the event; the handler only runs first.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
};

} // namespace

EditorFamily::EditorFamily(QObject *parent) : QObject(parent) {}

void EditorFamily::Add(ValueListEditor *editor)
{
    m_editors.append(editor);
    editor->setDrawCellHandler([editor](ValueListEditor::Cell &cell) { DrawCell(editor, cell); });
    // update() only schedules a paint, so the repaint comes after the press has moved the focus.
    new EventHook(editor->viewport(), QEvent::MouseButtonPress, [this] { RepaintAll(); });
}

void EditorFamily::RepaintAll() const
{
    for (ValueListEditor *editor : m_editors) {
        editor->viewport()->update();
        if (QWidget *edit = editor->indexWidget(editor->currentIndex()))
            edit->update();
    }
}

void EditorFamily::DrawCell(const ValueListEditor *editor, ValueListEditor::Cell &cell)
{
    const QColor window = editor->palette().color(QPalette::Base);
    const ValueListEditor::ItemProp prop = editor->itemProp(cell.row);
    if (cell.column == 1 && prop.readOnly && prop.editStyle != ValueListEditor::EditStyle::PickList)
        cell.textColor = FixedValueColor;
    // Keeps a fixed value silver when it is the current cell below, rather than turning it black.
    const QColor rowText = cell.textColor == FixedValueColor ? FixedValueColor : QColor(Qt::black);
    if (cell.current && cell.column != 0) {
        cell.textColor = rowText;
        cell.brushColor = window;
    }
    // The key cell of the current row, whichever cell of that row is current.
    if (cell.column == 0 && cell.row == editor->currentRow()) {
        if (editor->hasInputFocus()) {
            cell.brushColor = CurrentKeyColor;
        } else {
            cell.textColor = Qt::black;
            cell.brushColor = window;
        }
    }
    cell.drawDefault();
}

void EditorFamily::ToggleCollapse(ValueListEditor *editor, QAbstractButton *button)
{
    // The button's present caption says whether the editor is collapsed now; the height and the
    // next caption follow from it and the row count.
    const EditorHeights::Toggle toggle = EditorHeights::Toggled(button->text(), editor->rowCount());
    editor->setFixedHeight(toggle.height);
    ShowCollapseCaption(button, toggle.caption, button->property(TitleProperty).toString());
}

void EditorFamily::ShowCollapseCaption(QAbstractButton *button, const QString &caption,
                                       const QString &title)
{
    button->setProperty(TitleProperty, title);
    button->setText(caption);
    // "+" shows on a collapsed editor, so a click expands it.
    const QString action =
        caption == QLatin1String("+") ? QStringLiteral("Expand ") : QStringLiteral("Collapse ");
    button->setAccessibleName(action + title);
    button->setToolTip(action + title);
}

void EditorFamily::OnDoubleClick(QWidget *widget, std::function<void()> handler)
{
    new EventHook(widget, QEvent::MouseButtonDblClick, std::move(handler));
}
