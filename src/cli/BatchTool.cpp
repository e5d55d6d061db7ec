/*
 * Runs the korvel-batch command. It answers help, version, --list-profiles and --show-profile at
 * once, and otherwise sets up a conversion whose end comes later through signals. Convert reads
 * preferences and the profile, then applies the --set settings. It builds the task table, console,
 * adding and batch, plus a ChunkedRun when the chunk length is above zero, and wires their
 * signals. Rows flow from TaskFilled and TaskProbed into the batch. AddingFinished or
 * ChunksScanned then start the dry run, the scan or the chunked batch. Task and join ends go to
 * the journal, and BatchEnded and JoinsIdle reach Finish, which emits finished at most once.
 */
#include "BatchTool.h"

#include "BatchConsole.h"
#include "ChunkedRun.h"
#include "EncoderContract.h"
#include "app/CommandLinePaths.h"
#include "app/InputTypes.h"
#include "app/NameBytes.h"
#include "app/Paths.h"
#include "app/Preferences.h"
#include "convert/ConversionBatch.h"
#include "process/EncoderProcess.h"
#include "profiles/EncoderArgs.h"
#include "profiles/ParameterSetting.h"
#include "profiles/ProfileCatalogue.h"
#include "tasks/BatchJournal.h"
#include "tasks/MediaProbe.h"
#include "tasks/OutputOptions.h"
#include "tasks/TaskAdding.h"
#include "tasks/TaskSources.h"
#include "tasks/TaskTable.h"
#include "tasks/TimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

