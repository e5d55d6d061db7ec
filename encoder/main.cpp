// wmaspi.dll: the converter's encoder program. It takes the converter's two
// command lines (probe: -i "file"; conversion: [-y] [-ss S] [-t S] -i "in"
// ... "out"), and probes of several files at once (--probe-group -i "a" -i
// "b" ...; see ProbeGroup), runs ffmpeg on them without a shell and prints
// ffmpeg's output in the form the converter reads. Every input is opened
// first without blocking and must be a regular file. A probed length that
// ffmpeg only guessed from the bit rate, or could not give, is measured
// from the input's packets (see ProbeLength).
//
// A long input is converted in chunks that start at its keyframes, each
// chunk's video by a conversion with "-ss START -t LENGTH" before the input
// (plain seconds; ffmpeg seeks there before it decodes), and then joined:
//     wmaspi.dll --keyframes INPUT
// prints "wmaspi: frames N" and a "wmaspi: keyframe SECONDS GAP" line for
// each keyframe of the first video stream (see KeyframeList; ffprobe, from
// $KORVEL_FFPROBE or found beside ffmpeg, reads them); it exits 1 with
// ffprobe's last message when ffprobe cannot read the input.
//     wmaspi.dll --join [--dry-run] [-y] [-f MUXER] [--audio FILE]
//                --chunk FILE SECONDS ... --chunk FILE - OUTPUT
// copies the chunks, each with its exact length, and the audio into one
// output without encoding again (see JoinCommand for the files it takes),
// and writes that output as a conversion writes its own.
//
// A conversion's arguments are checked before ffmpeg starts (see
// ArgumentPolicy), as ffmpeg gets them: after the fits to the encoders'
// limits (see EncoderLimits), each of which is said on standard error as a
// "wmaspi: fitted: ..." line. ffmpeg may open the input and its own output
// and nothing else. A refused argument ends the run with exit status 2 and
// one line on standard error that names it, for example
//     wmaspi: the profile's arguments may not name another file: -i /etc/passwd
//
// The output is written under a temporary name and takes its own name only
// when ffmpeg succeeded. With -y it replaces an existing file and keeps that
// file's permission bits, and its owner and group where the encoder program
// may set them; an existing file the user may not write ends the run before
// ffmpeg starts, as ffmpeg itself would refuse it. Without -y nothing is ever
// replaced: when the name is taken, at the start or by another process while
// ffmpeg works, the output takes the next free numbered name ("clip.mp4",
// "clip_2.mp4", "clip_3.mp4", ...). After every successful commit the very
// last line on standard output is
//     wmaspi: saved as "<path>"
// with the path as the caller wrote it, only its file name numbered where it
// had to be; it runs from the first double quote of that line to the last
// one before the closing line break, whatever bytes it holds.
//
// "--dry-run" before a probe's, a conversion's or a join's command line
// makes the same checks and the same fits to the encoders' limits (the
// input may be probed for its audio and video) and prints, as one line on standard
// output, the ffmpeg command line the run would use, each word quoted for a
// POSIX shell and the output under the name the caller gave; it writes
// nothing and makes no folder.
//
// Exit status: ffmpeg's; 2 for a command line that cannot or may not run; 1
// when the output cannot be placed (no folder, no permission, ffmpeg wrote
// nothing); 127 when ffmpeg cannot be started; 128 + the signal when a
// SIGTERM, SIGINT or SIGHUP came before the conversion's ffmpeg started.

#include "ArgumentPolicy.h"
#include "CleanupWatcher.h"
#include "EncoderContract.h"
#include "EncoderLimits.h"
#include "FfmpegCommand.h"
#include "FfmpegProcess.h"
#include "InputFile.h"
#include "InputFormatProbe.h"
#include "JoinCommand.h"
#include "KeyframeList.h"
#include "PreparedConversion.h"
#include "ProbeGroup.h"
#include "ProbeLength.h"
#include "ProbeSummary.h"
#include "ProgressRewriter.h"
#include "TemporaryOutput.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Exit codes of the encoder program itself; otherwise it exits as ffmpeg did.
constexpr int UsageError = EncoderContract::UsageErrorExit;
constexpr int OutputError = 1;
constexpr int FfmpegNotRun = EncoderContract::CannotRunFfmpegExit;

