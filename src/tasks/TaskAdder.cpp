#include "TaskAdder.h"

#include "TaskListView.h"
#include "TaskSources.h"
#include "app/InputTypes.h"
#include "app/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include <utility>

TaskAdder::TaskAdder(TaskListView *list, QWidget *welcomePanel, const QStringList &inputExts,
                     ProbeFunction probe, OutputExtFunction outputExt)
    : m_list(list), m_welcomePanel(welcomePanel), m_inputExts(inputExts),
      m_inputMask(InputTypes::InputMask(inputExts)), m_probe(std::move(probe)),
      m_outputExt(std::move(outputExt))
{
}

void TaskAdder::SetAddingHandler(AddingFunction handler)
{
    m_addingChanged = std::move(handler);
}

void TaskAdder::SetFailureHandler(FailureFunction handler)
{
    m_reportFailure = std::move(handler);
}

void TaskAdder::AddTask(const QString &fileName)
{
    RunAction([&] { AddOne(fileName); });
}

void TaskAdder::AddDirectory(const QString &folder)
{
    RunAction([&] { AddFolderFiles(folder); });
}

void TaskAdder::AddChosenFiles(const QStringList &names)
{
    if (names.isEmpty())
        return;
    RunAction([&] {
        for (qsizetype i = 1; i < names.size(); ++i) {
            if (!HandEventsBeforeNextFile())
                return;
            AddOne(names[i]);
        }
        if (HandEventsBeforeNextFile())
            AddOne(names.first());
    });
}

void TaskAdder::AddPaths(const QStringList &paths)
{
    RunAction([&] {
        for (const QString &path : paths) {
            switch (TaskSources::Classify(path, m_inputExts)) {
            case TaskSources::PathKind::Folder:
                AddFolderFiles(QFileInfo(path).absoluteFilePath());
                break;
            case TaskSources::PathKind::SupportedFile:
                if (HandEventsBeforeNextFile())
                    AddOne(QFileInfo(path).absoluteFilePath());
                break;
            case TaskSources::PathKind::Skipped:
                break;
            }
            if (m_stopped)
                return;
        }
    });
}

void TaskAdder::AddDroppedPaths(const QStringList &paths)
{
    if (!m_list->isEnabled())
        return;
    AddPaths(paths);
}

void TaskAdder::Stop()
{
    if (m_running)
        m_stopped = true;
}

void TaskAdder::StopQuietly()
{
    if (!m_running)
        return;
    m_stopped = true;
    m_quiet = true;
}

void TaskAdder::RunAction(const std::function<void()> &addFiles)
{
    // Between two files the window handles events, and one of them may ask
    // to add more (a drop queued earlier): the rows would interleave.
    if (m_running)
        return;
    m_running = true;
    m_announced = false;
    m_stopped = false;
    m_quiet = false;
    m_failure.clear();

    addFiles();

    m_running = false;
    if (std::exchange(m_announced, false) && m_addingChanged)
        m_addingChanged(false);
    const QString failure = std::exchange(m_failure, QString());
    if (!failure.isEmpty() && !m_quiet && m_reportFailure)
        m_reportFailure(failure);
}

bool TaskAdder::HandEventsBeforeNextFile()
{
    if (m_stopped)
        return false;
    if (!m_announced) {
        m_announced = true;
        if (m_addingChanged)
            m_addingChanged(true);
    }
    // The window repaints and takes input between two probes.
    QCoreApplication::processEvents();
    return !m_stopped;
}

void TaskAdder::AddOne(const QString &fileName)
{
    m_welcomePanel->hide();
    if (m_list->IndexOfCaption(fileName) >= 0)
        return;
    m_list->AppendRow(fileName);
    const ProbedMedia probe = m_probe(fileName);
    if (m_failure.isEmpty())
        m_failure = probe.Failure;
    // The probe handles no events, but should it ever, the row may have
    // moved or gone meanwhile: write to the row that now has the caption.
    const int row = m_list->IndexOfCaption(fileName);
    if (row < 0)
        return;
    m_list->SetItemData(row, TaskRecord::WholeRow,
                        TaskRecord::ForNewTask(fileName, probe, m_outputExt()));
}

void TaskAdder::AddFolderFiles(const QString &folder)
{
    const QString prefix = EnsureTrailingSeparator(folder);
    for (const QString &name : TaskSources::ListInputFiles(folder, m_inputMask)) {
        if (!HandEventsBeforeNextFile())
            return;
        AddOne(prefix + name);
    }
}
