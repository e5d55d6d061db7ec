#include "EditorStack.h"

#include "EditorFamily.h"
#include "ValueListEditor.h"
#include "profiles/EditorHeights.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PanelHeight = 18;

} // namespace

EditorStack::Style EditorStack::MainWindowStyle()
{
    return {216, 95, QColor(91, 172, 242)};
}

EditorStack::Style EditorStack::SettingsDialogStyle()
{
    return {362, 160, QColor()};
}

EditorStack::EditorStack(QScrollArea *scrollBox, const Style &style) : m_style(style)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollBoxContent"));
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch();
    scrollBox->setWidgetResizable(true);
    scrollBox->setWidget(content);
}

ValueListEditor *EditorStack::Add(const char *panelName, const QString &title,
                                  const char *editorName, const QStringList &rows, QLabel **panel,
                                  QToolButton **collapseButton)
{
    auto *header = new QLabel(QStringLiteral("      ") + title);
    header->setObjectName(QLatin1String(panelName));
    header->setFixedHeight(PanelHeight);
    header->setAutoFillBackground(true);
    QPalette colors = header->palette();
    // Roles set outright: left to itself a panel takes its box's.
    if (m_style.panelColor.isValid()) {
        colors.setColor(QPalette::Window, m_style.panelColor);
        header->setBackgroundRole(QPalette::Window);
    } else {
        header->setBackgroundRole(QPalette::Dark);
    }
    // Bold black on either colour: left to itself, a label on the dark
    // shadow colour writes in the light one.
    colors.setColor(QPalette::WindowText, Qt::black);
    header->setForegroundRole(QPalette::WindowText);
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
    editor->setFixedHeight(EditorHeights::Loaded(editor->count()));

    if (collapseButton) {
        auto *button = new QToolButton(header);
        button->setObjectName(QStringLiteral("btn") + title);
        button->setGeometry(5, 3, 12, 12);
        // A style that pads buttons would leave the caption no room in 12
        // pixels; the skin gives these their own small rule.
        button->setProperty("collapseButton", true);
        QFont buttonFont(QStringLiteral("MS Sans Serif"));
        buttonFont.setPixelSize(16);
        buttonFont.setBold(true);
        button->setFont(buttonFont);
        EditorFamily::ShowCollapseCaption(button, QStringLiteral("-"), title);
        *collapseButton = button;
    }

    // Before the closing stretch, which keeps the stack at the top.
    const int at = m_layout->count() - 1;
    m_layout->insertWidget(at, header);
    m_layout->insertWidget(at + 1, editor, 0, Qt::AlignLeft);
    *panel = header;
    return editor;
}
