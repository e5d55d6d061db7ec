#pragma once

#include "MediaProbe.h"

#include <QString>
#include <QStringList>

#include <functional>

class TaskTable;

// Adds tasks to the task table: one file, a folder's files, the files chosen
// in the open dialog, and paths dropped or named on the command line. Every
// way ends in AddTask's steps, which probe the file and fill the new row.
//
// Each public Add call is one add action. An action of several files lets
// the window handle pending events before each file; it announces that it
// does (so the window can keep other commands away meanwhile), can be
// stopped between two files, and reports a probe that could not run once,
// at its end, however many files failed the same way, together with the
// files that could not be added because no text names them.
class TaskAdding
{
public:
    using ProbeFunction = std::function<ProbeResult(const QString &fileName)>;
    using OutputExtFunction = std::function<QString()>;
    // true before an action first hands events to the window, false when
    // that action has ended.
    using AddingFunction = std::function<void(bool adding)>;
    // The first probe failure (ProbeResult::failure) of an action, and the
    // files it found but could not add.
    using FailureFunction = std::function<void(const QString &message)>;

    // probe runs the encoder on a file; outputExt gives the current output
    // extension.
    TaskAdding(TaskTable &table, const QStringList &inputExts, ProbeFunction probe,
               OutputExtFunction outputExt);
    virtual ~TaskAdding() = default;

    void SetAddingHandler(AddingFunction handler);
    void SetFailureHandler(FailureFunction handler);
    // Runs at every attempt to add a task, duplicate or not.
    void SetAttemptHandler(std::function<void()> handler);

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

    // What the user is told of files that were found but not added.
    static QString UnnamableMessage(const QStringList &unnamable);

    // True while an add action runs. A call to add made meanwhile (from an
    // event the action let through) adds nothing.
    bool IsAdding() const { return m_running; }
    // Ends the running action before its next file; the files added so far
    // stay, and a failure among them is still reported.
    void Stop();
    // As Stop, without the report: whoever would show it is going away.
    void StopQuietly();

private:
    // Runs addFiles as one add action, unless an action already runs.
    void RunAction(const std::function<void()> &addFiles);
    // Lets the window handle its pending events before the next file;
    // false when the action is to end instead.
    bool HandEventsBeforeNextFile();
    void AddOne(const QString &fileName);

    TaskTable &m_table;
    QStringList m_inputExts;
    ProbeFunction m_probe;
    OutputExtFunction m_outputExt;
    AddingFunction m_addingChanged;
    FailureFunction m_reportFailure;
    std::function<void()> m_attempt;

    bool m_running = false;
    // The action has announced itself through m_addingChanged.
    bool m_announced = false;
    bool m_stopped = false;
    bool m_quiet = false;
    QString m_failure;
    QStringList m_unnamable;
};
