/*
 * Builds a conversion's ffmpeg command only after the argument policy has passed both the caller's
 * arguments and the arguments produced by fitting to the encoders' limits.
 */
#include "PreparedConversion.h"

#include "ArgumentPolicy.h"

PreparedConversion PreparedConversion::From(std::vector<std::string> arguments,
                                            const EncoderLimits::InputProbe &input)
{
    PreparedConversion prepared;
    if (std::optional<std::string> refusal = ArgumentPolicy::Refusal(arguments)) {
        prepared.refusal = std::move(*refusal);
        return prepared;
    }
    prepared.fits = EncoderLimits::FitConversion(arguments, input);
    // Fitting may add or change arguments, so the result is checked again before any command is
    // made.
    if (std::optional<std::string> refusal = ArgumentPolicy::Refusal(arguments)) {
        prepared.refusal = std::move(*refusal);
        return prepared;
    }
    prepared.command = FfmpegCommand::Conversion(arguments);
    return prepared;
}
