#pragma once

#include "EncoderLimits.h"
#include "FfmpegCommand.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A conversion's command line made into the ffmpeg command that runs: first
// checked as the caller gave it (nothing, not even the input's probe for the
// fits, runs for a refused one), then fitted to the encoders' limits, then
// checked again as it now stands, so that what ffmpeg gets is exactly what
// was checked. The encoder program and the tests that run conversions
// without it both take their command from here.
struct PreparedConversion
{
    // Empty when refused; refusal then says why in one line.
    std::optional<FfmpegCommand> command;
    std::string refusal;
    // What the fits changed, one line each.
    std::vector<std::string> fits;

    // arguments: the encoder program's conversion command line ("-y -i
    // INPUT ... OUTPUT"); input is asked only when a fit needs it, once.
    static PreparedConversion From(std::vector<std::string> arguments,
                                   const EncoderLimits::InputProbe &input);
};
