#include "BatchTool.h"

#include "BatchConsole.h"
#include "app/CommandLinePaths.h"
#include "app/InputTypes.h"
#include "app/NameBytes.h"
#include "app/Paths.h"
#include "app/Preferences.h"
#include "convert/ConversionBatch.h"
#include "convert/EncoderProcess.h"
#include "profiles/EncoderArgs.h"
#include "profiles/ParameterSetting.h"
#include "profiles/ProfileCatalogue.h"
#include "tasks/MediaProbe.h"
#include "tasks/OutputOptions.h"
#include "tasks/TaskSources.h"
#include "tasks/TaskTable.h"
#include "tasks/TimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Names and values in messages: on one line, and nothing in them acts on a
// terminal.
QString quoted(const QString &text)
{
    return u'"' + NameBytes::Printable(text) + u'"';
}

// A word a POSIX shell takes back as it stands, so a dry run's lines can be
// pasted into one. A word with control characters takes bash's $'...' form,
// so the line stays one line and shows them.
QString shellWord(const QString &word)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,/:@%");
    const bool safe = !word.isEmpty() && std::all_of(word.begin(), word.end(),
                                                     [](QChar c) { return plain.contains(c); });
    if (safe)
        return word;
    QString escaped = word;
    if (NameBytes::Printable(word) == word) {
        escaped.replace(u'\'', QStringLiteral("'\\''"));
        return u'\'' + escaped + u'\'';
    }
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("$'") + NameBytes::Printable(escaped) + u'\'';
}

const char *sortTitle(int sort)
{
    switch (sort) {
    case ParameterSort::Video:
        return "Video";
    case ParameterSort::Audio:
        return "Audio";
    default:
        return "Advanced";
    }
}

} // namespace

BatchTool::BatchTool(ProgramPlaces places, std::FILE *out, std::FILE *err)
    : m_places(std::move(places)), m_encoderPath(m_places.EncoderPath()), m_out(out), m_err(err)
{
}

void BatchTool::Warn(const QString &text)
{
    std::fprintf(m_err, "korvel-batch: %s\n", text.toLocal8Bit().constData());
    std::fflush(m_err);
}

int BatchTool::Usage(const QString &problem)
{
    Warn(problem);
    std::fprintf(m_err, "Try 'korvel-batch --help' for more information.\n");
    return UsageError;
}

int BatchTool::Run(const QStringList &arguments, const QHash<QString, QString> &unnamable)
{
    m_unnamable = unnamable;
    const BatchArguments::ParseResult parsed = BatchArguments::Parse(arguments);
    if (!parsed.ok())
        return Usage(parsed.error);
    switch (parsed.arguments.action) {
    case BatchArguments::Action::Help:
        std::fprintf(m_out, "%s", BatchArguments::HelpText().toLocal8Bit().constData());
        return Converted;
    case BatchArguments::Action::Version:
        std::fprintf(m_out, "korvel-batch (Korvel WMV Video Converter) %s\n",
                     QCoreApplication::applicationVersion().toLocal8Bit().constData());
        return Converted;
    case BatchArguments::Action::ListProfiles:
        return ListProfiles();
    case BatchArguments::Action::ShowProfile:
        return ShowProfile(parsed.arguments.profile);
    case BatchArguments::Action::Convert:
        break;
    }
    return Convert(parsed.arguments);
}

int BatchTool::ListProfiles()
{
    for (const QString &name : ProfileCatalogue::ProfileNames(m_places.ProfileDirs()))
        std::fprintf(m_out, "%s\n", name.toLocal8Bit().constData());
    return Converted;
}

QString BatchTool::FindProfile(const QString &name) const
{
    const QStringList names = ProfileCatalogue::ProfileNames(m_places.ProfileDirs());
    if (names.contains(name))
        return name;
    for (const QString &installed : names) {
        if (installed.compare(name, Qt::CaseInsensitive) == 0)
            return installed;
    }
    return {};
}

