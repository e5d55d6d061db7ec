#include "TaskAdder.h"

#include "TaskListView.h"
#include "TaskSources.h"
#include "app/InputTypes.h"
#include "app/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

TaskAdder::TaskAdder(TaskListView *list, QWidget *welcomePanel, const QStringList &inputExts,
                     ProbeFunction probe, OutputExtFunction outputExt)
    : m_list(list), m_welcomePanel(welcomePanel), m_inputExts(inputExts),
      m_inputMask(InputTypes::InputMask(inputExts)), m_probe(std::move(probe)),
      m_outputExt(std::move(outputExt))
{
}

void TaskAdder::AddTask(const QString &fileName)
{
    m_welcomePanel->hide();
    if (m_list->IndexOfCaption(fileName) >= 0)
        return;
    m_list->AppendRow(fileName);
    const ProbedMedia probe = m_probe(fileName);
    // The probe handles no events, but should it ever, the row may have
    // moved or gone meanwhile: write to the row that now has the caption.
    const int row = m_list->IndexOfCaption(fileName);
    if (row < 0)
        return;
    m_list->SetItemData(row, TaskRecord::WholeRow,
                        TaskRecord::ForNewTask(fileName, probe, m_outputExt()));
}

void TaskAdder::AddDirectory(const QString &folder)
{
    const QString prefix = EnsureTrailingSeparator(folder);
    for (const QString &name : TaskSources::ListInputFiles(folder, m_inputMask)) {
        // The window repaints and takes input between two probes.
        QCoreApplication::processEvents();
        AddTask(prefix + name);
    }
}

void TaskAdder::AddChosenFiles(const QStringList &names)
{
    if (names.isEmpty())
        return;
    for (qsizetype i = 1; i < names.size(); ++i)
        AddTask(names[i]);
    AddTask(names.first());
}

void TaskAdder::AddPaths(const QStringList &paths)
{
    for (const QString &path : paths) {
        switch (TaskSources::Classify(path, m_inputExts)) {
        case TaskSources::PathKind::Folder:
            AddDirectory(QFileInfo(path).absoluteFilePath());
            break;
        case TaskSources::PathKind::SupportedFile:
            AddTask(QFileInfo(path).absoluteFilePath());
            break;
        case TaskSources::PathKind::Skipped:
            break;
        }
    }
}

void TaskAdder::AddDroppedPaths(const QStringList &paths)
{
    if (!m_list->isEnabled())
        return;
    AddPaths(paths);
}
