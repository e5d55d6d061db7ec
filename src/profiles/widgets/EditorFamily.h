#pragma once

#include "ValueListEditor.h"

#include <QList>
#include <QObject>

#include <functional>

class QAbstractButton;
class QWidget;

// The value list editors of one window, as the user sees them together:
// how their cells are drawn, the repaint of all of them when one is
// pressed, and collapsing each under its header panel.
class EditorFamily : public QObject
{
    Q_OBJECT

public:
    explicit EditorFamily(QObject *parent);

    // Adds an editor in the window's repaint order: its cells are drawn by
    // DrawCell, and a press in it repaints every editor of the family.
    void Add(ValueListEditor *editor);
    // Repaints every editor and its in-place edit, in the order added, so
    // each draws its current key for where the focus now is.
    void RepaintAll() const;

    // The cell colours of the family: a fixed parameter's value in silver
    // (a pick parameter's stays black, although its row is read-only); the
    // current value on the window colour, never the selection colour; the
    // current row's key on blue while the editor has the focus, else black
    // on the window colour.
    static void DrawCell(const ValueListEditor *editor, ValueListEditor::Cell &cell);

    // One click on an editor's collapse button: collapses or expands the
    // editor by the button's caption and shows the other caption.
    static void ToggleCollapse(ValueListEditor *editor, QAbstractButton *button);
    // Shows caption ("-" or "+") on the collapse button of the editor titled
    // title; its accessible name and tip say what a click does.
    static void ShowCollapseCaption(QAbstractButton *button, const QString &caption,
                                    const QString &title);
    // Calls handler on every double click on widget.
    static void OnDoubleClick(QWidget *widget, std::function<void()> handler);

private:
    QList<ValueListEditor *> m_editors;
};