// The last byte written to standard output, so that the saved-as line
// starts a line of its own.
char g_lastWritten = '\n';

void writeAll(int fd, std::string_view text)
{
    if (fd == STDOUT_FILENO && !text.empty())
        g_lastWritten = text.back();
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// ffmpeg's description of one input, its length measured where ffmpeg only
// guessed it (see ProbeLength); as it was when the measuring fails.
std::string withMeasuredLength(std::string description, const std::string &inputPath)
{
    if (!ProbeLength::NeedsMeasuring(description) || FfmpegProcess::StopSignal())
        return description;
    FfmpegProcess ffmpeg;
    if (!ffmpeg.Start(FfmpegProgram(),
                      ProbeLength::MeasuringArguments(FfmpegFileArgument(inputPath)),
                      FfmpegProcess::Output::Collected))
        return description;
    if (ffmpeg.Wait() != 0)
        return description;
    const std::optional<double> seconds = ProbeLength::LastTime(ffmpeg.CollectedOutput());
    return seconds ? ProbeLength::WithLength(description, *seconds) : description;
}

// The whole description is printed at once, after ffmpeg has ended, so
// that one read on the other side takes it whole.
int probe(FfmpegProcess &ffmpeg, const std::string &inputPath)
{
    const int status = ffmpeg.Wait();
    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(
        withMeasuredLength(ffmpeg.CollectedOutput(), inputPath), inputPath);
    writeAll(STDOUT_FILENO, summary.text);
    // Without an output file ffmpeg ends with 1 after describing the input.
    if (summary.inputFound && (status == 0 || status == 1))
        return 0;
    return status != 0 ? status : 1;
}

int fail(const std::string &why, int exitCode)
{
    writeAll(STDERR_FILENO, "wmaspi: " + why + "\n");
    return exitCode;
}

// Each file's summary as its own probe would print it, framed, in order;
// ffmpeg is started again after a file it could not open, for the files
// after it. A file that is not a regular one is described as unreadable
// without being given to ffmpeg. Printed at once at the end, as a single
// probe is.
int probeGroup(const FfmpegCommand &command)
{
    const std::vector<std::string> &paths = command.probedPaths;
    // ffmpeg's options, then "-i" and a file for each path.
    const auto options = command.arguments.end() - std::ptrdiff_t(2 * paths.size());
    std::vector<std::optional<std::string>> refusals;
    for (const std::string &path : paths)
        refusals.push_back(InputFile::Refusal(path));
    std::string printed;
    for (std::size_t next = 0; next < paths.size();) {
        if (const int stop = FfmpegProcess::StopSignal())
            return 128 + stop;
        if (refusals[next]) {
            printed +=
                ProbeGroup::Framed(ProbeSummary::FromFfmpegOutput(
                                       paths[next] + ": " + *refusals[next] + "\n", paths[next])
                                       .text);
            ++next;
            continue;
        }
        std::size_t end = next + 1;
        while (end < paths.size() && !refusals[end])
            ++end;
        std::vector<std::string> arguments(command.arguments.begin(), options);
        arguments.insert(arguments.end(), options + std::ptrdiff_t(2 * next),
                         options + std::ptrdiff_t(2 * end));
        std::vector<std::string> inputs;
        for (std::size_t i = next; i < end; ++i)
            inputs.push_back(FfmpegFileArgument(paths[i]));
        FfmpegProcess ffmpeg;
        if (!ffmpeg.Start(FfmpegProgram(), arguments, FfmpegProcess::Output::Collected)) {
            writeAll(STDOUT_FILENO, printed);
            return fail(ffmpeg.Error(), FfmpegNotRun);
        }
        ffmpeg.Wait();
        const ProbeGroup::Split split = ProbeGroup::SplitOutput(ffmpeg.CollectedOutput(), inputs);
        for (const std::string &described : split.described) {
            printed +=
                ProbeGroup::Framed(ProbeSummary::FromFfmpegOutput(
                                       withMeasuredLength(described, paths[next]), paths[next])
                                       .text);
            ++next;
        }
        if (next < end) {
            printed +=
                ProbeGroup::Framed(ProbeSummary::FromFfmpegOutput(split.rest, paths[next]).text);
            ++next;
        }
    }
    writeAll(STDOUT_FILENO, printed);
    return 0;
}

// ffmpeg names the file it writes; the reader is shown the name the file
// will have, not the temporary one.
std::string replaceAll(std::string line, const std::string &from, const std::string &to)
{
    if (from.empty())
        return line;
    for (std::size_t at = 0; (at = line.find(from, at)) != std::string::npos; at += to.size())
        line.replace(at, from.size(), to);
    return line;
}

int convert(FfmpegProcess &ffmpeg, const std::string &writtenAs, const std::string &shownAs)
{
    ProgressRewriter rewriter;
    char buffer[16384];
    for (long got; (got = ffmpeg.Read(buffer, sizeof buffer)) > 0;) {
        // One write per line, so a reader's chunk tends to hold one progress
        // report and never half of one.
        for (const std::string &line :
             rewriter.Feed(std::string_view(buffer, static_cast<std::size_t>(got))))
            writeAll(STDOUT_FILENO, replaceAll(line, writtenAs, shownAs));
    }
    writeAll(STDOUT_FILENO, replaceAll(rewriter.Finish(), writtenAs, shownAs));
    return ffmpeg.Wait();
}

// The dry run's one line: the ffmpeg command line a run would use.
int showCommandLine(const std::vector<std::string> &arguments)
{
    std::vector<std::string> words{FfmpegProgram()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    writeAll(STDOUT_FILENO, ShellCommandLine(words) + "\n");
    return 0;
}

// ffmpeg works inside the temporary folder, so a relative input path is
// made absolute against the encoder program's own working folder first.
bool makeAbsolute(std::string &path)
{
    if (path.empty() || path.front() == '/')
        return true;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        return false;
    const std::string folder = here;
    path = folder + (folder.back() == '/' ? "" : "/") + path;
    return true;
}

// Writes a new file of its own into folder; why it could not, when not.
std::optional<std::string> writeList(int folder, const std::string &name, std::string_view text)
{
    const int fd =
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return "cannot write the list of chunks: " + std::string(std::strerror(errno));
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            close(fd);
            return "cannot write the list of chunks: " + std::string(std::strerror(error));
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    if (close(fd) != 0)
        return "cannot write the list of chunks: " + std::string(std::strerror(errno));
    return std::nullopt;
}

// Runs ffmpeg to write an output the way a conversion writes it:
// arguments[outputIndex] is outputPath, written under a temporary name in
// a folder of its own that ffmpeg works in, and committed (see
// TemporaryOutput) once ffmpeg succeeded. prepare is given the arguments
// once the output's place is set, with the temporary folder open unless
// this is a dry run or there is no output; what it returns is why the
// output cannot be written.
using Preparation = std::function<std::optional<std::string>(std::vector<std::string> &arguments,
                                                             const TemporaryOutput &output)>;

int writeOutput(std::vector<std::string> arguments, std::size_t outputIndex,
                const std::string &outputPath, bool replace, bool dryRun,
                const Preparation &prepare)
{
    // The output appears under its name only when it is complete: a failed
    // or stopped conversion leaves what stood there before, and nothing
    // half-written.
    TemporaryOutput output;
    CleanupWatcher watcher;
    std::string writtenAs;
    std::string shownAs = outputPath;
    if (!outputPath.empty() && !dryRun) {
        if (!output.Open(outputPath, replace))
            return fail(output.Error(), OutputError);
        // Guarded from before it exists: a Stop at any moment leaves no
        // temporary folder behind.
        watcher.Start(output.ParentHandle());
        if (!output.MakeFolder([&watcher](const std::string &name) { watcher.Claim(name); }))
            return fail(output.Error(), OutputError);
        writtenAs = output.RelativePath();
        shownAs = output.PlannedPath();
        arguments[outputIndex] = FfmpegFileArgument(writtenAs);
    }

    if (const std::optional<std::string> why = prepare(arguments, output))
        return fail(*why, OutputError);

    if (dryRun)
        return showCommandLine(arguments);

    // Stopped while the input was probed: ffmpeg is not started at all, and
    // the run ends with the status of a program ended by that signal.
    if (const int stop = FfmpegProcess::StopSignal())
        return 128 + stop;
    FfmpegProcess ffmpeg;
    if (!ffmpeg.Start(FfmpegProgram(), arguments, FfmpegProcess::Output::Streamed,
                      output.FolderHandle()))
        return fail(ffmpeg.Error(), FfmpegNotRun);
    watcher.Guard(ffmpeg.Pid());

    int status = convert(ffmpeg, writtenAs, shownAs);
    if (output.FolderHandle() >= 0) {
        if (status == 0 && !output.Commit(replace))
            status = fail(output.Error(), OutputError);
        output.Discard();
        if (status == 0) {
            if (g_lastWritten != '\n')
                writeAll(STDOUT_FILENO, "\n");
            writeAll(STDOUT_FILENO, EncoderContract::SavedAsLine + output.CommittedPath() + "\"\n");
        }
    }
    watcher.Dismiss();
    return status;
}

// Prints where the input's keyframes are (see KeyframeList). ffprobe's
// standard error is kept apart from the list it prints.
int keyframes(const std::string &input)
{
    if (const std::optional<std::string> why = InputFile::Refusal(input))
        return fail("the input \"" + input + "\" " + *why, UsageError);
    FfmpegProcess ffprobe("ffprobe", "KORVEL_FFPROBE");
    if (!ffprobe.Start(FfprobeProgram(), KeyframeList::FfprobeArguments(FfmpegFileArgument(input)),
                       FfmpegProcess::Output::CollectedApart))
        return fail(ffprobe.Error(), FfmpegNotRun);
    const int status = ffprobe.Wait();
    if (const int stop = FfmpegProcess::StopSignal())
        return 128 + stop;
    if (status != 0) {
        std::string errors = ffprobe.CollectedErrors();
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r'))
            errors.pop_back();
        const std::size_t lineStart = errors.find_last_of("\r\n");
        const std::string last =
            lineStart == std::string::npos ? errors : errors.substr(lineStart + 1);
        return fail(last.empty() ? "ffprobe ended with status " + std::to_string(status) : last,
                    OutputError);
    }
    std::string listing = KeyframeList::FromFfprobeOutput(ffprobe.CollectedOutput());

    // Whether there is audio to encode apart from the chunks: the streams'
    // headers only, a moment's read.
    FfmpegProcess audio("ffprobe", "KORVEL_FFPROBE");
    if (!audio.Start(FfprobeProgram(),
                     KeyframeList::AudioFfprobeArguments(FfmpegFileArgument(input)),
                     FfmpegProcess::Output::CollectedApart))
        return fail(audio.Error(), FfmpegNotRun);
    if (audio.Wait() != 0)
        return fail("ffprobe could not list the audio streams of \"" + input + "\"", OutputError);
    if (const int stop = FfmpegProcess::StopSignal())
        return 128 + stop;
    listing += KeyframeList::AudioLine(audio.CollectedOutput());
    writeAll(STDOUT_FILENO, listing);
    return 0;
}

// Joins chunks and audio into one output without encoding again (see
// JoinCommand); the output is written as a conversion's is.
int join(const std::vector<std::string> &arguments, bool dryRun)
{
    std::string refusal;
    const std::optional<JoinCommand> command = JoinCommand::FromArguments(arguments, refusal);
    if (!command)
        return fail(refusal, UsageError);
    if (const std::optional<std::string> why = command->FileRefusal())
        return fail(*why, UsageError);

    // The list lies in the temporary folder, beside the output under its
    // own name.
    const std::size_t slash = command->outputPath.rfind('/');
    const std::string outputName =
        slash == std::string::npos ? command->outputPath : command->outputPath.substr(slash + 1);
    const std::string listName =
        outputName == "chunks.ffconcat" ? "chunk-list.ffconcat" : "chunks.ffconcat";
    std::vector<std::string> ffmpegArguments = FfmpegCommand::ConversionOptions();
    if (command->replace)
        ffmpegArguments.push_back("-y");
    const std::vector<std::string> own =
        command->FfmpegArguments(listName, FfmpegFileArgument(command->outputPath));
    ffmpegArguments.insert(ffmpegArguments.end(), own.begin(), own.end());

    return writeOutput(ffmpegArguments, ffmpegArguments.size() - 1, command->outputPath,
                       command->replace, dryRun || command->dryRun,
                       [&](std::vector<std::string> &, const TemporaryOutput &output) {
                           if (output.FolderHandle() < 0)
                               return std::optional<std::string>();
                           return writeList(output.FolderHandle(), listName, command->ConcatList());
                       });
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments.front() == "--keyframes")
        return keyframes(arguments.back());
    const bool dryRun = !arguments.empty() && arguments.front() == "--dry-run";
    if (dryRun)
        arguments.erase(arguments.begin());
    if (!arguments.empty() && arguments.front() == "--join")
        return join(std::vector<std::string>(arguments.begin() + 1, arguments.end()), dryRun);
    std::optional<FfmpegCommand> command = FfmpegCommand::FromEncoderArguments(arguments);
    if (!command || (!arguments.empty() && arguments.front() == "--keyframes")) {
        writeAll(STDERR_FILENO,
                 "usage: wmaspi.dll [--dry-run] -i INPUT\n"
                 "       wmaspi.dll [--dry-run] --probe-group -i INPUT [-i INPUT ...]\n"
                 "       wmaspi.dll [--dry-run] [-y] [-ss SECONDS] [-t SECONDS] -i INPUT "
                 "[ffmpeg options] OUTPUT\n"
                 "       wmaspi.dll --keyframes INPUT\n"
                 "       wmaspi.dll --join [--dry-run] [-y] [-f MUXER] [--audio FILE]\n"
                 "                  --chunk FILE SECONDS ... --chunk FILE - OUTPUT\n");
        return UsageError;
    }

    if (command->mode == FfmpegCommand::Mode::Probe) {
        if (dryRun)
            return showCommandLine(command->arguments);
        if (arguments.front() == EncoderContract::ProbeGroupFlag)
            return probeGroup(*command);
        if (const std::optional<std::string> why = InputFile::Refusal(command->inputPath))
            return fail("the input \"" + command->inputPath + "\" " + *why, UsageError);
        FfmpegProcess ffmpeg;
        if (!ffmpeg.Start(FfmpegProgram(), command->arguments, FfmpegProcess::Output::Collected))
            return fail(ffmpeg.Error(), FfmpegNotRun);
        return probe(ffmpeg, command->inputPath);
    }

    // Nothing is opened for a command line that may not run, not even the
    // input.
    if (const std::optional<std::string> refusal = ArgumentPolicy::Refusal(arguments))
        return fail(*refusal, UsageError);
    std::string input = command->inputPath;
    if (!makeAbsolute(input))
        return fail("cannot tell the working folder, against which \"" + input +
                        "\" is to be found: " + std::strerror(errno),
                    OutputError);
    if (const std::optional<std::string> why = InputFile::Refusal(input))
        return fail("the input \"" + command->inputPath + "\" " + *why, UsageError);

    // Choices an encoder refuses become the nearest it takes, and the
    // command line is checked again as ffmpeg will get it.
    PreparedConversion prepared = PreparedConversion::From(arguments, [&input] {
        return ProbeInputFormat(FfmpegProgram(), FfmpegFileArgument(input));
    });
    if (!prepared.command)
        return fail(prepared.refusal, UsageError);
    for (const std::string &fit : prepared.fits)
        writeAll(STDERR_FILENO, EncoderContract::FittedLine + fit + "\n");
    FfmpegCommand &conversion = *prepared.command;
    conversion.arguments[conversion.inputIndex] = FfmpegFileArgument(input);
    return writeOutput(conversion.arguments, conversion.outputIndex, conversion.outputPath,
                       conversion.replace, dryRun,
                       [](std::vector<std::string> &, const TemporaryOutput &) {
                           return std::optional<std::string>();
                       });
}
