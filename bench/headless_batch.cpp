// Converts a plain list of files with an installed profile's defaults
// through the program's own batch, without a window: the proof that the
// batch needs no widget, and the driver of the batch benchmark.
//
// headless_batch --output DIR [--profile NAME] [--program-dir DIR]
//                [--rename] [--progress] [--commands FILE] [--read-stats] FILE...

#include "HeadlessFrontEnd.h"
#include "ReadTimingProcess.h"
#include "app/Paths.h"
#include "convert/ConversionBatch.h"
#include "convert/EncoderProcess.h"
#include "profiles/EncoderArgs.h"
#include "profiles/ProfileCatalogue.h"
#include "tasks/MediaProbe.h"
#include "tasks/TaskRecord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <optional>

#include <sys/resource.h>

namespace {

// Exit codes: a bad command line, profile or commands file gives 2; any failed task gives 1.
constexpr int UsageError = 2;
constexpr int TasksFailed = 1;
// 130 is the shell's usual status for a run ended by SIGINT (128 plus signal 2).
constexpr int Cancelled = 130;

// A volatile sig_atomic_t is the type the C and C++ standards let a signal handler write.
volatile std::sig_atomic_t interrupted = 0;

// Only sets the flag; the batch is stopped later, from the front end's event handler.
void onInterrupt(int)
{
    interrupted = 1;
}

struct Settings
{
    QString programDir = QStringLiteral(KORVEL_PROGRAM_DIR);
    QString profile = QStringLiteral("MP4 - H.264 Video and AAC Audio");
    QString outputDir;
    QString commandsFile;
    bool overwrite = true;
    bool showProgress = false;
    bool readStats = false;
    QStringList files;
};

int usage(const char *problem)
{
    std::fprintf(stderr,
                 "headless_batch: %s\n"
                 "usage: headless_batch --output DIR [--profile NAME] [--program-dir DIR]\n"
                 "                      [--rename] [--progress] [--commands FILE] [--read-stats]\n"
                 "                      FILE...\n",
                 problem);
    return UsageError;
}

// Returns nullopt for an unknown "--" option, no output folder or no file. A value option given as
// the last argument has no value, falls to the unknown-option branch and so also gives nullopt.
// Files and the output folder are made absolute; a later repeat of an option overrides the earlier
// one.
std::optional<Settings> parseArguments(int argc, char **argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (argument == QLatin1String("--output") && hasValue)
            settings.outputDir = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else if (argument == QLatin1String("--profile") && hasValue)
            settings.profile = QString::fromLocal8Bit(argv[++i]);
        else if (argument == QLatin1String("--program-dir") && hasValue)
            settings.programDir = QString::fromLocal8Bit(argv[++i]);
        else if (argument == QLatin1String("--commands") && hasValue)
            settings.commandsFile = QString::fromLocal8Bit(argv[++i]);
        else if (argument == QLatin1String("--rename"))
            settings.overwrite = false;
        else if (argument == QLatin1String("--progress"))
            settings.showProgress = true;
        else if (argument == QLatin1String("--read-stats"))
            settings.readStats = true;
        else if (argument.startsWith(QLatin1String("--")))
            return std::nullopt;
        else
            settings.files << QFileInfo(argument).absoluteFilePath();
    }
    if (settings.outputDir.isEmpty() || settings.files.isEmpty())
        return std::nullopt;
    // The trailing separator lets paths be built by plain concatenation, as encoderPath is below.
    settings.programDir = EnsureTrailingSeparator(settings.programDir);
    return settings;
}

// What a freshly loaded set of editors would show for the profile.
EditorValues defaultValues(const Profile &profile)
{
    // Each parameter adds its sort, name and shown value, in the profile's order.
    EditorValues values;
    for (const ProfileParameter &p : profile.parameters)
        values.Add(p.sort, p.name, p.shownValue());
    return values;
}

// Each file probed and taken over as a new task of the list would take it.
QList<ConversionTask> probeFiles(const QStringList &files, const QString &encoderPath,
                                 const QString &outputExt)
{
    QList<ConversionTask> tasks;
    // One process object is reused for every probe.
    const auto process = EncoderProcess::Create();
    for (const QString &file : files) {
        const ProbeResult probe = MediaProbe::Run(*process, encoderPath, file);
        ltvItemData data = TaskRecord::ForNewTask(
            file, {probe.duration, probe.frameSize, probe.start, probe.end}, outputExt);
        // Through the row's texts, as the list computes the seconds.
        TaskRecord::RowTexts texts;
        // Writing the row and reading it back fills the data as the list would compute it from its
        // texts.
        TaskRecord::WriteRow(data, TaskRecord::WholeRow, texts);
        TaskRecord::ReadRow(texts, TaskRecord::WholeRow, data);
        // Prints the length, or "?" when there is none, then the file with Size appended directly.
        std::printf("%s %s%s\n",
                    qPrintable(data.Length.isEmpty() ? QStringLiteral("?") : data.Length),
                    qPrintable(file), qPrintable(data.Size));
        tasks << TaskRecord::ForConversion(data);
    }
    return tasks;
}

