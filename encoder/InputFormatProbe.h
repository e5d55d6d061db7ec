#pragma once

#include "EncoderLimits.h"

#include <string>

// The audio and video of a conversion's input as ffmpeg describes it, from
// one ffmpeg run; empty parts when ffmpeg cannot be run or finds no such
// stream. input: the file as ffmpeg is to be given it (see
// FfmpegFileArgument).
EncoderLimits::InputFormat ProbeInputFormat(const std::string &ffmpegProgram,
                                            const std::string &input);
