#pragma once

#include <string>
#include <string_view>
#include <vector>

// Turns ffmpeg's conversion output into the encoder's: every progress value
// "time=00:01:02.50" becomes "time=62.50 " (seconds, "." as decimal point
// whatever the locale, a blank after), and everything else passes unchanged.
// Output arrives in arbitrary pieces; lines (ended by "\n" or "\r", the
// latter for progress) are handed on whole, one at a time, so a value is
// never split.
class ProgressRewriter
{
public:
    // The complete lines that this piece finishes, rewritten.
    std::vector<std::string> Feed(std::string_view piece);
    // What is left after the last line end, rewritten; empty when nothing is.
    std::string Finish();

    // A line that waits longer than this for its end is handed on as it is.
    static constexpr std::size_t MaxPendingBytes = 64 * 1024;

private:
    std::string m_pending;
};

std::string RewriteProgressTimes(std::string_view line);
