#pragma once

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
    bool json = false;
    // This process converts the tasks shardIndex, shardIndex + shardCount,
    // ... (counted from 1) of the expanded list.
    int shardIndex = 1;
    int shardCount = 1;
    // Files, folders, or a .tmp list file first, as the program takes them.
    QStringList paths;

    // True when the task at index (counted from 0, in the order the paths
    // expand to) belongs to this process's shard.
    bool InShard(int index) const { return index % shardCount == shardIndex - 1; }

    struct ParseResult;
    // arguments: the command line without the program's name.
    static ParseResult Parse(const QStringList &arguments);
    static QString HelpText();
};

struct BatchArguments::ParseResult
{
    BatchArguments arguments;
    // A usage error in one line that names the argument at fault; empty
    // when the command line is good.
    QString error;

    bool ok() const { return error.isEmpty(); }
};
