#include "FfmpegCommand.h"

#include "EncoderContract.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

// Options that come before the caller's: never wait on the terminal, leave
// out the build banner, and report progress often enough that the reader of
// the output never waits long for the next value.
const std::vector<std::string> CommonOptions{"-nostdin", "-hide_banner"};
const std::vector<std::string> ProgressOptions{"-stats", "-stats_period", "0.05"};

bool isSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

} // namespace

std::string ShellCommandLine(const std::vector<std::string> &words)
{
    static constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_@%+=:,./-";
    std::string line;
    for (const std::string &word : words) {
        if (!line.empty())
            line += ' ';
        if (!word.empty() && word.find_first_not_of(plain) == std::string::npos) {
            line += word;
            continue;
        }
        line += '\'';
        for (const char c : word) {
            if (c == '\'')
                line += "'\\''";
            else
                line += c;
        }
        line += '\'';
    }
    return line;
}

std::string FfmpegFileArgument(const std::string &path)
{
    // ffmpeg reads "scheme:rest" as a protocol when the scheme is made of
    // these characters only; an absolute path never is.
    const auto schemeEnd = std::find_if_not(path.begin(), path.end(), isSchemeCharacter);
    const bool looksLikeProtocol =
        schemeEnd != path.begin() && schemeEnd != path.end() && *schemeEnd == ':';
    if (path.empty() || path.front() == '-' || looksLikeProtocol)
        return "file:" + path;
    return path;
}

std::string FfmpegProgram()
{
    const char *configured = std::getenv("KORVEL_FFMPEG");
    return configured && *configured ? configured : "ffmpeg";
}

std::string FfprobeProgram()
{
    const char *configured = std::getenv("KORVEL_FFPROBE");
    if (configured && *configured)
        return configured;
    const std::string ffmpeg = FfmpegProgram();
    const std::size_t slash = ffmpeg.rfind('/');
    if (slash == std::string::npos)
        return "ffprobe";
    return ffmpeg.substr(0, slash + 1) + "ffprobe";
}

std::vector<std::string> FfmpegCommand::ConversionOptions()
{
    std::vector<std::string> options = CommonOptions;
    options.insert(options.end(), ProgressOptions.begin(), ProgressOptions.end());
    return options;
}

std::optional<FfmpegCommand>
FfmpegCommand::FromEncoderArguments(const std::vector<std::string> &args)
{
    if (args.empty())
        return std::nullopt;
    // A probe is told by its form alone, never by words a profile could
    // give a conversion: a conversion always names an output after its
    // input, so it is never "-i FILE" alone, and it never begins with the
    // group probe's flag.
    const bool single = args.size() == 2 && args.front() == "-i";
    const bool group = args.front() == EncoderContract::ProbeGroupFlag;
    if (!single && !group)
        return Conversion(args);

    FfmpegCommand command;
    command.mode = Mode::Probe;
    command.arguments = CommonOptions;
    const std::size_t first = group ? 1 : 0;
    if ((args.size() - first) % 2 != 0 || args.size() == first)
        return std::nullopt;
    for (std::size_t i = first; i < args.size(); i += 2) {
        if (args[i] != "-i")
            return std::nullopt;
        if (command.probedPaths.empty())
            command.inputIndex = command.arguments.size() + 1;
        command.probedPaths.push_back(args[i + 1]);
        command.arguments.insert(command.arguments.end(), {"-i", FfmpegFileArgument(args[i + 1])});
    }
    command.inputPath = command.probedPaths.front();
    return command;
}

FfmpegCommand FfmpegCommand::Conversion(const std::vector<std::string> &args)
{
    FfmpegCommand command;
    command.mode = Mode::Conversion;
    command.arguments = ConversionOptions();
    std::vector<std::string> passed = args;
    const auto input = std::find(passed.begin(), passed.end(), "-i");
    if (input != passed.end() && input + 1 != passed.end()) {
        const auto inputPath = input + 1;
        command.inputPath = *inputPath;
        command.inputIndex = command.arguments.size() + std::size_t(inputPath - passed.begin());
        *inputPath = FfmpegFileArgument(*inputPath);
        // The output is the last argument, unless that is the input itself
        // (a command line with no output, which ffmpeg then reports).
        if (inputPath + 1 != passed.end()) {
            command.outputPath = passed.back();
            command.outputIndex = command.arguments.size() + passed.size() - 1;
            passed.back() = FfmpegFileArgument(passed.back());
            command.replace = std::find(passed.begin(), input, "-y") != input;
        }
    }
    command.arguments.insert(command.arguments.end(), passed.begin(), passed.end());
    return command;
}
