// wmaspi.dll: the converter's encoder program. It takes the converter's two
// command lines (probe: -i "file"; conversion: -y -i "in" ... "out"), runs
// ffmpeg on them without a shell and prints ffmpeg's output in the form the
// converter reads.

#include "EncoderLimits.h"
#include "FfmpegCommand.h"
#include "FfmpegProcess.h"
#include "InputAudioProbe.h"
#include "ProbeSummary.h"
#include "ProgressRewriter.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// Exit codes of the encoder program itself; otherwise it exits as ffmpeg did.
constexpr int UsageError = 2;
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
int Probe(FfmpegProcess &ffmpeg)
{
    const int status = ffmpeg.Wait();
    const ProbeSummary summary = ProbeSummary::FromFfmpegOutput(ffmpeg.CollectedOutput());
    WriteAll(STDOUT_FILENO, summary.text);
    // Without an output file ffmpeg ends with 1 after describing the input.
    if (summary.inputFound && (status == 0 || status == 1))
        return 0;
    return status != 0 ? status : 1;
}

int Convert(FfmpegProcess &ffmpeg)
{
    ProgressRewriter rewriter;
    char buffer[16384];
    for (long got; (got = ffmpeg.Read(buffer, sizeof buffer)) > 0;) {
        // One write per line, so a reader's chunk tends to hold one progress
        // report and never half of one.
        for (const std::string &line :
             rewriter.Feed(std::string_view(buffer, static_cast<std::size_t>(got))))
            WriteAll(STDOUT_FILENO, line);
    }
    WriteAll(STDOUT_FILENO, rewriter.Finish());
    return ffmpeg.Wait();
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

    if (command->mode == FfmpegCommand::Mode::Conversion) {
        EncoderLimits::FitVideoTag(command->arguments);
        EncoderLimits::FitAudioBitrate(command->arguments, [&command] {
            return ProbeInputAudio(FfmpegProgram(), command->arguments);
        });
    }

    FfmpegProcess ffmpeg;
    const bool probe = command->mode == FfmpegCommand::Mode::Probe;
    if (!ffmpeg.Start(FfmpegProgram(), command->arguments,
                      probe ? FfmpegProcess::Output::Collected : FfmpegProcess::Output::Streamed)) {
        WriteAll(STDERR_FILENO, "wmaspi: " + ffmpeg.Error() + "\n");
        return FfmpegNotRun;
    }
    return probe ? Probe(ffmpeg) : Convert(ffmpeg);
}
