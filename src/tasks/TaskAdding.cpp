/*
 * Turns a list of files into table rows and fills each row from encoder probes that run side by
 * side. RunAction resets the action's state, appends a row for each new caption and queues it in
 * m_pending. StartProbes keeps up to m_jobs MediaProbe groups running, and each group is larger
 * than the one before. GroupFinished stores a group's results, and FillRows writes them strictly
 * in list order. EndAction closes the action with addingChanged, reported and finished, and Stop
 * drops the probes still running and, unless rows were filled first, the rows they were meant for.
 * m_running spans the whole action, so add calls made meanwhile do nothing.
 */
#include "TaskAdding.h"

#include "TaskSources.h"
#include "TaskTable.h"
#include "app/InputTypes.h"
#include "app/Paths.h"

#include <QSet>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <utility>

TaskAdding::TaskAdding(TaskTable &table, const QStringList &inputExts, QString encoderPath,
                       OutputExtFunction outputExt, QObject *parent)
    : QObject(parent), m_table(table), m_inputExts(inputExts),
      m_encoderPath(std::move(encoderPath)), m_outputExt(std::move(outputExt)),
      m_processFactory(&EncoderProcess::Create), m_jobs(std::max(1, QThread::idealThreadCount()))
{
}

TaskAdding::~TaskAdding() = default;

void TaskAdding::SetProcessFactory(MediaProbe::ProcessFactory factory)
{
    m_processFactory = std::move(factory);
}

void TaskAdding::SetProbeJobs(int jobs)
{
    // A count of 0 or less still allows one encoder run.
    m_jobs = std::max(1, jobs);
}

void TaskAdding::AddTask(const QString &fileName)
{
    RunAction({fileName}, {});
}

bool TaskAdding::Restore(const QList<TaskRecord::RowTexts> &rows,
                         const QHash<QString, QString> &converted)
{
    if (m_running)
        return false;
    for (const TaskRecord::RowTexts &row : rows) {
        const QString &file = row[TaskRecord::CaptionText];
        Q_EMIT attempted();
        // Each caption already in the table keeps its row, which also drops a second copy within
        // rows.
        if (m_table.ContainsCaption(file))
            continue;
        ltvItemData task;
        TaskRecord::ReadRow(row, TaskRecord::WholeRow, task);
        // The status comes from converted, not from the saved row: "Complete" for a file with an
        // output, otherwise the status a new, unprobed task gets.
        task.Status = converted.contains(file) ? StatusText(TaskStatus::Complete)
                                               : TaskRecord::ForNewTask(file, {}, {}).Status;
        const int index = m_table.Append(file);
        m_table.SetItemData(index, TaskRecord::WholeRow, task);
        Q_EMIT taskFilled(index);
    }
    return true;
}

void TaskAdding::AddDirectory(const QString &folder)
{
    const QString prefix = EnsureTrailingSeparator(folder);
    const QString inputMask = InputTypes::InputMask(m_inputExts);
    QStringList files;
    for (const QString &name : TaskSources::ListInputFiles(folder, inputMask))
        files << prefix + name;
    RunAction(files, TaskSources::ListUnnamableFiles(folder, inputMask));
}

void TaskAdding::AddChosenFiles(const QStringList &names)
{
    if (names.isEmpty())
        return;
    // For example, {a, b, c} is added as b, c, a.
    RunAction(names.mid(1) << names.first(), {});
}

void TaskAdding::AddPaths(const QStringList &paths, const QStringList &unnamable)
{
    // Returning here also skips expanding the paths, work that RunAction would discard.
    if (m_running)
        return;
    const TaskSources::Expansion expansion = TaskSources::ExpandPaths(paths, m_inputExts);
    RunAction(expansion.files, unnamable + expansion.unnamable);
}

void TaskAdding::RunAction(const QStringList &files, const QStringList &unnamable)
{
    if (m_running)
        return;
    m_running = true;
    m_quiet = false;
    m_report = AddingReport{QString(), unnamable};
    m_pending.clear();
    m_nextProbe = 0;
    m_nextFill = 0;
    m_groups.clear();
    m_groupsStarted = 0;
    m_listed = 0;

    // The rows come at once, in the order of the list; the same file twice
    // in one list is one task, as it would be added one by one.
    QSet<QString> listed;
    for (const QString &file : files) {
        Q_EMIT attempted();
        if (m_table.ContainsCaption(file) || listed.contains(file))
            continue;
        listed.insert(file);
        // The index counts only distinct files not yet in the table, before the filter is asked.
        // With {x, y, x} and x already listed, y gets index 0.
        if (const int index = m_listed++; m_filter && !m_filter(index))
            continue;
        const int row = m_table.AppendTask(file);
        m_pending.push_back(Pending{file, std::nullopt});
        if (m_fillFirst) {
            m_table.SetItemData(row, TaskRecord::WholeRow,
                                TaskRecord::ForNewTask(file, {}, m_outputExt()));
            Q_EMIT taskFilled(row);
        }
    }
    // Without probing, each pending file gets an empty result, so FillRows writes every row now.
    // addingChanged is never sent, because m_announced stays false.
    if (!m_probing) {
        for (Pending &pending : m_pending) {
            ProbeResult nothing;
            pending.result = nothing;
        }
        FillRows();
        EndAction();
        return;
    }
    // Nothing new to add: the action ends at once, still with finished and any unnamable report.
    if (m_pending.empty()) {
        EndAction();
        return;
    }
    m_announced = true;
    Q_EMIT addingChanged(true);
    StartProbes();
}

