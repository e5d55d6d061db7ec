#pragma once

#include "EncoderContract.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What the probe prints: ffmpeg's description of the input cut down to the
// lines a reader needs, with every "Video:" stream in a form whose third
// comma-separated field is the frame size.
struct ProbeSummary
{
    std::string text;
    // False when ffmpeg described no input (it could not open the file);
    // the text is then ffmpeg's own output, its error line included.
    bool inputFound = false;

    // The summary must reach the reader in one read of this many bytes.
    static constexpr std::size_t MaxBytes = EncoderContract::ReadSize;

    // inputPath: the file ffmpeg was asked to describe, echoed whole even
    // when it holds a line break.
    static ProbeSummary FromFfmpegOutput(std::string_view ffmpegOutput,
                                         std::string_view inputPath = {});
};

// One stream line of ffmpeg with its video description rewritten:
// "Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 640x360
// [SAR 1:1 DAR 16:9], 25 fps" becomes "Video: h264, yuv420p, 640x360,
// [SAR 1:1 DAR 16:9], 25 fps". Without a "Video: " the line is returned as
// it is; without a frame size the third field is empty.
std::string RewriteVideoStream(std::string_view line);

// The comma-separated fields of one of ffmpeg's stream descriptions, each
// without the blanks around it; commas inside brackets ("yuv420p(tv,
// bt709)", "[SAR 1:1 DAR 16:9]") separate none.
std::vector<std::string_view> StreamFields(std::string_view text);
