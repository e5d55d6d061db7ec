#include "TaskAdder.h"

#include "TaskListView.h"

#include <QWidget>

TaskAdder::TaskAdder(TaskListView *list, QWidget *welcomePanel, const QStringList &inputExts,
                     ProbeFunction probe, OutputExtFunction outputExt)
    : TaskAdding(list->Table(), inputExts, std::move(probe), std::move(outputExt)), m_list(list)
{
    // The welcome panel covers the list until the first file is added, and
    // never comes back.
    SetAttemptHandler([welcomePanel] { welcomePanel->hide(); });
}

void TaskAdder::AddDroppedPaths(const QStringList &paths)
{
    if (!m_list->isEnabled())
        return;
    AddPaths(paths);
}
