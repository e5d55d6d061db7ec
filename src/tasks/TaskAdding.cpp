#include "TaskAdding.h"

#include "TaskSources.h"
#include "TaskTable.h"
#include "app/InputTypes.h"
#include "app/Paths.h"

#include <QCoreApplication>

#include <utility>

TaskAdding::TaskAdding(TaskTable &table, const QStringList &inputExts, ProbeFunction probe,
                       OutputExtFunction outputExt)
    : m_table(table), m_inputExts(inputExts), m_probe(std::move(probe)),
      m_outputExt(std::move(outputExt))
{
}

void TaskAdding::SetAttemptHandler(std::function<void()> handler)
{
    m_attempt = std::move(handler);
}

void TaskAdding::SetAddingHandler(AddingFunction handler)
{
    m_addingChanged = std::move(handler);
}

void TaskAdding::SetFailureHandler(FailureFunction handler)
{
    m_reportFailure = std::move(handler);
}

void TaskAdding::AddTask(const QString &fileName)
{
    RunAction([&] { AddOne(fileName); });
}

void TaskAdding::AddDirectory(const QString &folder)
{
    const QString prefix = EnsureTrailingSeparator(folder);
    const QString inputMask = InputTypes::InputMask(m_inputExts);
    const QStringList names = TaskSources::ListInputFiles(folder, inputMask);
    RunAction([&] {
        m_unnamable = TaskSources::ListUnnamableFiles(folder, inputMask);
        for (const QString &name : names) {
            if (!HandEventsBeforeNextFile())
                return;
            AddOne(prefix + name);
        }
    });
}

void TaskAdding::AddChosenFiles(const QStringList &names)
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

void TaskAdding::AddPaths(const QStringList &paths, const QStringList &unnamable)
{
    RunAction([&] {
        const TaskSources::Expansion expansion = TaskSources::ExpandPaths(paths, m_inputExts);
        m_unnamable = unnamable + expansion.unnamable;
        for (const QString &file : expansion.files) {
            if (!HandEventsBeforeNextFile())
                return;
            AddOne(file);
        }
    });
}

void TaskAdding::Stop()
{
    if (m_running)
        m_stopped = true;
}

void TaskAdding::StopQuietly()
{
    if (!m_running)
        return;
    m_stopped = true;
    m_quiet = true;
}

void TaskAdding::RunAction(const std::function<void()> &addFiles)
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
    m_unnamable.clear();

    addFiles();

    m_running = false;
    if (std::exchange(m_announced, false) && m_addingChanged)
        m_addingChanged(false);
    QStringList report;
    if (!m_failure.isEmpty())
        report << std::exchange(m_failure, QString());
    if (!m_unnamable.isEmpty())
        report << UnnamableMessage(std::exchange(m_unnamable, {}));
    if (!report.isEmpty() && !m_quiet && m_reportFailure)
        m_reportFailure(report.join(QStringLiteral("\n\n")));
}

QString TaskAdding::UnnamableMessage(const QStringList &unnamable)
{
    return QStringLiteral("These files were not added: their names are not UTF-8, so the "
                          "program cannot open them. Rename them to convert them.\n") +
           unnamable.join(u'\n');
}

bool TaskAdding::HandEventsBeforeNextFile()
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

void TaskAdding::AddOne(const QString &fileName)
{
    if (m_attempt)
        m_attempt();
    if (m_table.AppendTask(fileName) < 0)
        return;
    const ProbeResult probe = m_probe(fileName);
    if (m_failure.isEmpty())
        m_failure = probe.failure;
    // The probe handles no events, but should it ever, the row may have
    // moved or gone meanwhile: write to the row that now has the caption.
    const int row = m_table.IndexOfCaption(fileName);
    if (row < 0)
        return;
    m_table.SetItemData(row, TaskRecord::WholeRow,
                        TaskRecord::ForNewTask(fileName, probe, m_outputExt()));
}