int BatchTool::ShowProfile(const QString &name)
{
    const QString found = FindProfile(name);
    if (found.isEmpty())
        return Usage(QStringLiteral("no profile %1; --list-profiles lists them").arg(quoted(name)));
    const ProfileReadResult read =
        ReadProfile(ProfileCatalogue::ProfilePath(m_places.ProfileDirs(), found));
    if (!read.ok())
        return Usage(read.error);
    QString text = QStringLiteral("%1 (output .%2)\n").arg(found, read.profile.type);
    const EditorValues shown = EditorValues::ShownAfterLoad(read.profile);
    for (int sort : ParameterSort::All) {
        QString section;
        for (const ProfileParameter &p : read.profile.parameters) {
            if (p.sort != sort)
                continue;
            section += QStringLiteral("  %1 = %2").arg(p.name, p.shownValue());
            switch (p.kind()) {
            case ProfileParameter::Kind::Pick:
                section +=
                    QStringLiteral("  (one of: %1)").arg(p.captions().join(QStringLiteral(", ")));
                break;
            case ProfileParameter::Kind::Free:
                section += QStringLiteral("  (any text)");
                break;
            case ProfileParameter::Kind::Fixed:
                section += QStringLiteral("  (fixed)");
                break;
            }
            // What the caption stands for on the encoder's command line: a
            // profile from elsewhere hides nothing behind a harmless word.
            const QString arguments = ParameterArguments(p, shown).trimmed();
            section += arguments.isEmpty() ? QStringLiteral("  gives no argument")
                                           : QStringLiteral("  gives: ") + arguments;
            section += u'\n';
        }
        if (!section.isEmpty())
            text += QLatin1String(sortTitle(sort)) + QStringLiteral(":\n") + section;
    }
    std::fprintf(m_out, "%s", text.toLocal8Bit().constData());
    return Converted;
}

BatchTool::Added BatchTool::AddTasks(const BatchArguments &arguments, const QString &outputExt,
                                     TaskTable &tasks, BatchConsole &console)
{
    Added added;
    const auto skip = [&](const QString &shownPath, const QString &reason) {
        console.ReportSkipped(shownPath, reason);
        ++added.skipped;
    };
    const CommandLinePaths commandLine =
        CommandLinePaths::FromArguments(arguments.paths, m_unnamable);
    if (!commandLine.error.isEmpty())
        skip(arguments.paths.value(0), commandLine.error);
    const QString unnamableReason = QStringLiteral(
        "its name is not UTF-8, so the program cannot open it; rename it to convert it");
    for (const QString &shown : commandLine.unnamable)
        skip(shown, unnamableReason);
    const QStringList inputExts = InputTypes::InputExts();
    for (const QString &path : commandLine.paths) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            skip(path, QStringLiteral("no such file or folder"));
        else if (!info.isReadable() || (info.isDir() && !info.isExecutable()))
            skip(path, QStringLiteral("it cannot be read (permission denied)"));
        else if (TaskSources::Classify(path, inputExts) == TaskSources::PathKind::Skipped)
            skip(path, QStringLiteral("not a supported video file"));
    }

    // The whole list first, then this shard's part of it: every process of
    // a sharded run numbers the tasks alike.
    const TaskSources::Expansion expansion = TaskSources::ExpandPaths(commandLine.paths, inputExts);
    for (const QString &shown : expansion.unnamable)
        skip(shown, unnamableReason);
    TaskTable all;
    for (const QString &file : expansion.files)
        all.AppendTask(file);
    added.listed = all.Count();
    for (int index = 0; index < all.Count(); ++index) {
        if (arguments.InShard(index))
            tasks.Append(all.Row(index)[0]);
    }

    const bool trimmed = !arguments.startTime.isEmpty() || !arguments.endTime.isEmpty();
    // A dry run prints command lines, and without trimming nothing in them
    // comes from a file's length: a task that spans its whole file gets no
    // trim options, known or not. Probing thousands of files for nothing
    // would take minutes.
    const bool probing = trimmed || !arguments.dryRun;
    const auto probeProcess = EncoderProcess::Create();
    bool probeFailureShown = false;
    for (int row = 0; row < tasks.Count(); ++row) {
        if (Interruption()) {
            added.interrupted = true;
            return added;
        }
        const QString file = tasks.Row(row)[0];
        const ProbeResult probe =
            probing ? MediaProbe::Run(*probeProcess, m_encoderPath, file) : ProbeResult();
        // Every file would fail the same way: said once.
        if (!probe.failure.isEmpty() && !probeFailureShown) {
            Warn(probe.failure);
            probeFailureShown = true;
        }
        tasks.SetItemData(row, TaskRecord::WholeRow,
                          TaskRecord::ForNewTask(file, probe, outputExt));
        if (!trimmed)
            continue;
        // The window's output editor checks typed times by the same rule.
        ltvItemData task;
        tasks.GetItemData(row, TaskRecord::WholeRow, task);
        const ltvItemData trimmed = OutputOptions::Validate(
            task, task.NewName + task.NewExt,
            arguments.startTime.isEmpty() ? task.StartTime : arguments.startTime,
            arguments.endTime.isEmpty() ? task.EndTime : arguments.endTime);
        if ((!arguments.startTime.isEmpty() &&
             trimmed.StartSec != TimeTextToSeconds(arguments.startTime)) ||
            (!arguments.endTime.isEmpty() &&
             trimmed.EndSec != TimeTextToSeconds(arguments.endTime)))
            Warn(QStringLiteral("%1: the times do not fit its length %2; converting %3 to %4")
                     .arg(quoted(file), task.Length, trimmed.StartTime, trimmed.EndTime));
        for (int selector : OutputOptions::WrittenSelectors)
            tasks.SetItemData(row, selector, trimmed);
    }
    return added;
}

