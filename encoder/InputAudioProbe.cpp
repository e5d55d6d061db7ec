#include "InputAudioProbe.h"

#include "FfmpegProcess.h"

#include <algorithm>

std::optional<EncoderLimits::AudioFormat> ProbeInputAudio(const std::string &ffmpegProgram,
                                                          const std::vector<std::string> &arguments)
{
    const auto input = std::find(arguments.begin(), arguments.end(), "-i");
    if (input == arguments.end() || input + 1 == arguments.end())
        return std::nullopt;
    FfmpegProcess ffmpeg;
    if (!ffmpeg.Start(ffmpegProgram, {"-nostdin", "-hide_banner", "-i", *(input + 1)},
                      FfmpegProcess::Output::Collected))
        return std::nullopt;
    // Without an output ffmpeg ends with an error once it has described the
    // input; the description is all that is wanted.
    ffmpeg.Wait();
    return EncoderLimits::InputAudioFromFfmpegOutput(ffmpeg.CollectedOutput());
}
