#pragma once

#include <string>
#include <string_view>
#include <vector>

// One ffmpeg run describes several inputs ("-i a -i b ..."): adding a folder
// then costs one ffmpeg start for many files instead of one for each. ffmpeg
// opens its inputs in order, describes each as it opens it, and stops at the
// first it cannot open.
namespace ProbeGroup {

struct Split
{
    // What ffmpeg printed for each input it described, in order, the lines
    // it printed while opening that input included.
    std::vector<std::string> described;
    // What followed the last description: ffmpeg's words on the input it
    // could not open, when it described fewer inputs than it was given.
    std::string rest;
};

// ffmpegOutput: everything one run printed; inputs: the file arguments that
// run was given, in order, as ffmpeg echoes them. Each description is
// numbered as the input's own probe would be ("Input #0", "Stream #0:0").
Split SplitOutput(std::string_view ffmpegOutput, const std::vector<std::string> &inputs);

// One file's summary as the group probe prints it: the contract's group
// summary line with the summary's length, then the summary.
std::string Framed(std::string_view summary);

} // namespace ProbeGroup
