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
    // A conversion's output file as the caller named it, and the place of
    // that file in arguments; empty when the command line names none.
    std::string outputPath;
    std::size_t outputIndex = 0;
    // The caller gave "-y": an output file that exists may be replaced.
    bool replace = false;

    // The probe is "-i file" and nothing else; every other command line is a
    // conversion whose first "-i" names the input and whose last argument is
    // the output file. Empty when there is nothing to run.
    static std::optional<FfmpegCommand> FromEncoderArguments(const std::vector<std::string> &args);
};

// The ffmpeg to run: $KORVEL_FFMPEG when set, else "ffmpeg" from PATH.
std::string FfmpegProgram();

// A file path as ffmpeg must be given it to open that very file: a path that
// ffmpeg would take for an option ("-x.mp4"), for standard input or output
// ("-") or for a protocol ("name:x.mp4") is marked as a plain file.
std::string FfmpegFileArgument(const std::string &path);
