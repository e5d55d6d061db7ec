/*
 * Parses the batch tool's command line against a single option table. Each row holds a name, a
 * value placeholder (null for a flag), help text, a completion kind and an apply function that
 * stores the value into a BatchArguments or returns an error text. Parse makes one pass over the
 * arguments, sorting them into paths and options, then checks the whole result. HelpText walks the
 * same table and the exit status table, so a row added there is both accepted and listed in
 * --help.
 */
#include "BatchArguments.h"

#include "BatchTool.h"
#include "app/NameBytes.h"
#include "tasks/OutputOptions.h"
#include "tasks/TimeText.h"

#include <QRegularExpression>

namespace {

struct Shard
{
    int index;
    int count;
};

// "K/N" with 1 <= K <= N.
std::optional<Shard> parseShard(const QString &text)
{
    // Nine digits at most keeps toInt within an int. "2/4" gives {2, 4}, "01/3" gives {1, 3}, and
    // "0/3", "5/4" and "2/" are refused.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const Shard shard{match.captured(1).toInt(), match.captured(2).toInt()};
    if (shard.count < 1 || shard.index < 1 || shard.index > shard.count)
        return std::nullopt;
    return shard;
}

// A whole number from 0 to a few thousand.
std::optional<int> parseCount(const QString &text)
{
    // Four digits at most, so 0 to 9999. "-1", "" and "12345" are refused, and what 0 means is
    // left to each option.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,4}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.toInt();
}

// What --start and --end take: a time text, and not before the file begins.
bool isTime(const QString &text)
{
    // A time text that converts to a negative number of seconds is refused along with text that
    // does not convert at all.
    const std::optional<double> seconds = TimeTextToSeconds(text);
    return seconds && *seconds >= 0;
}

QString timeError(const char *name, const QString &value)
{
    return QStringLiteral("%1 %2: not a time such as 00:01:30 or 00:01:30.5")
        .arg(QLatin1String(name), NameBytes::Quoted(value));
}

using Option = BatchArguments::Option;
using Completion = BatchArguments::Option::Completion;

// The options, one row each, in the order --help lists them.
const QList<Option> OptionTable = {
    {"--profile", "NAME",
     "the profile to convert with (default: the one the preferences select); letter case is "
     "ignored",
     Completion::ProfileName,
     [](BatchArguments &a, const QString &value) {
         // An apply returns an empty string on success; any other text is the error Parse fails
         // with. A later --profile or --show-profile replaces the name an earlier one stored.
         a.profile = value;
         return QString();
     }},
    {"--output", "DIR", "the output folder (default: the preferences')", Completion::Folder,
     [](BatchArguments &a, const QString &value) {
         // Catches "--output=", which Parse hands over as an empty value rather than taking the
         // next argument.
         if (value.isEmpty())
             return QStringLiteral("--output needs a folder");
         a.outputDir = value;
         return QString();
     }},
    {"--overwrite", nullptr, "replace existing outputs (default: the preferences)",
     Completion::None,
     [](BatchArguments &a, const QString &) {
         // --overwrite and --rename write the same field, so whichever comes last on the command
         // line wins.
         a.overwrite = true;
         return QString();
     }},
    {"--rename", nullptr, "never replace: take a numbered name instead (default: the preferences)",
     Completion::None,
     [](BatchArguments &a, const QString &) {
         a.overwrite = false;
         return QString();
     }},
    {"--set", "PARAMETER=VALUE",
     "change a parameter of the profile for this run; a choice takes one of its captions "
     "(repeatable)",
     Completion::None,
     [](BatchArguments &a, const QString &value) {
         // Splits at the first "=", so "a=b=c" gives parameter "a" with value "b=c". A result of 0
         // or less refuses both "novalue" and "=x", while "a=" is kept with an empty value.
         const qsizetype equals = value.indexOf(u'=');
         if (equals <= 0)
             return QStringLiteral("--set %1: expected PARAMETER=VALUE")
                 .arg(NameBytes::Quoted(value));
         // Each --set is appended in the order given, and repeats of one parameter are all kept.
         a.settings.append({value.left(equals), value.mid(equals + 1)});
         return QString();
     }},
    {"--start", "TIME", "start every task at TIME (hh:mm:ss.f)", Completion::None,
     [](BatchArguments &a, const QString &value) {
         // Only the form is checked here; whether the start and end together leave anything is
         // checked after the loop, once both are known.
         if (!isTime(value))
             return timeError("--start", value);
         // Kept as the text given, not as seconds.
         a.startTime = value;
         return QString();
     }},
    {"--end", "TIME", "end every task at TIME", Completion::None,
     [](BatchArguments &a, const QString &value) {
         if (!isTime(value))
             return timeError("--end", value);
         a.endTime = value;
         return QString();
     }},
    {"--shard", "K/N", "convert only tasks K, K+N, K+2N, ... of the list", Completion::None,
     [](BatchArguments &a, const QString &value) {
         const std::optional<Shard> shard = parseShard(value);
         if (!shard)
             return QStringLiteral("--shard %1: expected K/N with 1 <= K <= N")
                 .arg(NameBytes::Quoted(value));
         a.shardIndex = shard->index;
         a.shardCount = shard->count;
         return QString();
     }},
    {"--jobs", "N",
     "convert up to N tasks at once (default 1; 0: as many as the machine has cores)",
     Completion::None,
     [](BatchArguments &a, const QString &value) {
         // 0 is stored as it is; what it means is spelled out in the help text.
         const std::optional<int> jobs = parseCount(value);
         if (!jobs)
             return QStringLiteral("--jobs %1: expected a number of 0 or more")
                 .arg(NameBytes::Quoted(value));
         a.jobs = *jobs;
         return QString();
     }},
    {"--chunk-length", "SECONDS",
     "convert every file longer than twice SECONDS in chunks of about SECONDS that start at its "
     "keyframes, spread as tasks over --jobs and --shard, then join them without re-encoding "
     "(default: the preferences' \"Chunk Length\", 0: never)",
     Completion::None,
     [](BatchArguments &a, const QString &value) {
         const std::optional<int> seconds = parseCount(value);
         if (!seconds)
             return QStringLiteral("--chunk-length %1: expected a number of seconds, 0 or more")
                 .arg(NameBytes::Quoted(value));
         a.chunkLength = *seconds;
         return QString();
     }},
    {"--probe-jobs", "N",
     "probe up to N files at once, ahead of the conversions (default 0: as many as the machine "
     "has cores)",
     Completion::None,
     [](BatchArguments &a, const QString &value) {
         const std::optional<int> jobs = parseCount(value);
         if (!jobs)
             return QStringLiteral("--probe-jobs %1: expected a number of 0 or more")
                 .arg(NameBytes::Quoted(value));
         a.probeJobs = *jobs;
         return QString();
     }},
    {"--resume", nullptr,
     "go on with an interrupted run of the same arguments: pass over the tasks it converted "
     "(their outputs still as it left them) and convert the rest; with --journal and no files, "
     "the run that journal records",
     Completion::None,
     [](BatchArguments &a, const QString &) {
         a.resume = true;
         return QString();
     }},
    {"--journal", "FILE",
     "where the run records its progress for --resume (default: a hidden file in the output "
     "folder named for the run)",
     Completion::File,
     [](BatchArguments &a, const QString &value) {
         if (value.isEmpty())
             return QStringLiteral("--journal needs a file");
         a.journal = value;
         return QString();
     }},
    {"--dry-run", nullptr, "print the encoder command lines, convert nothing", Completion::None,
     [](BatchArguments &a, const QString &) {
         a.dryRun = true;
         return QString();
     }},
    {"--json", nullptr, "one JSON object per line for each event", Completion::None,
     [](BatchArguments &a, const QString &) {
         a.json = true;
         return QString();
     }},
    {"--list-profiles", nullptr, "list the installed profiles", Completion::None,
     [](BatchArguments &a, const QString &) {
         // The action options overwrite one another, so the last one given counts. Only --help and
         // --version stop the parse at once.
         a.action = BatchArguments::Action::ListProfiles;
         return QString();
     }},
    {"--show-profile", "NAME", "show a profile's parameters, choices and defaults",
     Completion::ProfileName,
     [](BatchArguments &a, const QString &value) {
         // This also sets the profile, so "--show-profile A --profile B" shows B.
         a.action = BatchArguments::Action::ShowProfile;
         a.profile = value;
         return QString();
     }},
    {"--help", nullptr, "show this help", Completion::None,
     [](BatchArguments &a, const QString &) {
         a.action = BatchArguments::Action::Help;
         return QString();
     }},
    {"--version", nullptr, "show the version", Completion::None,
     [](BatchArguments &a, const QString &) {
         a.action = BatchArguments::Action::Version;
         return QString();
     }},
};

// The first column is text, so the last row can read as the base plus the signal number.
const QList<BatchArguments::ExitStatus> ExitStatusTable = {
    {QString::number(BatchTool::Converted), QStringLiteral("every task converted")},
    {QString::number(BatchTool::TasksFailed),
     QStringLiteral("a task failed or an input was skipped (the others still converted)")},
    {QString::number(BatchTool::UsageError), QStringLiteral("usage error")},
    {QStringLiteral("%1 + N").arg(BatchTool::InterruptedBase),
     QStringLiteral("signal N stopped the run, and the encoder with it (130 for Ctrl+C)")},
};

// Exact, case-sensitive match over the table in order. Abbreviations are not accepted, and the
// pointer refers to a row of the static table.
const Option *findOption(const QString &name)
{
    for (const Option &option : OptionTable) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

// text in lines of at most width characters, broken at blanks; a word longer
// than a line stands alone.
QStringList wrapped(const QString &text, int width)
{
    // Splitting on single blanks and skipping empty parts collapses runs of blanks. With width 10,
    // "aaa bbb cccc" gives "aaa bbb", since 7 + 1 + 4 = 12 would pass 10, and then "cccc".
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The empty-line test puts an overlong word on a line by itself instead of emitting an
        // empty line ahead of it.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// One entry of --help: the option and its value on the left, the text in a
// column of its own.
QString helpEntry(const QString &left, const QString &text)
{
    // The text is wrapped to 79 - 26 = 53 columns. "--chunk-length SECONDS" plus the indent is 24
    // characters, below 25, so it is padded with 2 blanks and its text starts on the same line.
    // From 25 characters on, the text starts on the next line at column 26, so at least two blanks
    // always separate the columns. An empty text leaves just the left part.
    constexpr int Indent = 2;
    constexpr int TextColumn = 26;
    constexpr int LineWidth = 79;
    QString entry = QString(Indent, u' ') + left;
    const QStringList lines = wrapped(text, LineWidth - TextColumn);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 || entry.size() >= TextColumn - 1) {
            entry += u'\n';
            entry += QString(TextColumn, u' ');
        } else {
            entry += QString(TextColumn - entry.size(), u' ');
        }
        entry += lines[i];
    }
    return entry + u'\n';
}

} // namespace

