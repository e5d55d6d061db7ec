#pragma once

#include <QString>

// The heights of a parameter editor under its collapse button. A shown row
// takes its default height of 17 pixels and one of grid line.
namespace EditorHeights {

constexpr int DefaultRowHeight = 17;

// The height a profile load gives an editor with that many rows; an editor
// without rows still shows one empty row.
int Loaded(int rows);

// One click on a collapse button: the editor's new height and the button's
// new caption. "+" (collapsed) expands to every grid row and its line plus
// one pixel and shows "-"; any other caption collapses to 1 pixel (not 0)
// and shows "+".
struct Toggle
{
    int height;
    QString caption;
};
Toggle Toggled(const QString &caption, int gridRows);

} // namespace EditorHeights
