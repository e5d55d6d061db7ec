#pragma once

#include "tasks/TaskAdding.h"

class QWidget;
class TaskListView;

// The adding of tasks as the main window does it: into the task list's
// table, hiding the welcome panel at the first attempt, and ignoring drops
// while the list is disabled (a conversion runs).
class TaskListAdding : public TaskAdding
{
    Q_OBJECT

public:
    TaskListAdding(TaskListView *list, QWidget *welcomePanel, const QStringList &inputExts,
                   QString encoderPath, OutputExtFunction outputExt, QObject *parent = nullptr);

    // As AddPaths, but nothing while the list is disabled.
    void AddDroppedPaths(const QStringList &paths, const QStringList &unnamable = {});

private:
    TaskListView *m_list;
};
