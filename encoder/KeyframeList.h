#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where a file's video can be cut without decoding across the cut: what
// "wmaspi.dll --keyframes FILE" prints, read from ffprobe's list of the
// first video stream's packets. The batch splits a long input at these
// times, each chunk one encoder run.
class KeyframeList
{
public:
    // ffprobe's arguments for the file, given as ffprobe must be given it
    // (see FfmpegFileArgument): the packets' times and flags and the file's
    // start time, one "section,key=value,..." line each, keys named so that
    // their order does not matter.
    static std::vector<std::string> FfprobeArguments(const std::string &fileArgument);

    // What ffprobe printed on its standard output, as the encoder program
    // prints it (see EncoderContract::FramesLine and KeyframeLine): the
    // number of packets that have a time, then each keyframe in order of
    // time, relative to the file's start, with its distance to the frame
    // shown before it. Packets without a time ("N/A") are left out, and a
    // line that is none of ffprobe's is passed over.
    static std::string FromFfprobeOutput(std::string_view text);

    // ffprobe's arguments that list the file's audio streams, one line each.
    static std::vector<std::string> AudioFfprobeArguments(const std::string &fileArgument);
    // What the encoder program prints of them (EncoderContract::AudioLine).
    static std::string AudioLine(std::string_view text);

    // Microseconds as seconds with exactly six decimals and a '.',
    // whatever the locale: "-0.040000".
    static std::string Seconds(long long microseconds);
};
