#pragma once

#include <QColor>
#include <QStringList>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ValueListEditor;

// Header panels and value list editors stacked from the top of a scroll box,
// each editor under its panel; a change of an editor's height moves
// everything below it.
class EditorStack
{
public:
    struct Style
    {
        int editorWidth;
        int keyWidth;
        // An invalid colour: the palette's button-shadow colour.
        QColor panelColor;
    };
    static Style MainWindowStyle();
    static Style SettingsDialogStyle();

    EditorStack(QScrollArea *scrollBox, const Style &style);

    // Adds a panel captioned with the title after six blanks and under it an
    // editor holding rows with empty values, as high as its rows. When
    // collapseButton is given, the panel holds a "-" button for collapsing
    // the editor.
    ValueListEditor *Add(const char *panelName, const QString &title, const char *editorName,
                         const QStringList &rows, QLabel **panel,
                         QToolButton **collapseButton = nullptr);

private:
    Style m_style;
    QVBoxLayout *m_layout;
};