namespace {

// A word a POSIX shell takes back as it stands, so a dry run's lines can be
// pasted into one. A word with control characters takes bash's $'...' form,
// so the line stays one line and shows them.
QString shellWord(const QString &word)
{
    // Only words made entirely of these characters are printed bare; every other word is quoted.
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,/:@%");
    // An empty word is never bare: it becomes '' so that it still counts as one argument.
    const bool safe = !word.isEmpty() && std::all_of(word.begin(), word.end(),
                                                     [](QChar c) { return plain.contains(c); });
    if (safe)
        return word;
    QString escaped = word;
    // Single quotes can't hold a single quote, so each one closes the quote, adds an escaped quote
    // and opens it again: it's becomes 'it'\''s'.
    if (NameBytes::Printable(word) == word) {
        escaped.replace(u'\'', QStringLiteral("'\\''"));
        return u'\'' + escaped + u'\'';
    }
    // Inside $'...', backslash and quote are escaped before Printable runs, so only the word's own
    // backslashes and quotes are doubled.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("$'") + NameBytes::Printable(escaped) + u'\'';
}

// True when a time given on the command line is not what the task kept:
// the kept text is the given time as the row shows it, to the tenth, unless
// the time did not fit. No time given: nothing to keep.
bool timeMoved(const QString &given, const QString &kept)
{
    if (given.isEmpty())
        return false;
    // A given time that does not parse counts as moved. One that parses to s seconds counts as
    // moved only when SecondsToTimeText(s) differs from the kept text.
    const std::optional<double> seconds = TimeTextToSeconds(given);
    return !seconds || SecondsToTimeText(*seconds) != kept;
}

void markRow(QList<bool> &rows, int row)
{
    // Rows can be filled out of order: with size 2 and row 5 the list grows to 6, and rows 2 to 4
    // stay false until they are marked.
    if (row >= rows.size())
        rows.resize(row + 1, false);
    rows[row] = true;
}

const char *sortTitle(int sort)
{
    // Any sort other than Video and Audio is titled Advanced.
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

// The encoder path is worked out once, here, and the same path is used for every start, dry-run
// line and check.
BatchTool::BatchTool(ProgramPlaces places, std::FILE *out, std::FILE *err, QObject *parent)
    : QObject(parent), m_places(std::move(places)), m_encoderPath(m_places.EncoderPath()),
      m_out(out), m_err(err)
{
}

// The batch, the adding and their console go before the table they work on.
BatchTool::~BatchTool()
{
    m_check.reset();
    m_chunked.reset();
    m_batch.reset();
    m_adding.reset();
    m_console.reset();
}

void BatchTool::Warn(const QString &text)
{
    // Each warning carries the program's name and is flushed at once, so it shows up in order with
    // what the other stream prints.
    std::fprintf(m_err, "korvel-batch: %s\n", text.toLocal8Bit().constData());
    std::fflush(m_err);
}

int BatchTool::Usage(const QString &problem)
{
    Warn(problem);
    std::fprintf(m_err, "Try 'korvel-batch --help' for more information.\n");
    // Callers return this directly, so each bad argument ends with UsageError.
    return UsageError;
}

void BatchTool::Start(const QStringList &arguments, const QHash<QString, QString> &unnamable)
{
    // These are consulted later: Convert looks up the output folder in them and passes them to
    // CommandLinePaths.
    m_unnamable = unnamable;
    // Run returns a status when it ends at once, or -1 when a conversion goes on; then Finish is
    // reached later from a signal.
    const int status = Run(arguments);
    // Told from the event loop, as every later end is.
    if (status >= 0)
        QMetaObject::invokeMethod(
            this, [this, status] { Finish(status); }, Qt::QueuedConnection);
}

void BatchTool::Finish(int exitStatus)
{
    // std::exchange sets the flag and returns its old value, so a second Finish, for example from
    // an interrupt after the batch ended, does nothing.
    if (std::exchange(m_finished, true))
        return;
    Q_EMIT finished(exitStatus);
}

void BatchTool::Interrupt(int signal)
{
    // Only the first signal counts: the exit status carries that signal, and later ones are
    // ignored.
    if (m_interruption != 0)
        return;
    m_interruption = signal;
    if (m_chunked)
        m_chunked->Stop();
    // The batch first: it reads rows the adding would take away. It stops
    // as the program closes, keeping its journal for --resume.
    if (m_batch && m_batch->IsRunning()) {
        m_batch->StopQuietly();
    } else if (!m_adding || !m_adding->IsAdding()) {
        m_check.reset();
        Finish(InterruptedBase + signal);
    }
    // The adding is stopped in every case, whether or not the batch was running.
    if (m_adding)
        m_adding->StopQuietly();
}

int BatchTool::Run(const QStringList &arguments)
{
    m_commandLine = arguments;
    const Result<BatchArguments> parsed = BatchArguments::Parse(arguments);
    if (!parsed.ok())
        return Usage(parsed.error());
    switch (parsed.value().action) {
    case BatchArguments::Action::Help:
        std::fprintf(m_out, "%s", BatchArguments::HelpText().toLocal8Bit().constData());
        // Help and version are complete answers and return the success status, Converted.
        return Converted;
    case BatchArguments::Action::Version:
        std::fprintf(m_out, "korvel-batch (Korvel WMV Video Converter) %s\n",
                     QCoreApplication::applicationVersion().toLocal8Bit().constData());
        return Converted;
    case BatchArguments::Action::ListProfiles:
        return ListProfiles();
    case BatchArguments::Action::ShowProfile:
        return ShowProfile(parsed.value().profile);
    case BatchArguments::Action::Convert:
        break;
    }
    // --resume with no paths goes on with the run recorded in the journal. With paths, Convert
    // runs with resume set, and BeginJournal looks up that run's journal.
    if (parsed.value().resume && parsed.value().paths.isEmpty())
        return ResumeRecordedRun(parsed.value());
    return Convert(parsed.value());
}

int BatchTool::ResumeRecordedRun(const BatchArguments &arguments)
{
    // The path is made absolute before the working folder changes, so it still names the same file
    // afterwards.
    const QString journalPath = QFileInfo(arguments.journal).absoluteFilePath();
    const Result<BatchJournal::Contents> journal = BatchJournal::Read(journalPath);
    if (!journal.ok())
        return Usage(journal.error());
    const Result<BatchArguments> recorded = BatchArguments::Parse(journal.value().commandLine);
    // The recorded command line must parse again as a conversion with paths; anything else can't
    // be resumed.
    if (!recorded.ok() || recorded.value().action != BatchArguments::Action::Convert ||
        recorded.value().paths.isEmpty())
        return Usage(
            QStringLiteral("%1 records no run to go on with").arg(NameBytes::Quoted(journalPath)));
    // Its paths are named as they were in the folder it ran in.
    if (!QDir::setCurrent(journal.value().workingDir))
        return Usage(QStringLiteral("cannot go to the folder the run was started in, %1")
                         .arg(NameBytes::Quoted(journal.value().workingDir)));
    // The journal that BeginJournal writes keeps the original run's command line, not this
    // --resume one, so a later resume still finds the paths.
    m_commandLine = journal.value().commandLine;
    BatchArguments resumed = recorded.value();
    resumed.resume = true;
    resumed.journal = journalPath;
    // How this process reports is asked now, not then.
    resumed.json = arguments.json;
    return Convert(resumed);
}

Result<QHash<QString, QString>> BatchTool::BeginJournal(const QString &profileName)
{
    // Describe takes the output settings from the console and the profile's argument text; the
    // command line and folder are added here.
    BatchJournal::Contents contents =
        BatchJournal::Describe(*m_console, m_argumentText, profileName);
    contents.commandLine = m_commandLine;
    contents.workingDir = QDir::currentPath();

    QString path = m_arguments.journal;
    // Without --journal, the journal file's name comes from everything that decides the outputs.
    // The same arguments then find the same file, and a change, such as shard 1/4 to 2/4, names
    // another. contents.outputDir is joined directly to the file name.
    if (path.isEmpty()) {
        // Whatever decides the outputs names the run.
        QStringList key{
            contents.outputDir,
            contents.outputExt,
            m_argumentText,
            contents.overwrite ? QStringLiteral("overwrite") : QStringLiteral("rename"),
            m_arguments.startTime,
            m_arguments.endTime,
            QStringLiteral("%1/%2").arg(m_arguments.shardIndex).arg(m_arguments.shardCount),
            QStringLiteral("chunks %1").arg(m_chunkLength)};
        // Inputs are made absolute so the key does not depend on how they were written relative to
        // the current folder.
        for (const QString &input : m_arguments.paths)
            key << QFileInfo(input).absoluteFilePath();
        path = contents.outputDir + BatchJournal::RunFileName(key);
    }
    m_journal = std::make_unique<BatchJournal>(QFileInfo(path).absoluteFilePath());
    // The lock is kept in m_runLock for the whole run. If it can't be taken, the error goes back
    // to the caller, which ends the run with a usage error.
    Result<std::unique_ptr<QLockFile>> held = BatchJournal::HoldRun(m_journal->Path());
    if (!held.ok())
        return Result<QHash<QString, QString>>::Failure(held.error());
    m_runLock = std::move(held).value();

    const bool recorded = QFileInfo::exists(m_journal->Path());
    if (m_arguments.resume && recorded) {
        const Result<BatchJournal::Contents> earlier = BatchJournal::Read(m_journal->Path());
        if (!earlier.ok())
            return Result<QHash<QString, QString>>::Failure(earlier.error());
        // Passing over a task is sound only for the run that converted it.
        if (!BatchJournal::ConvertsAlike(earlier.value(), contents))
            return Result<QHash<QString, QString>>::Failure(
                QStringLiteral("%1 records a run with another profile, output folder or "
                               "overwrite setting; --resume goes on with the same run")
                    .arg(NameBytes::Quoted(m_journal->Path())));
        // Only the tasks the earlier run still has converted are carried over. OutputsByInput
        // turns them into the input-to-output map that the batch passes over.
        contents.converted = BatchJournal::StillConverted(earlier.value());
    } else if (m_arguments.resume) {
        m_console->ReportMessage(QStringLiteral("no interrupted run is recorded in %1; converting "
                                                "every task")
                                     .arg(NameBytes::Quoted(m_journal->Path())));
    } else if (recorded) {
        m_console->ReportMessage(QStringLiteral("an interrupted run of these arguments is recorded "
                                                "in %1; it is started again from the beginning "
                                                "(--resume would have gone on with it)")
                                     .arg(NameBytes::Quoted(m_journal->Path())));
    }
    // A run that cannot keep a journal still converts; it only cannot be
    // resumed.
    if (const Result<void> begun = m_journal->Begin(contents); !begun.ok()) {
        m_console->ReportMessage(begun.error());
        // With the journal gone, RecordTaskEnd, JoinEnded and BatchEnded skip their journal steps.
        m_journal.reset();
    }
    return BatchJournal::OutputsByInput(contents.converted);
}

void BatchTool::RecordTaskEnd(const ConversionBatch::TaskEnd &end)
{
    // ChunkedRun hears of every task end. Pieces stop here, and only whole files reach the
    // journal.
    if (m_chunked) {
        // A piece is recorded by its file in the pieces' folder; its file's
        // output, once joined, by the journal.
        m_chunked->TaskEnded(end);
        if (m_pieceRows.contains(end.row))
            return;
        if (end.status == TaskStatus::Complete)
            m_chunked->NoteWritten(end.outputPath);
    }
    if (!m_journal)
        return;
    // A failed write drops the journal; the conversion goes on, but it can no longer be resumed.
    if (const Result<void> recorded = m_journal->TaskEnded(end); !recorded.ok()) {
        m_console->ReportMessage(recorded.error() + QStringLiteral("; this run cannot be resumed"));
        m_journal.reset();
    }
}

int BatchTool::ListProfiles()
{
    // One name per line: the bash completion reads this list to complete profile names.
    for (const QString &name : ProfileCatalogue::ProfileNames(m_places.ProfileDirs()))
        std::fprintf(m_out, "%s\n", name.toLocal8Bit().constData());
    return Converted;
}

int BatchTool::ShowProfile(const QString &name)
{
    // An empty result means no installed profile matched the name.
    const QString found = ProfileCatalogue::FindProfileName(m_places.ProfileDirs(), name);
    if (found.isEmpty())
        return Usage(QStringLiteral("no profile %1; --list-profiles lists them")
                         .arg(NameBytes::Quoted(name)));
    const ProfileReadResult read =
        ReadProfile(ProfileCatalogue::ProfilePath(m_places.ProfileDirs(), found));
    if (!read.ok())
        return Usage(read.error);
    // Each parameter line reads "  name = value", then its kind, then what it gives, for example "
    // (one of: a, b)  gives: -x 1". Sorts with no parameters are left out.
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

void BatchTool::ReportSkippedArguments(const QStringList &paths)
{
    // Every reason goes through this lambda, so each skipped argument is both reported and counted
    // in m_skipped.
    const auto skip = [this](const QString &shownPath, const QString &reason) {
        m_console->ReportSkipped(shownPath, reason);
        ++m_skipped;
    };
    const QStringList inputExts = InputTypes::InputExts();
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A dangling symlink is not "no such file": it goes on to the readability test, which it
        // fails. A folder without execute permission can't be entered, so it counts as unreadable.
        if (!info.exists() && !info.isSymLink())
            skip(path, QStringLiteral("no such file or folder"));
        else if (!info.isReadable() || (info.isDir() && !info.isExecutable()))
            skip(path, QStringLiteral("it cannot be read (permission denied)"));
        else if (TaskSources::Classify(path, inputExts) == TaskSources::PathKind::Skipped)
            skip(path, QStringLiteral("not a supported video file"));
    }
}

void BatchTool::AddingReported(const AddingReport &report)
{
    // Every file would fail the same way: said once.
    if (!report.probeFailure.isEmpty())
        Warn(report.probeFailure);
    for (const QString &shown : report.unnamable) {
        m_console->ReportSkipped(shown, QStringLiteral("its name is not UTF-8, so the program "
                                                       "cannot open it; rename it to convert it"));
        ++m_skipped;
    }
}

void BatchTool::TaskFilled(int row)
{
    // Each filled row is checked against the command line's times. A time not given keeps the
    // row's own, so only the given bound changes.
    if (!m_arguments.startTime.isEmpty() || !m_arguments.endTime.isEmpty()) {
        // The window's output editor checks typed times by the same rule.
        ltvItemData task;
        m_tasks->GetItemData(row, TaskRecord::WholeRow, task);
        const ltvItemData trimmed = OutputOptions::Validate(
            task, task.NewName + task.NewExt,
            m_arguments.startTime.isEmpty() ? task.StartTime : m_arguments.startTime,
            m_arguments.endTime.isEmpty() ? task.EndTime : m_arguments.endTime);
        // The check stores texts only; its numbers are the row's as read.
        if (timeMoved(m_arguments.startTime, trimmed.StartTime) ||
            timeMoved(m_arguments.endTime, trimmed.EndTime))
            Warn(QStringLiteral("%1: the times do not fit its length %2; converting %3 to %4")
                     .arg(NameBytes::Quoted(task.InputFile), task.Length, trimmed.StartTime,
                          trimmed.EndTime));
        // The checked values are written back under each selector the output options write.
        for (int selector : OutputOptions::WrittenSelectors)
            m_tasks->SetItemData(row, selector, trimmed);
    }
    // The row is marked ready before the batch is told, because the batch learns of ready rows
    // through the console's SetReady lambda.
    markRow(m_ready, row);
    if (m_batch)
        m_batch->TasksReady();
}

void BatchTool::TaskProbed(int row)
{
    // Measured rows matter only when fillFirst is off; then the console's SetMeasured lambda reads
    // this list.
    markRow(m_measured, row);
    if (m_batch)
        m_batch->TasksReady();
}

void BatchTool::AddingFinished()
{
    // m_waiting is set only when Convert returns -1, and "finished" is queued, so an adding that
    // ends a run which already returned a status is ignored.
    if (!m_waiting)
        return;
    // When interrupted, the run ends here only if the batch isn't running; otherwise BatchEnded
    // ends it.
    if (m_interruption != 0) {
        if (!m_batch->IsRunning())
            Finish(InterruptedBase + m_interruption);
        return;
    }
    // With chunks, nothing has started yet: the scan comes first, and ChunksScanned carries on.
    if (m_chunked) {
        m_chunked->Scan(*m_tasks);
        return;
    }
    // A plain conversion has been running since Convert and ends through BatchEnded; only a dry
    // run acts here.
    if (m_arguments.dryRun)
        PrintDryRun();
}

void BatchTool::ChunksScanned()
{
    if (m_interruption != 0) {
        Finish(InterruptedBase + m_interruption);
        return;
    }
    // A dry run keeps no journal, so the converted map stays empty.
    QHash<QString, QString> converted;
    if (!m_arguments.dryRun) {
        const Result<QHash<QString, QString>> recorded = BeginJournal(m_profileName);
        if (!recorded.ok()) {
            Finish(Usage(recorded.error()));
            return;
        }
        converted = recorded.value();
    }
    // The list becomes this process's tasks: whole files and pieces.
    TaskTable tasks;
    // The built table is moved into the existing table object instead of replacing it, so the
    // console and adding built on *m_tasks keep the same table.
    const ChunkedRun::Tasks built = m_chunked->Build(*m_tasks, tasks, converted);
    *m_tasks = std::move(tasks);
    // After the rebuild every row counts as filled, and no row waits for a probe.
    m_ready = QList<bool>(m_tasks->Count(), true);
    m_measured.clear();
    m_pieceRows = QSet<int>(built.pieces.keyBegin(), built.pieces.keyEnd());
    m_console->SetPieces(built.pieces);
    for (const QString &note : m_chunked->Notes())
        m_console->ReportMessage(note);
    // A shard can hold none of the tasks; that ends the run with the usual ending status rather
    // than a failure.
    if (m_tasks->Count() == 0) {
        Warn(QStringLiteral("nothing to convert in this shard"));
        Finish(Ending());
        return;
    }
    if (m_arguments.dryRun) {
        PrintDryRun();
        return;
    }
    // An empty string means the pieces' folders exist; the batch starts only after that.
    if (const QString error = m_chunked->MakeFolders(); !error.isEmpty()) {
        Warn(error);
        Finish(TasksFailed);
        return;
    }
    // The outputs that Build reports as made are added to the map, so the batch passes over them
    // as well.
    converted.insert(built.made);
    m_batch->Start(m_encoderPath, m_argumentText, converted);
}

void BatchTool::JoinEnded(const ChunkedRun::JoinEnd &end)
{
    m_console->ReportJoin(end);
    // A join done by another process is neither counted nor recorded here.
    if (end.byAnother)
        return;
    if (!end.joined) {
        // Failed joins are counted so that a completed batch still ends with TasksFailed.
        ++m_joinsFailed;
        return;
    }
    if (m_journal) {
        // The joined output is recorded under the whole file's input, the same key a resume looks
        // up.
        if (const Result<void> recorded = m_journal->RecordConverted(end.inputFile, end.outputPath);
            !recorded.ok()) {
            m_console->ReportMessage(recorded.error() +
                                     QStringLiteral("; this run cannot be resumed"));
            m_journal.reset();
        }
    }
}

void BatchTool::BatchEnded(const ConversionBatch::BatchEnd &end)
{
    // A join started by the last piece still runs: the run ends with it.
    if (m_chunked && m_chunked->IsJoining()) {
        // The end is kept until ChunkedRun goes idle, and then JoinsIdle replays it.
        m_heldEnd = end;
        return;
    }
    // The console hears of the batch end here only with chunks, since Follow was told not to end
    // the run itself in that case.
    if (m_chunked)
        m_console->BatchEnded(end);
    if (m_journal) {
        if (const Result<void> ended = m_journal->BatchEnded(end); !ended.ok())
            m_console->ReportMessage(ended.error());
        else if (!BatchJournal::EndsJournal(end))
            m_console->ReportMessage(QStringLiteral("the run was interrupted; --resume with the "
                                                    "same arguments converts what it did not"));
    }
    switch (end.outcome) {
    case ConversionBatch::Outcome::Cancelled:
        Finish(InterruptedBase + m_interruption);
        return;
    case ConversionBatch::Outcome::StartFailed:
        Finish(TasksFailed);
        return;
    case ConversionBatch::Outcome::Completed:
        // For example, a batch with no failed tasks but one failed join ends with TasksFailed.
        Finish(end.failed > 0 || m_joinsFailed > 0 ? TasksFailed : Ending());
        return;
    }
}

void BatchTool::JoinsIdle()
{
    // The held end is cleared before the replay, so a replay that finds joins running again can
    // hold a new one.
    if (m_heldEnd)
        BatchEnded(*std::exchange(m_heldEnd, std::nullopt));
}

void BatchTool::PrintDryRun()
{
    // One line per task, with the encoder path first and every word shell-quoted, followed by one
    // line per join with chunks.
    for (int row = 0; row < m_tasks->Count(); ++row) {
        QStringList words{shellWord(m_encoderPath)};
        for (const QString &word : m_batch->PlanTask(row, m_argumentText).command.arguments)
            words << shellWord(word);
        std::fprintf(m_out, "%s\n", words.join(u' ').toLocal8Bit().constData());
    }
    if (m_chunked) {
        for (const QStringList &join : m_chunked->JoinArguments()) {
            QStringList words{shellWord(m_encoderPath)};
            for (const QString &word : join)
                words << shellWord(word);
            std::fprintf(m_out, "%s\n", words.join(u' ').toLocal8Bit().constData());
        }
    }
    // Standard output is flushed before the check starts, so the command lines come out before any
    // warning from the check.
    std::fflush(m_out);
    CheckArguments();
}

void BatchTool::CheckArguments()
{
    // The profile's arguments are the same for every task: the encoder
    // program checks them once, as it would before each conversion.
    EncoderCommand command = m_batch->PlanTask(0, m_argumentText).command;
    command.arguments.prepend(QStringLiteral("--dry-run"));
    m_check = EncoderProcess::Create();
    // The buffer is shared by both lambdas and lives as long as their connections.
    auto output = std::make_shared<QByteArray>();
    connect(m_check.get(), &EncoderProcess::outputRead, this,
            [output](const QByteArray &chunk) { output->append(chunk); });
    connect(m_check.get(), &EncoderProcess::finished, this,
            [this, output](const EncoderProcess::ExitStatus &exit) {
                // On failure the last non-empty line of the encoder program's output is the
                // reason. With no output, the reason is the exit status.
                if (exit.crashed || exit.exitCode != 0) {
                    const QStringList lines =
                        QString::fromUtf8(*output).split(u'\n', Qt::SkipEmptyParts);
                    Warn(lines.isEmpty() ? QStringLiteral("the encoder program refused the "
                                                          "arguments (exit status %1)")
                                               .arg(exit.exitCode)
                                         : lines.last());
                    Finish(TasksFailed);
                    return;
                }
                // What the encoder program changes in the arguments to fit
                // the encoders is part of what the dry run shows.
                for (const QString &line : QString::fromUtf8(*output).split(u'\n')) {
                    // Lines starting with EncoderContract::FittedLine are passed on as warnings,
                    // and the run still ends with the usual status.
                    if (line.startsWith(QLatin1String(EncoderContract::FittedLine)))
                        Warn(line);
                }
                Finish(Ending());
            });
    // A check that can't start ends the run at once with TasksFailed.
    if (m_check->Start(m_encoderPath, command) != EncoderProcess::StartResult::Started) {
        Warn(m_check->ErrorString());
        Finish(TasksFailed);
    }
}

int BatchTool::Convert(const BatchArguments &arguments)
{
    m_arguments = arguments;
    PreferencesFile preferencesFile(m_places);
    MainPreferences preferences;
    // The default output folder goes in first, so it stays when the preferences file does not set
    // one.
    preferences.outputPath = m_places.DefaultOutputDir();
    if (!preferencesFile.ReadMain(&preferences))
        Warn(preferencesFile.errorString());

    const QStringList installed = ProfileCatalogue::ProfileNames(m_places.ProfileDirs());
    QString profileName;
    if (!arguments.profile.isEmpty()) {
        profileName = ProfileCatalogue::FindProfileName(m_places.ProfileDirs(), arguments.profile);
        // An explicit --profile must name an installed profile; otherwise the run stops with a
        // usage error.
        if (profileName.isEmpty())
            return Usage(QStringLiteral("--profile %1: no such profile; --list-profiles lists them")
                             .arg(NameBytes::Quoted(arguments.profile)));
    } else if (installed.isEmpty()) {
        return Usage(
            QStringLiteral("no profiles are installed in %1")
                .arg(NameBytes::Quoted(m_places.ProfileDirs().join(QStringLiteral("\" or \"")))));
    } else {
        // The profile the window selects at its next start.
        profileName = installed.value(ProfileCatalogue::StoredProfileIndex(
            installed, preferences.profile, preferences.profileName, m_places.Installed()));
    }
    const ProfileReadResult read =
        ReadProfile(ProfileCatalogue::ProfilePath(m_places.ProfileDirs(), profileName));
    if (!read.ok())
        return Usage(
            read.error.isEmpty()
                ? QStringLiteral("cannot read the profile %1").arg(NameBytes::Quoted(profileName))
                : read.error);
    EditorValues shown = EditorValues::ShownAfterLoad(read.profile);
    for (const BatchArguments::Setting &setting : arguments.settings) {
        // Settings are applied in order, and the first bad one stops the run, quoting it as
        // "parameter=value".
        const QString error =
            ApplyParameterSetting(read.profile, shown, setting.parameter, setting.value);
        if (!error.isEmpty())
            return Usage(
                QStringLiteral("--set %1: %2")
                    .arg(NameBytes::Quoted(setting.parameter + u'=' + setting.value), error));
    }
    // The argument text is built after every setting has been applied, so it holds them all.
    m_argumentText = ProfileArgumentText(read.profile, shown);
    m_profileName = profileName;
    // The chunk length comes from the command line, or else from the preferences; above zero turns
    // on chunked runs.
    m_chunkLength = arguments.chunkLength.value_or(preferences.chunkLength);
    const QString outputExt = u'.' + read.profile.type;

    const QString outputDir =
        arguments.outputDir.isEmpty() ? preferences.outputPath : arguments.outputDir;
    // A folder found in m_unnamable has a name the program can't open, so its shown form is quoted
    // in the error.
    if (const auto shownDir = m_unnamable.constFind(outputDir); shownDir != m_unnamable.cend())
        return Usage(QStringLiteral("the output folder %1 has a name that is not UTF-8, which the "
                                    "program cannot open")
                         .arg(NameBytes::Quoted(*shownDir)));
    if (!QFileInfo(outputDir).isDir())
        return Usage(QStringLiteral("the output folder %1 does not exist")
                         .arg(NameBytes::Quoted(outputDir)));

    m_tasks = std::make_unique<TaskTable>();
    BatchConsole::Options options;
    // Made absolute and ended with a separator, so later code can add file names to it directly.
    options.outputDir = EnsureTrailingSeparator(QFileInfo(outputDir).absoluteFilePath());
    options.outputExt = outputExt;
    options.overwrite = arguments.overwrite.value_or(preferences.options.overwrite);
    options.json = arguments.json;
    // A live progress line is drawn only for text output when standard error is a terminal.
    options.progressLine = !arguments.json && ::isatty(::fileno(m_err));
    m_console = std::make_unique<BatchConsole>(*m_tasks, options, m_out, m_err);

    const Result<CommandLinePaths> commandLine =
        CommandLinePaths::FromArguments(arguments.paths, m_unnamable);
    if (!commandLine.ok()) {
        // The failure is reported against the first path, and the paths it did produce are still
        // checked and added.
        m_console->ReportSkipped(arguments.paths.value(0), commandLine.error());
        ++m_skipped;
    }
    ReportSkippedArguments(commandLine.value().paths);

    m_adding = std::make_unique<TaskAdding>(*m_tasks, InputTypes::InputExts(), m_encoderPath,
                                            [outputExt] { return outputExt; });
    if (arguments.probeJobs > 0)
        m_adding->SetProbeJobs(arguments.probeJobs);
    // No one watches rows fill: after the first file the files are probed
    // in the largest groups, each group one ffmpeg start less beside the
    // encodes.
    m_adding->SetGroupGrowth(16);
    // A dry run prints command lines, and without trimming nothing in them
    // comes from a file's length: a task that spans its whole file gets no
    // trim options, known or not. Probing thousands of files for nothing
    // would take minutes.
    const bool trimmed = !arguments.startTime.isEmpty() || !arguments.endTime.isEmpty();
    // Chunks are planned from every file's length.
    m_adding->SetProbing(trimmed || !arguments.dryRun || m_chunkLength > 0);
    // For the same reason a conversion without trimming need not wait for
    // its file's probe, which only tells its progress the length.
    const bool fillFirst = !trimmed && !arguments.dryRun && m_chunkLength == 0;
    m_adding->SetFillFirst(fillFirst);
    // Every process of a sharded run numbers the whole list alike and takes
    // its own part of it; in chunks, the list of whole files and pieces.
    if (m_chunkLength > 0) {
        ChunkedRun::Settings settings;
        settings.encoderPath = m_encoderPath;
        settings.chunkLength = m_chunkLength;
        settings.argumentText = m_argumentText;
        settings.outputDir = options.outputDir;
        settings.outputExt = outputExt;
        settings.overwrite = options.overwrite;
        // The scan uses --probe-jobs if it is given, otherwise the thread count, and always at
        // least one job.
        settings.scanJobs = arguments.probeJobs > 0 ? arguments.probeJobs
                                                    : std::max(1, QThread::idealThreadCount());
        // The lambda holds its own copy of the arguments, so it stays valid after Convert returns.
        settings.inShard = [shards = arguments](int index) {
            return shards.InShard(index);
        };
        m_chunked = std::make_unique<ChunkedRun>(settings);
        connect(m_chunked.get(), &ChunkedRun::scanned, this, &BatchTool::ChunksScanned);
        connect(m_chunked.get(), &ChunkedRun::joinEnded, this, &BatchTool::JoinEnded);
        connect(m_chunked.get(), &ChunkedRun::idle, this, &BatchTool::JoinsIdle);
    } else {
        // Without chunks, the shard filter decides which listed files become this process's rows.
        m_adding->SetFilter([shards = arguments](int index) { return shards.InShard(index); });
    }
    connect(m_adding.get(), &TaskAdding::reported, this, &BatchTool::AddingReported);
    connect(m_adding.get(), &TaskAdding::taskFilled, this, &BatchTool::TaskFilled);
    connect(m_adding.get(), &TaskAdding::taskProbed, this, &BatchTool::TaskProbed);
    // Queued, so AddingFinished runs only after Convert has returned and set m_waiting.
    connect(m_adding.get(), &TaskAdding::finished, this, &BatchTool::AddingFinished,
            Qt::QueuedConnection);

    m_batch = std::make_unique<ConversionBatch>(*m_console);
    m_batch->SetProcessFactory(&EncoderProcess::Create);
    m_batch->SetCommandBuilder(&EncoderCommand::Conversion);
    // --jobs above zero sets how many tasks run at once; otherwise the thread count, and at least
    // one.
    m_batch->SetMaxRunningTasks(arguments.jobs > 0 ? arguments.jobs
                                                   : std::max(1, QThread::idealThreadCount()));
    // With chunks, joins may follow the batch's end; the run's end follows them.
    m_console->Follow(*m_batch, !m_chunked);
    // A row beyond the list counts as not ready.
    m_console->SetReady([this](int row) { return m_ready.value(row, false); });
    if (fillFirst)
        m_console->SetMeasured([this](int row) { return m_measured.value(row, false); });
    connect(m_batch.get(), &ConversionBatch::taskEnded, this, &BatchTool::RecordTaskEnd);
    connect(m_batch.get(), &ConversionBatch::batchEnded, this, &BatchTool::BatchEnded);

    m_adding->AddPaths(commandLine.value().paths, commandLine.value().unnamable);
    // Nothing supported was listed at all, so the run fails; Start then finishes with this status.
    if (m_adding->ListedInAction() == 0) {
        Warn(QStringLiteral("no supported video files to convert"));
        return TasksFailed;
    }
    // Files were listed, but all of them belong to other shards.
    if (m_tasks->Count() == 0) {
        Warn(QStringLiteral("nothing to convert in this shard"));
        return Ending();
    }
    // A dry run prints its lines once every row is filled; a conversion
    // starts each task as soon as its row is, or in chunks once every file
    // is scanned.
    if (!arguments.dryRun && !m_chunked) {
        const Result<QHash<QString, QString>> converted = BeginJournal(profileName);
        if (!converted.ok()) {
            // Adding is stopped before the usage error, so no rows keep arriving for a run that
            // won't start.
            m_adding->StopQuietly();
            return Usage(converted.error());
        }
        m_batch->Start(m_encoderPath, m_argumentText, converted.value());
    }
    // -1 tells Start not to finish yet; AddingFinished, ChunksScanned or BatchEnded will finish
    // the run.
    m_waiting = true;
    return -1;
}
