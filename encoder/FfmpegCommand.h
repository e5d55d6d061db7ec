#pragma once

#include <optional>
#include <string>
#include <vector>

// What the encoder program asks of ffmpeg for one of its two command lines.
struct FfmpegCommand
{
    enum class Mode { Probe, Conversion };

    Mode mode = Mode::Probe;
    // ffmpeg's arguments, without the program name.
    std::vector<std::string> arguments;
    // The input file as the caller named it, and the place of that file in
    // arguments; empty when the command line names none.
    std::string inputPath;
    // A probe's input files, in their order: inputPath alone, or each file
    // of a group probed by one ffmpeg run.
    std::vector<std::string> probedPaths;
    std::size_t inputIndex = 0;
    // A conversion's output file as the caller named it, and the place of
    // that file in arguments; empty when the command line names none.
    std::string outputPath;
    std::size_t outputIndex = 0;
    // The caller gave "-y" before the input: an output file that exists may
    // be replaced. A "-y" among the options after it, where a profile's
    // arguments go, does not allow that.
    bool replace = false;

    // The probe is "-i file" and nothing else, or the group probe's flag
    // followed by "-i a -i b ..."; every other command line is a conversion
    // (see Conversion). Empty when there is nothing to run.
    static std::optional<FfmpegCommand> FromEncoderArguments(const std::vector<std::string> &args);
    // A conversion whose first "-i" names the input and whose last argument
    // is the output file.
    static FfmpegCommand Conversion(const std::vector<std::string> &args);

    // The options a conversion's ffmpeg gets before the caller's.
    static std::vector<std::string> ConversionOptions();
};

// The ffmpeg to run: $KORVEL_FFMPEG when set, else "ffmpeg" from PATH.
std::string FfmpegProgram();

// The ffprobe to run: $KORVEL_FFPROBE when set; else, when $KORVEL_FFMPEG
// names a path, the ffprobe beside it, which comes with that ffmpeg; else
// "ffprobe" from PATH.
std::string FfprobeProgram();

// words as one line of a POSIX shell: each word as it is when it holds only
// letters, digits and "_@%+=:,./-", else between single quotes (a single
// quote inside as '\''); an empty word as ''.
std::string ShellCommandLine(const std::vector<std::string> &words);

// A file path as ffmpeg must be given it to open that very file: a path that
// ffmpeg would take for an option ("-x.mp4"), for standard input or output
// ("-") or for a protocol ("name:x.mp4") is marked as a plain file.
std::string FfmpegFileArgument(const std::string &path);