void TaskAdding::StartProbes()
{
    // 1, 2, 4, ... files per encoder run (with a growth of 2), up to this
    // many: a group's rows fill only when its run ends.
    constexpr std::size_t LargestGroup = 16;
    // With growth 2, group sizes run 1, 2, 4, 8, then 16 from then on, each cut to the files left.
    // With 20 files and 4 jobs, groups of 1, 2, 4 and 8 start; the next one takes the remaining 5.
    while (m_running && int(m_groups.size()) < m_jobs && m_nextProbe < m_pending.size()) {
        std::size_t size = 1;
        for (int i = 0; i < m_groupsStarted && size < LargestGroup; ++i)
            size *= std::size_t(m_growth);
        size = std::min({size, LargestGroup, m_pending.size() - m_nextProbe});
        ++m_groupsStarted;
        QStringList files;
        for (std::size_t i = m_nextProbe; i < m_nextProbe + size; ++i)
            files << m_pending[i].fileName;
        Group &group = m_groups.emplace_back(
            Group{m_nextProbe, size, std::make_unique<MediaProbe>(m_processFactory)});
        m_nextProbe += size;
        MediaProbe *probe = group.probe.get();
        connect(
            probe, &MediaProbe::groupFinished, this,
            [this, probe](const QList<ProbeResult> &results) { GroupFinished(probe, results); });
        probe->StartGroup(m_encoderPath, files);
    }
}

void TaskAdding::GroupFinished(const MediaProbe *probe, const QList<ProbeResult> &results)
{
    const auto group = std::find_if(m_groups.begin(), m_groups.end(),
                                    [probe](const Group &g) { return g.probe.get() == probe; });
    // After Stop the groups are gone, so a late signal finds no group and is ignored.
    if (!m_running || group == m_groups.end())
        return;
    for (std::size_t i = 0; i < group->count; ++i)
        m_pending[group->first + i].result = results.value(qsizetype(i));
    // The probe is still inside its own signal here, so it is deleted later by the event loop
    // rather than at once.
    group->probe.release()->deleteLater();
    m_groups.erase(group);
    FillRows();
    // Otherwise the freed slot starts the next group.
    if (m_nextFill == m_pending.size())
        EndAction();
    else
        StartProbes();
}

void TaskAdding::FillRows()
{
    // The loop stops at the first file without a result. If group 2 ends before group 1, its rows
    // wait until group 1 has ended too.
    for (; m_nextFill < m_pending.size() && m_pending[m_nextFill].result; ++m_nextFill) {
        const Pending &pending = m_pending[m_nextFill];
        // Only the first failure is kept; the others usually repeat it.
        if (m_report.probeFailure.isEmpty())
            m_report.probeFailure = pending.result->failure;
        // The row may have moved meanwhile: write to the row that now has
        // the caption.
        const int row = m_table.IndexOfCaption(pending.fileName);
        // A row no longer in the table is skipped, but its place still counts as filled.
        if (row < 0)
            continue;
        const ltvItemData probed =
            TaskRecord::ForNewTask(pending.fileName, *pending.result, m_outputExt());
        if (!m_fillFirst) {
            m_table.SetItemData(row, TaskRecord::WholeRow, probed);
            Q_EMIT taskFilled(row);
            continue;
        }
        // The rest of the row may have changed since it was filled (its
        // status, above all).
        namespace SubItem = TaskRecord::SubItem;
        for (int selector :
             {SubItem::Length, SubItem::Size, SubItem::SourceStart, SubItem::SourceEnd,
              SubItem::ClipLength, SubItem::StartTime, SubItem::EndTime})
            m_table.SetItemData(row, selector, probed);
        Q_EMIT taskProbed(row);
    }
}

void TaskAdding::Stop()
{
    if (!m_running)
        return;
    // The probes still running end here, and the rows not yet filled with
    // them (filled first, they stay as they are).
    m_groups.clear();
    // When rows were filled first, the loop starts at the end and removes nothing. Otherwise each
    // row from m_nextFill on is removed.
    for (std::size_t i = m_fillFirst ? m_pending.size() : m_nextFill; i < m_pending.size(); ++i) {
        const int row = m_table.IndexOfCaption(m_pending[i].fileName);
        if (row >= 0)
            m_table.RemoveAt(row);
    }
    m_pending.resize(m_nextFill);
    EndAction();
}

void TaskAdding::StopQuietly()
{
    if (!m_running)
        return;
    m_quiet = true;
    Stop();
}

void TaskAdding::EndAction()
{
    const bool announced = std::exchange(m_announced, false);
    m_running = false;
    m_pending.clear();
    if (announced)
        Q_EMIT addingChanged(false);
    // m_running is already false when these signals go out, so a handler may start the next
    // action, and that action finds a fresh report.
    const AddingReport report = std::exchange(m_report, AddingReport());
    if (!report.IsEmpty() && !m_quiet)
        Q_EMIT reported(report);
    Q_EMIT finished();
}

QString AddingReport::Message() const
{
    QStringList parts;
    if (!probeFailure.isEmpty())
        parts << probeFailure;
    if (!unnamable.isEmpty())
        parts << TaskAdding::UnnamableMessage(unnamable);
    return parts.join(QStringLiteral("\n\n"));
}

QString TaskAdding::UnnamableMessage(const QStringList &unnamable)
{
    return QStringLiteral("These files were not added: their names are not UTF-8, so the "
                          "program cannot open them. Rename them to convert them.\n") +
           unnamable.join(u'\n');
}
