#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

class ValueListEditor;

// Reads a value-list editor and works it as a user does: by mouse, keys and
// what it draws.
namespace EditorDriver {

QStringList Keys(const ValueListEditor *editor);
QStringList Values(const ValueListEditor *editor);

QRect CellRect(const ValueListEditor *editor, int row, int column);
// The colour of a cell away from its text.
QColor CellColor(ValueListEditor *editor, int row, int column);
// The darkest pixel of a cell: the colour of its text where a stroke covers
// a pixel whole.
QColor TextColor(ValueListEditor *editor, int row, int column);
void ClickCell(ValueListEditor *editor, int row, int column);

// Opens the in-place edit on the value of key with F2 and types text over
// what it shows (an empty text clears it); the edit stays open.
void TypeValue(ValueListEditor *editor, const QString &key, const QString &text);
// Chooses caption from the drop-down list of key's value, as a click on it
// does.
void ChooseValue(ValueListEditor *editor, const QString &key, const QString &caption);

} // namespace EditorDriver
