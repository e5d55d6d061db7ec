#pragma once

#include "MediaProbe.h"
#include "TaskRecord.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TaskTable;

// What one add action could not do, said once at its end.
struct AddingReport
{
    // The first probe failure (ProbeResult::failure), or empty.
    QString probeFailure;
    // Files found but not added: no text names them (NameBytes::Printable).
    QStringList unnamable;

    bool IsEmpty() const { return probeFailure.isEmpty() && unnamable.isEmpty(); }
    // Both in one message for the window.
    QString Message() const;
};

// Adds tasks to the task table: one file, a folder's files, the files chosen
// in the open dialog, and paths dropped or named on the command line. Each
// public Add call is one add action: its rows are appended at once, in list
// order, by AddTask's rule, and then filled, in the same order, as the
// encoder probes their files: several encoder runs at once, each probing a
// group of files (the first groups small, so that the first rows fill at
// once; later ones larger, each encoder run costing an ffmpeg start). The event loop runs
// meanwhile: an action can be stopped, and reports a probe that could not
// run once, at its end, however many files failed the same way, together
// with the files that could not be added because no text names them.
class TaskAdding : public QObject
{
    Q_OBJECT

public:
    using OutputExtFunction = std::function<QString()>;

    // encoderPath: the encoder program that probes; outputExt gives the
    // current output extension.
    TaskAdding(TaskTable &table, const QStringList &inputExts, QString encoderPath,
               OutputExtFunction outputExt, QObject *parent = nullptr);
    ~TaskAdding() override;

    // Tests stand their own process in for the encoder's.
    void SetProcessFactory(MediaProbe::ProcessFactory factory);
    // How many encoder runs probe at once; as many as the machine has cores
    // unless set.
    void SetProbeJobs(int jobs);
    // How much larger each group of files probed by one encoder run is than
    // the one before, from one file up to the largest group; 2 unless set.
    // A list that needs its rows only ahead of the encodes takes a large
    // factor: fewer runs, each one an ffmpeg start.
    void SetGroupGrowth(int factor) { m_growth = std::max(2, factor); }
    // On: each row is filled at once with what a probe that found nothing
    // gives, and its times (length, size, start and end) again when its
    // file is probed (taskProbed); a stopped action keeps its rows. For a
    // list whose conversions take nothing from the files' times.
    void SetFillFirst(bool fillFirst) { m_fillFirst = fillFirst; }
    // Off: rows are filled at once with what a probe that found nothing
    // gives (a dry run needs no lengths).
    void SetProbing(bool probing) { m_probing = probing; }
    // Which files of an action are added, by their place in its list
    // (counted from 0, duplicates left out): a shard of a list shared by
    // several processes. Every file unless set.
    void SetFilter(std::function<bool(int index)> filter) { m_filter = std::move(filter); }

    // Appends a row for fileName unless a row has exactly that caption;
    // neither the file's existence nor its type is checked.
    void AddTask(const QString &fileName);
    // A task for each supported file directly in folder, in name order.
    void AddDirectory(const QString &folder);
    // The open dialog's names: the second to the last in their order, then
    // the first.
    void AddChosenFiles(const QStringList &names);
    // Folders add their files, existing supported files are added, the rest
    // is skipped. Paths are taken whole, whatever their length. unnamable:
    // paths named in bytes that no text stands for (CommandLinePaths), to
    // be reported with those of the folders.
    void AddPaths(const QStringList &paths, const QStringList &unnamable = {});

    // Puts back the rows of an interrupted batch as they were, without
    // probing: a row whose file has an output in converted (by input file)
    // shows "Complete", the others wait to be converted. A file already
    // listed keeps its row. False, and nothing happens, while an add action
    // runs.
    bool Restore(const QList<TaskRecord::RowTexts> &rows, const QHash<QString, QString> &converted);

    // True while an add action runs. A call to add made meanwhile adds
    // nothing: the rows of two actions would interleave.
    bool IsAdding() const { return m_running; }
    // The files of the last action's list, duplicates left out, whether its
    // filter took them or not.
    int ListedInAction() const { return m_listed; }
    // Ends the running action: no further file is probed, the rows whose
    // probe had not ended go, the files added so far stay, and a failure
    // among them is still reported.
    void Stop();
    // As Stop, without the report: whoever would show it is going away.
    void StopQuietly();

    // What the user is told of files that were found but not added.
    static QString UnnamableMessage(const QStringList &unnamable);

Q_SIGNALS:
    // true when an action begins to probe, false when it has ended.
    void addingChanged(bool adding);
    // At every attempt to add a task, duplicate or not.
    void attempted();
    // A row's record is complete.
    void taskFilled(int row);
    // With SetFillFirst: a filled row's file is probed, its times written.
    void taskProbed(int row);
    // The first probe failure of an action and the files it could not add,
    // when there is either.
    void reported(const AddingReport &report);
    // An action has ended (after addingChanged(false)).
    void finished();

private:
    struct Pending
    {
        QString fileName;
        std::optional<ProbeResult> result; // once it has been probed
    };
    // Files probed by one run of the encoder: m_pending[first, first + count).
    struct Group
    {
        std::size_t first = 0;
        std::size_t count = 0;
        std::unique_ptr<MediaProbe> probe;
    };

    // Appends the rows of one action and starts probing them; nothing while
    // an action runs.
    void RunAction(const QStringList &files, const QStringList &unnamable);
    void StartProbes();
    void GroupFinished(const MediaProbe *probe, const QList<ProbeResult> &results);
    // Writes the results that have come in, in list order.
    void FillRows();
    void EndAction();

    TaskTable &m_table;
    QStringList m_inputExts;
    QString m_encoderPath;
    OutputExtFunction m_outputExt;
    MediaProbe::ProcessFactory m_processFactory;
    int m_jobs;
    int m_growth = 2;
    bool m_probing = true;
    bool m_fillFirst = false;
    std::function<bool(int)> m_filter;

    bool m_running = false;
    // The action has said it probes (addingChanged(true)).
    bool m_announced = false;
    bool m_quiet = false;
    int m_listed = 0;
    std::vector<Pending> m_pending; // the action's rows in list order
    std::size_t m_nextProbe = 0;
    std::size_t m_nextFill = 0;
    std::vector<Group> m_groups; // the probes that run
    int m_groupsStarted = 0;
    AddingReport m_report;
};
