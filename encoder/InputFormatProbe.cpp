#include "InputFormatProbe.h"

#include "FfmpegProcess.h"

EncoderLimits::InputFormat ProbeInputFormat(const std::string &ffmpegProgram,
                                            const std::string &input)
{
    FfmpegProcess ffmpeg;
    if (!ffmpeg.Start(ffmpegProgram, {"-nostdin", "-hide_banner", "-i", input},
                      FfmpegProcess::Output::Collected))
        return {};
    // Without an output ffmpeg ends with an error once it has described the
    // input; the description is all that is wanted.
    ffmpeg.Wait();
    return EncoderLimits::InputFromFfmpegOutput(ffmpeg.CollectedOutput());
}
