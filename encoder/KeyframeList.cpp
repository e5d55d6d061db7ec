/*
 * Turns ffprobe's text output into the lines the encoder program prints for keyframes and audio
 * streams. FromFfprobeOutput splits the output into CSV format and packet lines, reads named
 * values with field, and turns each time into whole microseconds with microseconds, so gaps and
 * offsets stay exact. Seconds prints those microseconds back with six decimals. AudioLine only
 * counts the stream index lines that the audio arguments make ffprobe print. Each parser expects
 * exactly the output format its argument list asks ffprobe for.
 */
#include "KeyframeList.h"

#include "EncoderContract.h"

#include <algorithm>
#include <optional>

namespace {

// ffprobe writes times with "%f": six decimals. Counting in whole
// microseconds keeps a gap of 0.04 from printing as 0.039999.
std::optional<long long> microseconds(std::string_view text)
{
    // A leading minus is taken off first and put back on the result, so "-1.5" parses as 1.5 and
    // returns -1500000.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    // Without a dot, whole is the full text and the fraction stays empty, so "12" gives 12000000.
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // Beyond a microsecond ffprobe never writes; more digits are dropped.
    fraction = fraction.substr(0, std::min<std::size_t>(fraction.size(), 12));
    // Only digits pass: a second sign, an exponent or "N/A" makes the whole value fail, and the
    // caller then drops it.
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Eighteen digits stay within a long long in microseconds.
    if (whole.empty() || whole.size() > 12 || !digits(whole) || !digits(fraction))
        return std::nullopt;
    long long value = 0;
    for (const char c : whole)
        value = value * 10 + (c - '0');
    // Exactly six fraction digits are used, padded with zeros: ".04" adds 0,4,0,0,0,0 and gives
    // 40000, and any seventh digit is ignored.
    for (std::size_t i = 0; i < 6; ++i)
        value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return negative ? -value : value;
}

// The value of key in one of ffprobe's "section,key=value,..." lines.
std::optional<std::string_view> field(std::string_view line, std::string_view key)
{
    // Scanning starts after the first comma, so the section name is never taken for a pair; each
    // pair runs to the next comma or to the line's end.
    for (std::size_t start = line.find(','); start != std::string_view::npos;) {
        ++start;
        const std::size_t end = line.find(',', start);
        const std::string_view pair = line.substr(start, end - start);
        // The key must be followed directly by '=', so a key "pts" would not match "pts_time=...".
        if (pair.size() > key.size() && pair.substr(0, key.size()) == key &&
            pair[key.size()] == '=')
            return pair.substr(key.size() + 1);
        // On the last pair end is npos, which also ends the loop.
        start = end;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> KeyframeList::FfprobeArguments(const std::string &fileArgument)
{
    // csv=p=1 prints the section name first and nk=0 keeps the key=value form, which
    // FromFfprobeOutput and field rely on.
    return {"-v",  "error",         "-select_streams",
            "v:0", "-show_entries", "format=start_time:packet=pts_time,flags",
            "-of", "csv=p=1:nk=0",  fileArgument};
}

std::vector<std::string> KeyframeList::AudioFfprobeArguments(const std::string &fileArgument)
{
    return {"-v",           "error", "-select_streams", "a",         "-show_entries",
            "stream=index", "-of",   "csv=p=0",         fileArgument};
}

std::string KeyframeList::AudioLine(std::string_view text)
{
    std::size_t streams = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only lines made wholly of digits (a trailing '\r' allowed) count, one audio stream each;
        // blank lines and anything else are skipped.
        if (!line.empty() && line.find_first_not_of("0123456789\r") == std::string_view::npos)
            ++streams;
    }
    return EncoderContract::AudioLine + std::to_string(streams) + "\n";
}

std::string KeyframeList::Seconds(long long microseconds)
{
    const bool negative = microseconds < 0;
    // Negating in unsigned arithmetic keeps the smallest long long from overflowing.
    const unsigned long long magnitude = negative
                                             ? 0ULL - static_cast<unsigned long long>(microseconds)
                                             : static_cast<unsigned long long>(microseconds);
    std::string fraction = std::to_string(magnitude % 1000000);
    // Left-pads to six digits: 40000 becomes "040000", so -40000 prints "-0.040000".
    fraction.insert(0, 6 - fraction.size(), '0');
    return (negative ? "-" : "") + std::to_string(magnitude / 1000000) + "." + fraction;
}

std::string KeyframeList::FromFfprobeOutput(std::string_view text)
{
    long long start = 0;
    std::vector<long long> times;
    std::vector<long long> keyframes;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The parsed start time becomes the origin that every keyframe time is printed against; a
        // missing or unreadable one leaves it at 0.
        if (line.substr(0, 7) == "format,") {
            if (const auto value = field(line, "start_time"))
                start = microseconds(*value).value_or(0);
        } else if (line.substr(0, 7) == "packet,") {
            const auto value = field(line, "pts_time");
            const std::optional<long long> time = value ? microseconds(*value) : std::nullopt;
            // A packet without a readable time adds to neither the count nor the keyframes, even
            // when it is flagged.
            if (!time)
                continue;
            times.push_back(*time);
            const auto flags = field(line, "flags");
            if (flags && flags->find('K') != std::string_view::npos)
                keyframes.push_back(*time);
        }
    }
    // Packet times need not arrive in order; sorting is what lets lower_bound find the frame shown
    // before each keyframe.
    std::sort(times.begin(), times.end());
    std::sort(keyframes.begin(), keyframes.end());

    std::string printed = EncoderContract::FramesLine + std::to_string(times.size()) + "\n";
    for (const long long keyframe : keyframes) {
        // The frame shown just before: the latest earlier time.
        const auto at = std::lower_bound(times.begin(), times.end(), keyframe);
        // lower_bound stops at the first time equal to the keyframe, so the one before it is
        // strictly earlier: times 0, 40000 and 80000 with keyframe 80000 give a gap of 40000, and
        // the earliest time gets 0.
        const long long gap = at == times.begin() ? 0 : keyframe - *(at - 1);
        printed +=
            EncoderContract::KeyframeLine + Seconds(keyframe - start) + " " + Seconds(gap) + "\n";
    }
    return printed;
}
