#include "InputAudioProbe.h"

#include "FfmpegProcess.h"

std::optional<EncoderLimits::AudioFormat> ProbeInputAudio(const std::string &ffmpegProgram,
                                                          const std::string &input)
{
    FfmpegProcess ffmpeg;
    if (!ffmpeg.Start(ffmpegProgram, {"-nostdin", "-hide_banner", "-i", input},
                      FfmpegProcess::Output::Collected))
        return std::nullopt;
    // Without an output ffmpeg ends with an error once it has described the
    // input; the description is all that is wanted.
    ffmpeg.Wait();
    return EncoderLimits::InputAudioFromFfmpegOutput(ffmpeg.CollectedOutput());
}
