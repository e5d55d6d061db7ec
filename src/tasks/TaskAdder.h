#pragma once

#include "TaskRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TaskListView;

// Adds tasks to the task list: one file, a folder's files, the files chosen
// in the open dialog, and paths dropped or named on the command line. Every
// way ends in AddTask, which probes the file and fills the new row.
class TaskAdder
{
public:
    using ProbeFunction = std::function<ProbedMedia(const QString &fileName)>;
    using OutputExtFunction = std::function<QString()>;

    // welcomePanel is hidden by the first attempt to add a task. probe runs
    // the encoder on a file; outputExt gives the current output extension.
    TaskAdder(TaskListView *list, QWidget *welcomePanel, const QStringList &inputExts,
              ProbeFunction probe, OutputExtFunction outputExt);

    // Appends a row for fileName unless a row has exactly that caption;
    // neither the file's existence nor its type is checked.
    void AddTask(const QString &fileName);
    // A task for each supported file directly in folder, in name order,
    // letting the window handle pending events before each file.
    void AddDirectory(const QString &folder);
    // The open dialog's names: the second to the last in their order, then
    // the first.
    void AddChosenFiles(const QStringList &names);
    // Folders add their files, existing supported files are added, the rest
    // is skipped. Paths are taken whole, whatever their length.
    void AddPaths(const QStringList &paths);
    // As AddPaths, but nothing while the list is disabled (a conversion runs).
    void AddDroppedPaths(const QStringList &paths);

private:
    TaskListView *m_list;
    QWidget *m_welcomePanel;
    QStringList m_inputExts;
    QString m_inputMask;
    ProbeFunction m_probe;
    OutputExtFunction m_outputExt;
};
