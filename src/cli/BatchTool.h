#pragma once

#include "BatchArguments.h"
#include "app/ProgramPlaces.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

class TaskTable;
struct Profile;

// korvel-batch from its command line to its exit status: the preferences
// and profiles the window uses (the program folder's, or the user's in an
// installed copy), the task list built by the program's own adding rules,
// and the same batch the window runs.
class BatchTool
{
public:
    enum ExitStatus { Converted = 0, TasksFailed = 1, UsageError = 2, Interrupted = 130 };

    // places: where the encoder, the profiles and the preferences are.
    BatchTool(ProgramPlaces places, std::FILE *out, std::FILE *err);

    // Polled while probing and converting; true once the user asked to stop
    // (Ctrl+C).
    void SetInterruptCheck(std::function<bool()> interrupted)
    {
        m_interrupted = std::move(interrupted);
    }

    int Run(const QStringList &arguments);

private:
    int Usage(const QString &problem);
    int ListProfiles();
    int ShowProfile(const QString &name);
    int Convert(const BatchArguments &arguments);
    // The name of the installed profile that name means: itself, or the one
    // name equals with letter case ignored; empty when there is none.
    QString FindProfile(const QString &name) const;
    // Adds the tasks of this run's shard and probes them; false when the
    // user interrupted.
    bool AddTasks(const BatchArguments &arguments, const QString &outputExt, TaskTable &tasks);
    bool UserInterrupted() const { return m_interrupted && m_interrupted(); }
    void Warn(const QString &text);

    ProgramPlaces m_places;
    QString m_encoderPath;
    std::FILE *m_out;
    std::FILE *m_err;
    std::function<bool()> m_interrupted;
};
