#pragma once

#include "EncoderLimits.h"

#include <optional>
#include <string>

// The audio of a conversion's input as ffmpeg describes it; empty when
// ffmpeg cannot be run or finds no audio. input: the file as ffmpeg is to be
// given it (see FfmpegFileArgument).
std::optional<EncoderLimits::AudioFormat> ProbeInputAudio(const std::string &ffmpegProgram,
                                                          const std::string &input);
