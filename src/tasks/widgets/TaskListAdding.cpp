#include "TaskListAdding.h"

#include "TaskListView.h"

#include <QWidget>

TaskListAdding::TaskListAdding(TaskListView *list, QWidget *welcomePanel,
                               const QStringList &inputExts, QString encoderPath,
                               OutputExtFunction outputExt, QObject *parent)
    : TaskAdding(list->Table(), inputExts, std::move(encoderPath), std::move(outputExt), parent),
      m_list(list)
{
    // The welcome panel covers the list until the first file is added, and
    // never comes back.
    connect(this, &TaskAdding::attempted, welcomePanel, &QWidget::hide);
}

void TaskListAdding::AddDroppedPaths(const QStringList &paths, const QStringList &unnamable)
{
    if (!m_list->isEnabled())
        return;
    AddPaths(paths, unnamable);
}
