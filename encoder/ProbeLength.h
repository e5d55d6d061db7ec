#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ffmpeg gives some inputs a length it guessed from their bit rate: an MPEG
// elementary stream (".m1v", or ".mpg" written with -f mpeg1video) holds
// no times in its headers, and a 5.4 s stream is then said to last 0.02 s;
// an MPEG program stream may be given none at all ("Duration: N/A"). The
// probe then measures the length from the packets, as a stream copy to
// nowhere reads them: no decoding, well under a second for such files.
// A DV file's bit rate is fixed, so ffmpeg's reckoning from it is exact.
namespace ProbeLength {

// Whether ffmpeg's description of one input (as a probe or a group probe's
// part for it) has a length that must be measured.
bool NeedsMeasuring(std::string_view ffmpegOutput);

// ffmpeg's arguments that read every packet of input and write nothing.
// input: as ffmpeg is to be given it (see FfmpegFileArgument).
std::vector<std::string> MeasuringArguments(const std::string &input);

// The last time ffmpeg's progress reports in the output of that run, in
// seconds; empty when it reported none.
std::optional<double> LastTime(std::string_view ffmpegOutput);

// The description with its first length ("Duration: 00:00:00.02," or
// "Duration: N/A,") set to seconds, in ffmpeg's own form.
std::string WithLength(std::string_view ffmpegOutput, double seconds);

} // namespace ProbeLength
