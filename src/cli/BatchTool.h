#pragma once

#include "BatchArguments.h"
#include "app/ProgramPlaces.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

class BatchConsole;
class TaskTable;
struct Profile;

// korvel-batch from its command line to its exit status: the preferences
// and profiles the window uses (the program folder's, or the user's in an
// installed copy), the task list built by the program's own adding rules,
// and the same batch the window runs.
class BatchTool
{
public:
    // After a signal the status is 128 + its number, as a shell reports it.
    enum ExitStatus { Converted = 0, TasksFailed = 1, UsageError = 2, InterruptedBase = 128 };

    // places: where the encoder, the profiles and the preferences are.
    BatchTool(ProgramPlaces places, std::FILE *out, std::FILE *err);

    // Polled while probing and converting: the signal that asked the run
    // to stop (Ctrl+C, a hang-up, a termination), or 0.
    void SetInterruptCheck(std::function<int()> interrupted)
    {
        m_interrupted = std::move(interrupted);
    }

    // unnamable: the arguments that name no file (ProgramArguments).
    int Run(const QStringList &arguments, const QHash<QString, QString> &unnamable = {});

private:
    int Usage(const QString &problem);
    int ListProfiles();
    int ShowProfile(const QString &name);
    int Convert(const BatchArguments &arguments);
    // The name of the installed profile that name means: itself, or the one
    // name equals with letter case ignored; empty when there is none.
    QString FindProfile(const QString &name) const;
    struct Added
    {
        // Tasks of the whole list, this shard's or not.
        int listed = 0;
        // Arguments, list lines and folder entries that added nothing.
        int skipped = 0;
        bool interrupted = false;
    };
    // Adds the tasks of this run's shard and probes them; says which inputs
    // added nothing through console.
    Added AddTasks(const BatchArguments &arguments, const QString &outputExt, TaskTable &tasks,
                   BatchConsole &console);
    int Interruption() const { return m_interrupted ? m_interrupted() : 0; }
    void Warn(const QString &text);

    ProgramPlaces m_places;
    QString m_encoderPath;
    std::FILE *m_out;
    std::FILE *m_err;
    std::function<int()> m_interrupted;
    QHash<QString, QString> m_unnamable;
};