// CPU seconds (user and system) of this process, or of its ended children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // Seconds and microseconds are summed apart: 1 s 600000 µs user plus 0 s 500000 µs system
    // gives 1 + 1.1 = 2.1 s.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // Each single quote becomes '\'' so the text can sit inside single quotes: it's becomes
    // 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

bool writeCommands(const QString &path, const QString &encoderPath,
                   const QList<EncoderCommand> &commands)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray script = "#!/bin/sh\n# The batch's encoder command lines, one after another.\n";
    for (const EncoderCommand &command : commands) {
        QStringList words{shellQuoted(encoderPath)};
        for (const QString &argument : command.arguments)
            words << shellQuoted(argument);
        // One line per recorded command, in the order the batch built them.
        script += words.join(u' ').toUtf8() + '\n';
    }
    // True only when every byte of the script was written.
    return file.write(script) == script.size();
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Settings> settings = parseArguments(argc, argv);
    if (!settings)
        return usage("an output folder and at least one file are needed");
    // Checked before the profile is read, so a missing folder is reported first.
    if (!QFileInfo(settings->outputDir).isDir())
        return usage("the output folder does not exist");

    const ProfileReadResult read =
        ReadProfile(ProfileCatalogue::ProfilePath(settings->programDir, settings->profile));
    if (!read.ok()) {
        std::fprintf(stderr, "headless_batch: %s\n",
                     read.error.isEmpty() ? "no such profile" : qPrintable(read.error));
        return UsageError;
    }
    // The encoder arguments come from the profile's default values, as a fresh set of editors
    // would show them.
    const QString arguments = BuildEncoderArgs(read.profile, defaultValues(read.profile));
    // The profile type with a dot in front: "mp4" gives ".mp4".
    const QString outputExt = u'.' + read.profile.type;
    const QString encoderPath = settings->programDir + QStringLiteral("wmaspi.dll");

    QElapsedTimer timer;
    timer.start();
    // Probing is timed separately from the batch, and every file is probed before the batch
    // starts.
    const QList<ConversionTask> tasks = probeFiles(settings->files, encoderPath, outputExt);
    const double probeSeconds = timer.nsecsElapsed() / 1e9;

    HeadlessFrontEnd frontEnd(
        tasks, {settings->outputDir, outputExt, settings->overwrite, settings->showProgress});
    ConversionBatch batch(frontEnd);
    QList<EncoderCommand> commands;
    ReadTimings timings;
    if (settings->readStats) {
        // Each process the batch makes is wrapped, and all of them add to the one ReadTimings.
        batch.SetProcessFactory([&timings]() -> std::unique_ptr<EncoderProcess> {
            return std::make_unique<ReadTimingProcess>(EncoderProcess::Create(), timings);
        });
    } else {
        batch.SetProcessFactory(&EncoderProcess::Create);
    }
    // Every command the batch builds is recorded, and the batch is handed back the copy held in
    // the list, for the commands file.
    batch.SetCommandBuilder([&commands](const QString &input, const QString &argumentText,
                                        const QString &trimText, const QString &output) {
        commands << EncoderCommand::Conversion(input, argumentText, trimText, output);
        return commands.last();
    });
    // Ctrl+C is the Stop button: the encoder is killed and the batch takes
    // its cancel end.
    std::signal(SIGINT, onInterrupt);
    frontEnd.SetEventHandler([&batch] {
        if (interrupted)
            batch.Stop();
    });

    const double selfCpuBefore = cpuSeconds(RUSAGE_SELF);
    // RUSAGE_CHILDREN counts only child processes that have ended and been waited for, so it is
    // read before and after the batch.
    const double encoderCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    timer.restart();
    const ConversionBatch::Outcome outcome = batch.Run(encoderPath, arguments);
    const double batchSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("probe: %.3f s for %lld files\nbatch: %.3f s\n", probeSeconds,
                static_cast<long long>(tasks.size()), batchSeconds);
    // The encoders' CPU time includes their ffmpeg, which they wait for.
    std::printf("batch cpu: %.3f s in this program, %.3f s in the encoders\n",
                cpuSeconds(RUSAGE_SELF) - selfCpuBefore,
                cpuSeconds(RUSAGE_CHILDREN) - encoderCpuBefore);
    if (settings->readStats)
        timings.Print();

    // Written after the run, so it holds the commands of whatever tasks the batch reached. A write
    // failure exits with 2 even when the conversions succeeded.
    if (!settings->commandsFile.isEmpty() &&
        !writeCommands(settings->commandsFile, encoderPath, commands)) {
        std::fprintf(stderr, "headless_batch: cannot write %s\n",
                     qPrintable(settings->commandsFile));
        return UsageError;
    }
    // A cancelled run gives 130 before failures are considered.
    if (outcome == ConversionBatch::Outcome::Cancelled)
        return Cancelled;
    // 0 only when the batch completed and no task failed; any other outcome gives 1.
    return outcome == ConversionBatch::Outcome::Completed && batch.FailedCount() == 0 ? 0
                                                                                      : TasksFailed;
}
