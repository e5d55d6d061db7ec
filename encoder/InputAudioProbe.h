#pragma once

#include "EncoderLimits.h"

#include <optional>
#include <string>
#include <vector>

// The audio of the input of a conversion (the file after the first "-i" of
// ffmpeg's arguments), as ffmpeg describes it; empty when ffmpeg cannot be
// run or finds no audio.
std::optional<EncoderLimits::AudioFormat>
ProbeInputAudio(const std::string &ffmpegProgram, const std::vector<std::string> &arguments);