int BatchTool::Convert(const BatchArguments &arguments)
{
    PreferencesFile preferencesFile(m_places);
    MainPreferences preferences;
    preferences.outputPath = m_places.DefaultOutputDir();
    if (!preferencesFile.ReadMain(&preferences))
        Warn(preferencesFile.errorString());

    const QStringList installed = ProfileCatalogue::ProfileNames(m_places.ProfileDirs());
    QString profileName;
    if (!arguments.profile.isEmpty()) {
        profileName = FindProfile(arguments.profile);
        if (profileName.isEmpty())
            return Usage(QStringLiteral("--profile %1: no such profile; --list-profiles lists them")
                             .arg(quoted(arguments.profile)));
    } else if (installed.isEmpty()) {
        return Usage(QStringLiteral("no profiles are installed in %1")
                         .arg(quoted(m_places.ProfileDirs().join(QStringLiteral("\" or \"")))));
    } else {
        const int index = preferences.profile;
        profileName = installed.value(index >= 0 && index < installed.size() ? index : 0);
    }
    const ProfileReadResult read =
        ReadProfile(ProfileCatalogue::ProfilePath(m_places.ProfileDirs(), profileName));
    if (!read.ok())
        return Usage(read.error.isEmpty()
                         ? QStringLiteral("cannot read the profile %1").arg(quoted(profileName))
                         : read.error);
    EditorValues shown = EditorValues::ShownAfterLoad(read.profile);
    for (const BatchArguments::Setting &setting : arguments.settings) {
        const QString error =
            ApplyParameterSetting(read.profile, shown, setting.parameter, setting.value);
        if (!error.isEmpty())
            return Usage(QStringLiteral("--set %1: %2")
                             .arg(quoted(setting.parameter + u'=' + setting.value), error));
    }
    const QString argumentText = BuildEncoderArgs(read.profile, shown);
    const QString outputExt = u'.' + read.profile.type;

    const QString outputDir =
        arguments.outputDir.isEmpty() ? preferences.outputPath : arguments.outputDir;
    if (const auto shown = m_unnamable.constFind(outputDir); shown != m_unnamable.cend())
        return Usage(QStringLiteral("the output folder %1 has a name that is not UTF-8, which the "
                                    "program cannot open")
                         .arg(quoted(*shown)));
    if (!QFileInfo(outputDir).isDir())
        return Usage(QStringLiteral("the output folder %1 does not exist").arg(quoted(outputDir)));

    TaskTable tasks;
    BatchConsole::Options options;
    options.outputDir = EnsureTrailingSeparator(QFileInfo(outputDir).absoluteFilePath());
    options.outputExt = outputExt;
    options.overwrite = arguments.overwrite.value_or(preferences.options.overwrite);
    options.json = arguments.json;
    options.progressLine = !arguments.json && ::isatty(::fileno(m_err));
    BatchConsole console(tasks, options, m_out, m_err);

    const Added added = AddTasks(arguments, outputExt, tasks, console);
    if (added.interrupted)
        return InterruptedBase + Interruption();
    // A run that left out an input never says that all went well.
    const int ending = added.skipped > 0 ? TasksFailed : Converted;
    if (added.listed == 0) {
        Warn(QStringLiteral("no supported video files to convert"));
        return TasksFailed;
    }
    if (tasks.Count() == 0) {
        Warn(QStringLiteral("nothing to convert in this shard"));
        return ending;
    }

    ConversionBatch batch(console);
    batch.SetProcessFactory(&EncoderProcess::Create);
    batch.SetCommandBuilder(&EncoderCommand::Conversion);

    if (arguments.dryRun) {
        for (int row = 0; row < tasks.Count(); ++row) {
            QStringList words{shellWord(m_encoderPath)};
            for (const QString &word : batch.PlanTask(row, argumentText).command.arguments)
                words << shellWord(word);
            std::fprintf(m_out, "%s\n", words.join(u' ').toLocal8Bit().constData());
        }
        return ending;
    }

    console.SetEventHandler([this, &batch] {
        if (Interruption())
            batch.Stop();
    });
    const ConversionBatch::Outcome outcome = batch.Run(m_encoderPath, argumentText);
    console.ReportBatchEnd(outcome == ConversionBatch::Outcome::Cancelled);
    if (outcome == ConversionBatch::Outcome::Cancelled)
        return InterruptedBase + Interruption();
    return outcome == ConversionBatch::Outcome::Completed && batch.FailedCount() == 0 ? ending
                                                                                      : TasksFailed;
}