const QList<BatchArguments::Option> &BatchArguments::Options()
{
    return OptionTable;
}

const QList<BatchArguments::ExitStatus> &BatchArguments::ExitStatuses()
{
    return ExitStatusTable;
}

// Listed after the table's rows in --help, because Parse handles "--" itself and it has no row.
QString BatchArguments::EndOfOptionsHelp()
{
    return QStringLiteral("what follows are paths, even when they begin with --");
}

QString BatchArguments::Usage()
{
    return QStringLiteral("korvel-batch [options] FILE|FOLDER|LIST.tmp ...");
}

QString BatchArguments::Description()
{
    return QStringLiteral(
        "Converts video files with the converter's profiles, without a window. Files and "
        "folders are added as the program adds them: a folder adds its supported files in name "
        "order; a first argument ending in .tmp is a list of paths, one per line, and every "
        "further argument is ignored.");
}

Result<BatchArguments> BatchArguments::Parse(const QStringList &arguments)
{
    BatchArguments parsed;
    // Every failure passes through here, so Parse's error is always a single line of text and
    // never a partly filled BatchArguments.
    auto fail = [](const QString &error) {
        return Result<BatchArguments>::Failure(error);
    };

    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Paths and options may be interleaved, and an argument with one dash, such as "-x", is a
        // path. After "--" every argument is a path.
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            // A lone "-" is a name like any other.
            parsed.paths << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }

        // Given as "--name VALUE" or "--name=VALUE".
        QString name = argument;
        std::optional<QString> value;
        // An argument starts with "--", so any "=" stands at position 2 or later and the test
        // holds whenever "=" is present. "--set=a=b" splits into "--set" and "a=b", and
        // "--output=" gives an empty value that is present.
        if (const qsizetype equals = argument.indexOf(u'='); equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        const Option *option = findOption(name);
        // The error names only the text before any "=".
        if (!option)
            return fail(QStringLiteral("unknown option %1").arg(name));
        if (option->valueName) {
            if (!value) {
                // The next argument is taken as it stands, even when it starts with "--":
                // "--profile --json" selects a profile named "--json".
                if (i + 1 >= arguments.size())
                    return fail(QStringLiteral("%1 needs a value").arg(name));
                value = arguments[++i];
            }
        } else if (value) {
            return fail(QStringLiteral("%1 takes no value").arg(name));
        }
        if (const QString error = option->apply(parsed, value.value_or(QString()));
            !error.isEmpty())
            return fail(error);
        // What follows a request for help or the version is not looked at.
        if (parsed.action == Action::Help || parsed.action == Action::Version)
            return parsed;
    }
    // A journal's own arguments stand in for the files.
    if (parsed.action == Action::Convert && parsed.paths.isEmpty() &&
        !(parsed.resume && !parsed.journal.isEmpty()))
        return fail(QStringLiteral("no files, folders or .tmp list given to convert"));
    // The same two times for every file, when both are given: a part that
    // is empty for one is empty for all, and would give nothing but empty
    // files.
    const std::optional<double> start = TimeTextToSeconds(parsed.startTime);
    const std::optional<double> end = TimeTextToSeconds(parsed.endTime);
    // The pair is checked only when both times convert; with one missing, each stands alone.
    if (start && end && OutputOptions::CutsToNothing(*start, *end))
        return fail(
            QStringLiteral("--start %1 --end %2: the part to convert must last more than "
                           "half a second (it is converted in whole seconds)")
                .arg(NameBytes::Quoted(parsed.startTime), NameBytes::Quoted(parsed.endTime)));
    // By now a conversion has paths, or it resumes from a journal; the other actions need no
    // paths.
    return parsed;
}

QString BatchArguments::HelpText()
{
    // Laid out as usage, the description wrapped at 79 columns, one entry per table row in table
    // order, the "--" entry, then the exit statuses joined with "; " and wrapped.
    QString text = QStringLiteral("Usage: ") + Usage() + u'\n';
    text += wrapped(Description(), 79).join(u'\n') + QStringLiteral("\n\nOptions:\n");
    for (const Option &option : OptionTable) {
        QString left = QLatin1String(option.name);
        // Flags have a null placeholder and show their name alone.
        if (option.valueName)
            left += u' ' + QLatin1String(option.valueName);
        text += helpEntry(left, QLatin1String(option.help));
    }
    text += helpEntry(QStringLiteral("--"), EndOfOptionsHelp());
    QStringList statuses;
    for (const ExitStatus &status : ExitStatusTable)
        statuses << status.status + u' ' + status.meaning;
    text +=
        u'\n' +
        wrapped(QStringLiteral("Exit status: ") + statuses.join(QStringLiteral("; ")) + u'.', 79)
            .join(u'\n') +
        u'\n';
    return text;
}
