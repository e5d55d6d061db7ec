/*
 * Builds the column of editors inside a scroll area. The constructor puts a layout that ends in a
 * stretch into the scroll box. Each Add then places a coloured header label and its value-list
 * editor just above that stretch, so the editors stand in the order they were added.
 */
#include "EditorStack.h"

#include "ValueListEditor.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int PanelHeight = 18;

} // namespace

EditorStack::Style EditorStack::MainWindowStyle()
{
    return {216, 95, QColor(91, 172, 242)};
}

EditorStack::EditorStack(QScrollArea *scrollBox, const Style &style) : m_style(style)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollBoxContent"));
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch();
    // With a resizable widget, the content follows the scroll area's size instead of keeping its
    // own.
    scrollBox->setWidgetResizable(true);
    scrollBox->setWidget(content);
}

ValueListEditor *EditorStack::Add(const char *panelName, const QString &title,
                                  const char *editorName, const QStringList &rows, QLabel **panel)
{
    // The leading blanks indent the title within the coloured strip.
    auto *header = new QLabel(QStringLiteral("      ") + title);
    header->setObjectName(QLatin1String(panelName));
    header->setFixedHeight(PanelHeight);
    header->setAutoFillBackground(true);
    QPalette colors = header->palette();
    colors.setColor(QPalette::Window, m_style.panelColor);
    colors.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(colors);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setBold(true);
    header->setFont(font);

    auto *editor = new ValueListEditor;
    editor->setObjectName(QLatin1String(editorName));
    editor->setFixedWidth(m_style.editorWidth);
    editor->setColumnWidth(0, m_style.keyWidth);
    for (const QString &row : rows)
        editor->appendRow(row, QString());
    // The height is fixed to whole rows: 4 rows give 4 × RowPitch, and no rows still give one
    // row's height.
    editor->setFixedHeight(std::max(editor->count(), 1) * ValueListEditor::RowPitch);

    // Before the closing stretch, which keeps the stack at the top.
    const int at = m_layout->count() - 1;
    m_layout->insertWidget(at, header);
    // AlignLeft keeps the fixed-width editor at the left of the column instead of centred in it.
    m_layout->insertWidget(at + 1, editor, 0, Qt::AlignLeft);
    *panel = header;
    return editor;
}
