// wmaspi.dll: the converter's encoder program. It takes the converter's two
// command lines (probe: -i "file"; conversion: -y -i "in" ... "out"), runs
// ffmpeg on them without a shell and prints ffmpeg's output in the form the
// converter reads. A conversion's output is written under a temporary name
// and takes its own name only when ffmpeg succeeded; without -y an existing
// output is never replaced.

#include "CleanupWatcher.h"
#include "EncoderLimits.h"
#include "FfmpegCommand.h"
#include "FfmpegProcess.h"
#include "InputAudioProbe.h"
#include "ProbeSummary.h"
#include "ProgressRewriter.h"
#include "TemporaryOutput.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// Exit codes of the encoder program itself; otherwise it exits as ffmpeg did.
constexpr int UsageError = 2;
constexpr int OutputError = 1;
constexpr int FfmpegNotRun = 127;

void WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The whole description is printed at once, after ffmpeg has ended, so
// that one read on the other side takes it whole.
int Probe(FfmpegProcess &ffmpeg, const std::string &inputPath)
{
    const int status = ffmpeg.Wait();
    const ProbeSummary summary =
        ProbeSummary::FromFfmpegOutput(ffmpeg.CollectedOutput(), inputPath);
    WriteAll(STDOUT_FILENO, summary.text);
    // Without an output file ffmpeg ends with 1 after describing the input.
    if (summary.inputFound && (status == 0 || status == 1))
        return 0;
    return status != 0 ? status : 1;
}

// ffmpeg names the file it writes; the reader is shown the name the file
// will have, not the temporary one.
std::string ReplaceAll(std::string line, const std::string &from, const std::string &to)
{
    if (from.empty())
        return line;
    for (std::size_t at = 0; (at = line.find(from, at)) != std::string::npos; at += to.size())
        line.replace(at, from.size(), to);
    return line;
}

int Convert(FfmpegProcess &ffmpeg, const std::string &writtenAs, const std::string &shownAs)
{
    ProgressRewriter rewriter;
    char buffer[16384];
    for (long got; (got = ffmpeg.Read(buffer, sizeof buffer)) > 0;) {
        // One write per line, so a reader's chunk tends to hold one progress
        // report and never half of one.
        for (const std::string &line :
             rewriter.Feed(std::string_view(buffer, static_cast<std::size_t>(got))))
            WriteAll(STDOUT_FILENO, ReplaceAll(line, writtenAs, shownAs));
    }
    WriteAll(STDOUT_FILENO, ReplaceAll(rewriter.Finish(), writtenAs, shownAs));
    return ffmpeg.Wait();
}

int Fail(const std::string &why, int exitCode)
{
    WriteAll(STDERR_FILENO, "wmaspi: " + why + "\n");
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::optional<FfmpegCommand> command = FfmpegCommand::FromEncoderArguments(arguments);
    if (!command) {
        WriteAll(STDERR_FILENO, "usage: wmaspi.dll -i INPUT\n"
                                "       wmaspi.dll -y -i INPUT [ffmpeg options] OUTPUT\n");
        return UsageError;
    }

    if (command->mode == FfmpegCommand::Mode::Probe) {
        FfmpegProcess ffmpeg;
        if (!ffmpeg.Start(FfmpegProgram(), command->arguments, FfmpegProcess::Output::Collected))
            return Fail(ffmpeg.Error(), FfmpegNotRun);
        // The probe's command line is "-i" and the input.
        return Probe(ffmpeg, arguments.back());
    }

    // The output appears under its name only when it is complete: a failed
    // or stopped conversion leaves what stood there before, and nothing
    // half-written.
    TemporaryOutput output;
    std::string writtenAs;
    if (!command->outputPath.empty()) {
        if (!command->replace && TemporaryOutput::Taken(command->outputPath))
            return Fail("\"" + command->outputPath + "\" already exists (-y replaces it)",
                        OutputError);
        if (!output.Create(command->outputPath))
            return Fail(output.Error(), OutputError);
        writtenAs = FfmpegFileArgument(output.Path());
        command->arguments[command->outputIndex] = writtenAs;
    }

    // Choices an encoder refuses become the nearest it takes. The fits may
    // drop arguments, so they come after the output's place was used; the
    // output, named for its format, stays the last argument.
    EncoderLimits::FitVideoTag(command->arguments);
    EncoderLimits::FitAudioBitrate(command->arguments, [&command] {
        return ProbeInputAudio(FfmpegProgram(), command->arguments);
    });

    FfmpegProcess ffmpeg;
    if (!ffmpeg.Start(FfmpegProgram(), command->arguments, FfmpegProcess::Output::Streamed))
        return Fail(ffmpeg.Error(), FfmpegNotRun);
    CleanupWatcher watcher;
    if (!output.Folder().empty())
        watcher.Start(ffmpeg.Pid(), output.Folder());

    int status = Convert(ffmpeg, writtenAs, command->outputPath);
    if (!output.Folder().empty()) {
        if (status == 0 && !output.Commit(command->replace))
            status = Fail(output.Error(), OutputError);
        output.Discard();
    }
    watcher.Dismiss();
    return status;
}
