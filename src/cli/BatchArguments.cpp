#include "BatchArguments.h"

#include "tasks/OutputOptions.h"
#include "tasks/TimeText.h"

#include <QRegularExpression>

namespace {

// Options that take a value, given as "--name VALUE" or "--name=VALUE".
const QStringList ValueOptions = {QStringLiteral("--profile"),     QStringLiteral("--output"),
                                  QStringLiteral("--set"),         QStringLiteral("--start"),
                                  QStringLiteral("--end"),         QStringLiteral("--shard"),
                                  QStringLiteral("--show-profile")};

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// "K/N" with 1 <= K <= N.
bool parseShard(const QString &text, int *index, int *count)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    *index = match.captured(1).toInt();
    *count = match.captured(2).toInt();
    return *count >= 1 && *index >= 1 && *index <= *count;
}

} // namespace

BatchArguments::ParseResult BatchArguments::Parse(const QStringList &arguments)
{
    ParseResult result;
    BatchArguments &parsed = result.arguments;
    auto fail = [&result](const QString &error) {
        result.error = error;
        return result;
    };

    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            // A lone "-" is a name like any other.
            parsed.paths << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }

        QString name = argument;
        std::optional<QString> value;
        if (const qsizetype equals = argument.indexOf(u'='); equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        }
        if (ValueOptions.contains(name)) {
            if (!value) {
                if (i + 1 >= arguments.size())
                    return fail(QStringLiteral("%1 needs a value").arg(name));
                value = arguments[++i];
            }
        } else if (value) {
            return fail(QStringLiteral("%1 takes no value").arg(name));
        }

        if (name == QLatin1String("--profile")) {
            parsed.profile = *value;
        } else if (name == QLatin1String("--output")) {
            if (value->isEmpty())
                return fail(QStringLiteral("--output needs a folder"));
            parsed.outputDir = *value;
        } else if (name == QLatin1String("--set")) {
            const qsizetype equals = value->indexOf(u'=');
            if (equals <= 0)
                return fail(
                    QStringLiteral("--set %1: expected PARAMETER=VALUE").arg(quoted(*value)));
            parsed.settings.append({value->left(equals), value->mid(equals + 1)});
        } else if (name == QLatin1String("--start") || name == QLatin1String("--end")) {
            if (TimeTextToSeconds(*value) < 0)
                return fail(QStringLiteral("%1 %2: not a time such as 00:01:30 or 00:01:30.5")
                                .arg(name, quoted(*value)));
            (name == QLatin1String("--start") ? parsed.startTime : parsed.endTime) = *value;
        } else if (name == QLatin1String("--shard")) {
            if (!parseShard(*value, &parsed.shardIndex, &parsed.shardCount))
                return fail(QStringLiteral("--shard %1: expected K/N with 1 <= K <= N")
                                .arg(quoted(*value)));
        } else if (name == QLatin1String("--show-profile")) {
            parsed.action = Action::ShowProfile;
            parsed.profile = *value;
        } else if (name == QLatin1String("--overwrite")) {
            parsed.overwrite = true;
        } else if (name == QLatin1String("--rename")) {
            parsed.overwrite = false;
        } else if (name == QLatin1String("--dry-run")) {
            parsed.dryRun = true;
        } else if (name == QLatin1String("--json")) {
            parsed.json = true;
        } else if (name == QLatin1String("--list-profiles")) {
            parsed.action = Action::ListProfiles;
        } else if (name == QLatin1String("--help")) {
            parsed.action = Action::Help;
            return result;
        } else if (name == QLatin1String("--version")) {
            parsed.action = Action::Version;
            return result;
        } else {
            return fail(QStringLiteral("unknown option %1").arg(name));
        }
    }
    if (parsed.action == Action::Convert && parsed.paths.isEmpty())
        return fail(QStringLiteral("no files, folders or .tmp list given to convert"));
    // The same two times for every file: a part that is empty for one is
    // empty for all, and would give nothing but empty files.
    if (!parsed.startTime.isEmpty() && !parsed.endTime.isEmpty() &&
        OutputOptions::CutsToNothing(TimeTextToSeconds(parsed.startTime),
                                     TimeTextToSeconds(parsed.endTime)))
        return fail(QStringLiteral("--start %1 --end %2: the part to convert must last more than "
                                   "half a second (it is converted in whole seconds)")
                        .arg(quoted(parsed.startTime), quoted(parsed.endTime)));
    return result;
}

QString BatchArguments::HelpText()
{
    return QStringLiteral(
        "Usage: korvel-batch [options] FILE|FOLDER|LIST.tmp ...\n"
        "Converts video files with the converter's profiles, without a window.\n"
        "Files and folders are added as the program adds them: a folder adds its\n"
        "supported files in name order; a first argument ending in .tmp is a list\n"
        "of paths, one per line, and every further argument is ignored.\n"
        "\n"
        "Options:\n"
        "  --profile NAME          the profile to convert with (default: the one the\n"
        "                          preferences select)\n"
        "  --output DIR            the output folder (default: the preferences')\n"
        "  --overwrite             replace existing outputs\n"
        "  --rename                never replace: take a numbered name instead\n"
        "                          (default for both: the preferences)\n"
        "  --set PARAMETER=VALUE   change a parameter of the profile for this run; a\n"
        "                          choice takes one of its captions (repeatable)\n"
        "  --start TIME            start every task at TIME (hh:mm:ss.f)\n"
        "  --end TIME              end every task at TIME\n"
        "  --shard K/N             convert only tasks K, K+N, K+2N, ... of the list\n"
        "  --dry-run               print the encoder command lines, convert nothing\n"
        "  --json                  one JSON object per line for each event\n"
        "  --list-profiles         list the installed profiles\n"
        "  --show-profile NAME     show a profile's parameters, choices and defaults\n"
        "  --help                  show this help\n"
        "  --version               show the version\n"
        "  --                      what follows are paths, even when they begin with --\n"
        "\n"
        "Exit status: 0 every task converted, 1 a task failed or an input was\n"
        "skipped, 2 usage error, 128 + the signal when interrupted (130 Ctrl+C).\n");
}
