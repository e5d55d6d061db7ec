#pragma once

#include "app/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of korvel-batch, parsed but not yet checked against the
// program folder: whether a profile or a parameter exists is the caller's
// to find out.
struct BatchArguments
{
    enum class Action { Convert, ListProfiles, ShowProfile, Help, Version };

    // One "--set PARAMETER=VALUE".
    struct Setting
    {
        QString parameter;
        QString value;
    };

    Action action = Action::Convert;
    // Empty: what the preferences choose.
    QString profile;
    QString outputDir;
    std::optional<bool> overwrite;
    QList<Setting> settings;
    // Time texts applied to every task; empty leaves the task as added.
    QString startTime;
    QString endTime;
    bool dryRun = false;
    // Go on with the interrupted run the journal records.
    bool resume = false;
    // Where the run's journal is; empty: in the output folder, named for
    // the run.
    QString journal;
    bool json = false;
    // Tasks converted at once; 0: as many as the machine has cores.
    int jobs = 1;
    // Files probed at once; 0: as many as the machine has cores.
    int probeJobs = 0;
    // Seconds of video per chunk when a long file is converted in chunks;
    // 0: never; unset: the preferences say.
    std::optional<int> chunkLength;
    // This process converts the tasks shardIndex, shardIndex + shardCount,
    // ... (counted from 1) of the expanded list.
    int shardIndex = 1;
    int shardCount = 1;
    // Files, folders, or a .tmp list file first, as the program takes them.
    QStringList paths;

    // True when the task at index (counted from 0, in the order the paths
    // expand to) belongs to this process's shard.
    bool InShard(int index) const { return index % shardCount == shardIndex - 1; }

    // One option as everything that knows of it sees it: the parser,
    // --help, the manual page and the shell completion are all made from
    // Options(), so a new option is one row there (and its field above).
    struct Option
    {
        // What the shell completes the option's value with.
        enum class Completion { None, ProfileName, Folder, File };

        const char *name;      // "--profile"
        const char *valueName; // "NAME"; nullptr for an option without value
        const char *help;      // one sentence or two, without line breaks
        Completion completion;
        // Takes the value (empty for an option without one) into arguments;
        // the usage error's line when the value is refused, else empty.
        QString (*apply)(BatchArguments &arguments, const QString &value);
    };
    // Every option, in the order --help lists them.
    static const QList<Option> &Options();
    // "--": what follows are paths, even when they begin with "--".
    static QString EndOfOptionsHelp();
    // The one line of usage and the paragraph that says what the tool does.
    static QString Usage();
    static QString Description();
    // The exit statuses with their meaning, from 0 up.
    struct ExitStatus
    {
        QString status; // "0", or a rule such as "128 + N"
        QString meaning;
    };
    static const QList<ExitStatus> &ExitStatuses();

    // arguments: the command line without the program's name. A failure is
    // a usage error in one line that names the argument at fault.
    static Result<BatchArguments> Parse(const QStringList &arguments);
    static QString HelpText();
};
