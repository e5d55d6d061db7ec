/*
 * Finds the length in ffmpeg's description, decides whether it must be measured, and splices a
 * measured one back in. NeedsMeasuring and WithLength both locate the value through durationValue,
 * so they act on the same first line-leading "Duration: ". LastTime reads the final progress time
 * of the run that MeasuringArguments sets up, and WithLength writes those seconds.
 */
#include "ProbeLength.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ProbeLength {
namespace {

constexpr std::string_view DurationLabel = "Duration: ";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where the first line that begins (after its indent) with "Duration: "
// has its value; npos when there is none.
std::size_t durationValue(std::string_view text)
{
    for (std::size_t at = text.find(DurationLabel); at != std::string_view::npos;
         at = text.find(DurationLabel, at + 1)) {
        std::size_t start = at;
        // Only spaces may stand before the label on its line, so a "Duration: " after other words
        // is passed over.
        while (start > 0 && text[start - 1] == ' ')
            --start;
        if (start == 0 || text[start - 1] == '\n')
            return at + DurationLabel.size();
    }
    return std::string_view::npos;
}

// "HH:MM:SS.xx" at the start of text: its seconds, or empty.
std::optional<double> parseClock(std::string_view text)
{
    // Hours, minutes and seconds take exactly two digits each; any other form gives no value.
    if (text.size() < 8 || !isDigit(text[0]) || !isDigit(text[1]) || text[2] != ':' ||
        !isDigit(text[3]) || !isDigit(text[4]) || text[5] != ':' || !isDigit(text[6]) ||
        !isDigit(text[7]))
        return std::nullopt;
    std::size_t end = 8;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end]))
            ++end;
    }
    const std::string clock(text.substr(0, end));
    // "01:02:03.50" gives 3600 + 120 + 3.5 = 3723.5.
    return std::atoi(clock.substr(0, 2).c_str()) * 3600.0 +
           std::atoi(clock.substr(3, 2).c_str()) * 60.0 + std::strtod(clock.c_str() + 6, nullptr);
}

} // namespace

bool NeedsMeasuring(std::string_view ffmpegOutput)
{
    const std::size_t value = durationValue(ffmpegOutput);
    if (value == std::string_view::npos)
        return false;
    if (ffmpegOutput.substr(value, 4) == "N/A,")
        return true;
    const std::size_t estimated =
        ffmpegOutput.find("Estimating duration from bitrate, this may be inaccurate");
    if (estimated == std::string_view::npos)
        return false;
    // "[dv @ 0x55d0c1a2b340] Estimating ...": the reader that estimated.
    const std::size_t lineStart = ffmpegOutput.rfind('\n', estimated) + 1;
    return ffmpegOutput.substr(lineStart, 5) != "[dv @";
}

std::vector<std::string> MeasuringArguments(const std::string &input)
{
    return {"-nostdin", "-hide_banner", "-i", input, "-map", "0", "-c", "copy", "-f", "null", "-"};
}

std::optional<double> LastTime(std::string_view ffmpegOutput)
{
    std::optional<double> last;
    const std::string_view label = "time=";
    // Each readable report overwrites the one before, so the final progress time wins; labels not
    // followed by a clock are skipped.
    for (std::size_t at = ffmpegOutput.find(label); at != std::string_view::npos;
         at = ffmpegOutput.find(label, at + label.size())) {
        if (const std::optional<double> seconds =
                parseClock(ffmpegOutput.substr(at + label.size())))
            last = seconds;
    }
    return last;
}

std::string WithLength(std::string_view ffmpegOutput, double seconds)
{
    const std::size_t value = durationValue(ffmpegOutput);
    if (value == std::string_view::npos)
        return std::string(ffmpegOutput);
    const std::size_t comma = ffmpegOutput.find_first_of(",\n", value);
    // Only a value ended by a comma on its own line is replaced; otherwise the text comes back
    // unchanged.
    if (comma == std::string_view::npos || ffmpegOutput[comma] != ',')
        return std::string(ffmpegOutput);
    // Negative seconds count as 0; 5.4 s is 540 hundredths, printed as "00:00:05.40".
    const long hundredths = std::lround(std::max(0.0, seconds) * 100);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02ld:%02ld:%02ld.%02ld", hundredths / 360000,
                  hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100);
    std::string result(ffmpegOutput.substr(0, value));
    result += clock;
    // The comma and everything after it are kept, so only the old clock or "N/A" is replaced.
    result += ffmpegOutput.substr(comma);
    return result;
}

} // namespace ProbeLength
