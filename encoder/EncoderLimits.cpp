/*
 * Reads the stream lines of ffmpeg's printed input description into an audio format and a video
 * format, and fits a conversion's command line to what its chosen encoders and muxer take. Each
 * Fit function reads options only at the places ArgumentPolicy::OptionPositions reports, so a
 * value that looks like an option is never taken for one. A fit either leaves the arguments alone
 * and returns nothing, or rewrites a value or adds words before the output and returns one line
 * saying what changed. FitConversion runs the fits in a fixed order on the same arguments and
 * probes the input at most once, and only when a fit needs it.
 */
#include "EncoderLimits.h"

#include "ArgumentPolicy.h"
#include "ProbeSummary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <numeric>
#include <utility>

namespace EncoderLimits {
namespace {

using Arguments = std::vector<std::string>;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The lambda takes unsigned char so that std::tolower never gets a negative value for a byte above
// 127, which would be undefined.
std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// Position of the value of the last of the options, or npos. Only words
// that ffmpeg reads as options count: a value that looks like one ("-metadata
// -tag:v") is a value.
std::size_t lastValue(const Arguments &arguments, std::initializer_list<std::string_view> names)
{
    // For an option found at position p, its value is at p + 1. It counts only while p + 2 is
    // still inside the arguments, so the output, the last argument, is never read as a value. When
    // an option appears more than once, the last one found wins.
    std::size_t found = std::string::npos;
    for (const std::size_t at : ArgumentPolicy::OptionPositions(arguments)) {
        if (std::find(names.begin(), names.end(), arguments[at]) != names.end() &&
            at + 2 < arguments.size())
            found = at + 1;
    }
    return found;
}

// Only words at option positions count, so "-an" given as the value of "-metadata" does not make
// the audio count as dropped.
bool hasOption(const Arguments &arguments, std::string_view name)
{
    const std::vector<std::size_t> positions = ArgumentPolicy::OptionPositions(arguments);
    return std::any_of(positions.begin(), positions.end(),
                       [&](std::size_t at) { return arguments[at] == name; });
}

// A number as ffmpeg reads an option's value: decimal, with an optional
// k, K, M or G (a thousand, a million, ...). Empty for anything else.
std::optional<std::int64_t> parseNumber(std::string_view text)
{
    // Reads the longest run of digits and dots at the start of the text. A leading sign or any
    // other first character gives no number.
    std::size_t digits = 0;
    while (digits < text.size() && (isDigit(text[digits]) || text[digits] == '.'))
        ++digits;
    if (digits == 0)
        return std::nullopt;
    // strtod stops where the text stops being a number, so "1.2.3" reads as 1.2.
    const double number = std::strtod(std::string(text.substr(0, digits)).c_str(), nullptr);
    double scale = 1;
    const std::string_view suffix = text.substr(digits);
    // The suffix must be all that follows the number: "96k" is 96 × 1e3 = 96000 and "1.5M" is
    // 1500000, while "96kb" or "96 k" give no number.
    if (suffix == "k" || suffix == "K")
        scale = 1e3;
    else if (suffix == "M")
        scale = 1e6;
    else if (suffix == "G")
        scale = 1e9;
    else if (!suffix.empty())
        return std::nullopt;
    // The number is rounded to the nearest whole one, so "0.5k" gives 500.
    return std::int64_t(std::llround(number * scale));
}

// This is nothing when none of the options has a value, or when the last value does not read as a
// number.
std::optional<std::int64_t> numberOption(const Arguments &arguments,
                                         std::initializer_list<std::string_view> names)
{
    const std::size_t at = lastValue(arguments, names);
    return at == std::string::npos ? std::nullopt : parseNumber(arguments[at]);
}

// The bit rates per channel libvorbis's bit rate mode takes at a sample
// rate, in the bounds every channel count accepts; none outside 8 to 50 kHz.
struct VorbisBounds
{
    std::int64_t low;
    std::int64_t high;
};

// For 44100 Hz this is 32000 to 240000 bit/s per channel, so stereo may take 64000 to 480000.
// Callers multiply by the channel count.
std::optional<VorbisBounds> vorbisBoundsPerChannel(int sampleRate)
{
    if (sampleRate < 8000 || sampleRate > 50000)
        return std::nullopt;
    if (sampleRate < 9000)
        return VorbisBounds{8000, 42000};
    if (sampleRate < 15000)
        return VorbisBounds{12000, 50000};
    if (sampleRate <= 19000)
        return VorbisBounds{16000, 100000};
    if (sampleRate < 26000)
        return VorbisBounds{16000, 90000};
    if (sampleRate < 40000)
        return VorbisBounds{30000, 190000};
    return VorbisBounds{32000, 240000};
}

// libvorbis's quality levels 0 to 10 with their nominal bit rates for two
// channels at 44.1 kHz.
constexpr std::array<int, 11> VorbisQualityBitrates{64000,  80000,  96000,  112000, 128000, 160000,
                                                    192000, 224000, 256000, 320000, 500000};

// Picks the quality whose nominal rate, scaled from two channels to the given count, lies nearest
// the asked bit rate. Because the comparison is strict, a tie goes to the lower level. For
// example, 100000 bit/s in stereo gives level 2 (96000, off by 4000), and in mono gives level 6
// (96000 after halving 192000).
int vorbisQualityFor(std::int64_t bitrate, int channels)
{
    int best = 0;
    double bestDistance = -1;
    for (int q = 0; q < int(VorbisQualityBitrates.size()); ++q) {
        const double nominal = VorbisQualityBitrates[q] / 2.0 * channels;
        const double distance = std::abs(nominal - double(bitrate));
        if (bestDistance < 0 || distance < bestDistance) {
            best = q;
            bestDistance = distance;
        }
    }
    return best;
}

// Strips spaces and tabs from the front, and spaces and carriage returns from the back. A leftover
// '\r' from ffmpeg's line ends is therefore dropped.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Inserts words right before the output, the last argument, where an
// option is the output's.
void insertBeforeOutput(Arguments &arguments, std::initializer_list<std::string> words)
{
    // Precondition: arguments holds at least the output. The new words land just before it, in the
    // order given.
    arguments.insert(arguments.end() - 1, words.begin(), words.end());
}

bool hasAnyOption(const Arguments &arguments, std::initializer_list<std::string_view> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return hasOption(arguments, name); });
}

// "640x360" at the start of text; empty for anything else.
std::optional<std::pair<int, int>> parseSize(std::string_view text)
{
    // The width may have at most six digits and must start the text. Digits after the height may
    // be followed by anything, so the field "640x360 [SAR 1:1 DAR 16:9]" reads as 640 by 360.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos || x == 0 || x + 1 >= text.size() || x > 6 ||
        !std::all_of(text.begin(), text.begin() + std::ptrdiff_t(x), isDigit))
        return std::nullopt;
    std::size_t end = x + 1;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    // The height also has at most six digits. Together with the width's limit, this keeps both
    // within an int when atoi reads them.
    if (end == x + 1 || end - x - 1 > 6)
        return std::nullopt;
    const int width = std::atoi(std::string(text.substr(0, x)).c_str());
    const int height = std::atoi(std::string(text.substr(x + 1, end - x - 1)).c_str());
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return std::pair{width, height};
}

// "16:9" (whole numbers above 0); empty for anything else.
std::optional<std::pair<int, int>> parseRatio(std::string_view text)
{
    // Unlike a size, a ratio must fill the whole text: digits, a colon, and digits, each side at
    // most six long.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size() || colon > 6 ||
        text.size() - colon - 1 > 6)
        return std::nullopt;
    const std::string_view first = text.substr(0, colon);
    const std::string_view second = text.substr(colon + 1);
    if (!std::all_of(first.begin(), first.end(), isDigit) ||
        !std::all_of(second.begin(), second.end(), isDigit))
        return std::nullopt;
    const int a = std::atoi(std::string(first).c_str());
    const int b = std::atoi(std::string(second).c_str());
    if (a <= 0 || b <= 0)
        return std::nullopt;
    return std::pair{a, b};
}

std::pair<int, int> reduced(int a, int b)
{
    // Example: 1920 and 1080 have 120 in common and reduce to 16:9. A divisor of 0 would need both
    // sides to be 0, which the parsers above never return.
    const int divisor = std::gcd(a, b);
    return divisor > 0 ? std::pair{a / divisor, b / divisor} : std::pair{a, b};
}

} // namespace

int ChannelsOfLayout(std::string_view layout)
{
    // Layout names are matched in lower case, and only the part before any '('. So "5.1(side)" is
    // read as "5.1", and "3 channels (FL+FR+LFE)" as "3 channels " before the count is looked for.
    layout = trim(layout);
    // "5.1(side)", "quad(side)": the part in brackets names the placement.
    const std::string name = lowerCase(layout.substr(0, layout.find('(')));
    if (name == "mono")
        return 1;
    if (name == "stereo" || name == "downmix" || name == "binaural")
        return 2;
    if (name == "quad")
        return 4;
    if (name == "hexagonal")
        return 6;
    if (name == "octagonal" || name == "cube")
        return 8;
    if (name == "hexadecagonal")
        return 16;
    // "3 channels", "3 channels (FL+FR+LFE)".
    const std::string_view channels = " channels";
    if (const std::size_t at = name.find(channels); at != std::string::npos) {
        // The count must be between 1 and 1023; anything else, like a name that is not listed,
        // gives 0, meaning not known.
        const std::optional<std::int64_t> count = parseNumber(trim(name.substr(0, at)));
        return count && *count > 0 && *count < 1024 ? int(*count) : 0;
    }
    // "2.1", "7.1(wide)", "22.2": main channels and low-frequency ones.
    const std::size_t dot = name.find('.');
    // Main and low-frequency channels are added together: "7.1(wide)" gives 8 and "22.2" gives 24.
    // Both parts must be digits only.
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        const std::string_view main = std::string_view(name).substr(0, dot);
        const std::string_view low = std::string_view(name).substr(dot + 1);
        if (std::all_of(main.begin(), main.end(), isDigit) &&
            std::all_of(low.begin(), low.end(), isDigit))
            return std::atoi(std::string(main).c_str()) + std::atoi(std::string(low).c_str());
    }
    return 0;
}

std::optional<AudioFormat> InputAudioFromFfmpegOutput(std::string_view output)
{
    // Of all audio streams, the one with the most channels is kept. A later stream must have
    // strictly more channels to replace it, so the first of equals stays.
    std::optional<AudioFormat> chosen;
    const std::string_view marker = "Audio: ";
    for (std::size_t at = output.find(marker); at != std::string_view::npos;
         at = output.find(marker, at + marker.size())) {
        std::string_view line = output.substr(at + marker.size());
        line = line.substr(0, line.find_first_of("\r\n"));
        // "aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s"
        std::vector<std::string_view> fields;
        // Splits the line at every comma. A trailing comma yields an empty last field, and the
        // loop ends because start then passes the line's size.
        for (std::size_t start = 0; start <= line.size();) {
            const std::size_t comma = line.find(',', start);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            fields.push_back(trim(line.substr(start, end - start)));
            start = end + 1;
        }
        // The first field ending in " Hz" is taken as the rate, and the field after it as the
        // layout. In the example above this gives 44100 and "stereo", so {2 channels, 44100,
        // "stereo"}.
        for (std::size_t f = 0; f + 1 < fields.size(); ++f) {
            const std::string_view field = fields[f];
            if (field.size() < 4 || field.substr(field.size() - 3) != " Hz")
                continue;
            const std::optional<std::int64_t> rate = parseNumber(field.substr(0, field.size() - 3));
            const int channels = ChannelsOfLayout(fields[f + 1]);
            if (rate && channels > 0 && (!chosen || channels > chosen->channels))
                chosen = AudioFormat{channels, int(*rate), std::string(fields[f + 1])};
            // Only the first " Hz" field of a stream is looked at, whether or not it led to a
            // format.
            break;
        }
    }
    return chosen;
}

std::optional<VideoFormat> InputVideoFromFfmpegOutput(std::string_view output)
{
    std::optional<VideoFormat> chosen;
    const std::string_view marker = "Video: ";
    for (std::size_t at = output.find(marker); at != std::string_view::npos;
         at = output.find(marker, at + marker.size())) {
        // When "Video: " is on the first line, rfind finds no line feed and returns npos, and npos
        // + 1 wraps round to 0, the start of the text.
        const std::size_t lineStart = output.rfind('\n', at) + 1;
        const std::string_view head = trim(output.substr(lineStart, at - lineStart));
        // Only a stream's own line counts, not "Video: " written inside a file name or title. The
        // line must begin with "Stream #" once the indent is trimmed.
        if (head.substr(0, 8) != "Stream #")
            continue;
        std::string_view line = output.substr(at + marker.size());
        line = line.substr(0, line.find_first_of("\r\n"));
        // A cover picture is no video ffmpeg takes.
        if (line.find("(attached pic)") != std::string_view::npos)
            continue;
        // "h264 (High), yuv420p(progressive), 640x360 [SAR 1:1 DAR 16:9], 25 fps"
        std::optional<VideoFormat> format;
        // The first field holding a size gives the frame's sides. Its aspect comes from "DAR w:h"
        // when the field shows one, and from the reduced sides otherwise.
        for (const std::string_view field : StreamFields(line)) {
            const std::optional<std::pair<int, int>> size = parseSize(field);
            if (!size)
                continue;
            format = VideoFormat{size->first, size->second, 0, 0};
            std::pair<int, int> aspect = reduced(size->first, size->second);
            if (const std::size_t dar = field.find("DAR "); dar != std::string_view::npos) {
                std::string_view ratio = field.substr(dar + 4);
                ratio = ratio.substr(0, ratio.find_first_of(" ]"));
                if (const std::optional<std::pair<int, int>> given = parseRatio(ratio))
                    aspect = reduced(given->first, given->second);
            }
            format->aspectWidth = aspect.first;
            format->aspectHeight = aspect.second;
            break;
        }
        if (!format)
            continue;
        // The lines that follow the stream's, indented deeper, are its own:
        // "displaymatrix: rotation of -90.00 degrees" shows it turned.
        const std::size_t indent = head.data() - output.data() - lineStart;
        for (std::size_t next = output.find('\n', at); next != std::string_view::npos;) {
            const std::size_t start = next + 1;
            const std::size_t end = std::min(output.find('\n', start), output.size());
            const std::string_view text = output.substr(start, end - start);
            // Scanning stops at the first line that is blank or not indented deeper than the
            // stream line, as that line belongs to something else.
            const std::size_t spaces = text.find_first_not_of(' ');
            if (spaces == std::string_view::npos || spaces <= indent)
                break;
            const std::string_view rotation = "rotation of ";
            if (const std::size_t r = text.find(rotation); r != std::string_view::npos) {
                const double degrees =
                    std::strtod(std::string(text.substr(r + rotation.size())).c_str(), nullptr);
                // Only an odd number of quarter turns, within 1 degree, swaps the sides. For
                // example, -90.00 gives -1 quarter and swaps, while 180 gives 2 and does not.
                // lround keeps the sign, and -1 % 2 is -1, so negative turns count too.
                const long quarters = std::lround(degrees / 90.0);
                if (std::abs(degrees - 90.0 * double(quarters)) < 1 && quarters % 2 != 0) {
                    std::swap(format->width, format->height);
                    std::swap(format->aspectWidth, format->aspectHeight);
                }
            }
            // end is the next line feed, or the text's size when no line feed is left; reaching
            // the size ends the scan after the last line.
            next = end < output.size() ? end : std::string_view::npos;
        }
        // The largest picture by area is kept, with the multiplication done in 64 bits. A tie
        // keeps the stream found first.
        if (!chosen || std::int64_t(format->width) * format->height >
                           std::int64_t(chosen->width) * chosen->height)
            chosen = format;
    }
    return chosen;
}

InputFormat InputFromFfmpegOutput(std::string_view output)
{
    return InputFormat{InputAudioFromFfmpegOutput(output), InputVideoFromFfmpegOutput(output)};
}

std::optional<std::string>
FitAudioBitrate(std::vector<std::string> &arguments,
                const std::function<std::optional<AudioFormat>()> &inputAudio)
{
    // Only libopus and libvorbis are fitted, and only when an audio bit rate that reads as a
    // number was given. Every other case leaves the arguments as they are.
    if (hasOption(arguments, "-an"))
        return std::nullopt;
    const std::size_t encoderAt = lastValue(arguments, {"-c:a", "-codec:a", "-acodec"});
    if (encoderAt == std::string::npos)
        return std::nullopt;
    const std::string &encoder = arguments[encoderAt];
    const bool opus = encoder == "libopus";
    const bool vorbis = encoder == "libvorbis";
    if (!opus && !vorbis)
        return std::nullopt;
    // A quality chosen puts libvorbis in quality mode, where no bit rate counts.
    if (vorbis && lastValue(arguments, {"-q:a", "-aq", "-qscale:a"}) != std::string::npos)
        return std::nullopt;
    const std::size_t bitrateAt = lastValue(arguments, {"-b:a", "-ab"});
    if (bitrateAt == std::string::npos)
        return std::nullopt;
    const std::optional<std::int64_t> bitrate = parseNumber(arguments[bitrateAt]);
    if (!bitrate)
        return std::nullopt;

    // The output's own -ac (or else its layout) and -ar come first. The input is probed only when
    // one of them is still missing: the channel count always, and the sample rate for libvorbis
    // alone.
    AudioFormat format;
    if (const std::optional<std::int64_t> channels = numberOption(arguments, {"-ac"}))
        format.channels = int(*channels);
    else if (const std::size_t layoutAt = lastValue(arguments, {"-ch_layout", "-channel_layout"});
             layoutAt != std::string::npos)
        format.channels = ChannelsOfLayout(arguments[layoutAt]);
    if (const std::optional<std::int64_t> rate = numberOption(arguments, {"-ar"}))
        format.sampleRate = int(*rate);
    if (format.channels <= 0 || (vorbis && format.sampleRate <= 0)) {
        const std::optional<AudioFormat> input = inputAudio ? inputAudio() : std::nullopt;
        if (!input)
            return std::nullopt;
        if (format.channels <= 0)
            format.channels = input->channels;
        if (format.sampleRate <= 0)
            format.sampleRate = input->sampleRate;
    }
    if (format.channels <= 0)
        return std::nullopt;

    // libopus takes 500 to 256000 bit/s per channel. Example: stereo with "-b:a 600k" asks 600000,
    // which is clamped to 512000 and reported as "-b:a 600k becomes -b:a 512000".
    std::int64_t low = 500;
    std::int64_t high = std::int64_t(256000) * format.channels;
    if (vorbis) {
        const std::optional<VorbisBounds> bounds = vorbisBoundsPerChannel(format.sampleRate);
        // Outside 8 to 50 kHz, libvorbis takes no bit rate at all, so the option and its value are
        // replaced in place by a quality. Example: 128k in stereo at 96000 Hz becomes "-q:a 4".
        // bitrateAt - 1 is always the option's own word, since a value follows its option.
        if (!bounds) {
            const std::string was = arguments[bitrateAt - 1] + " " + arguments[bitrateAt];
            arguments[bitrateAt - 1] = "-q:a";
            arguments[bitrateAt] = std::to_string(vorbisQualityFor(*bitrate, format.channels));
            return "libvorbis takes no bit rate at " + std::to_string(format.sampleRate) +
                   " Hz: " + was + " becomes -q:a " + arguments[bitrateAt];
        }
        low = bounds->low * format.channels;
        high = bounds->high * format.channels;
    }
    // A rate already inside the bounds is left as written; "96k" is not rewritten as "96000".
    const std::int64_t fitted = std::clamp(*bitrate, low, high);
    if (fitted == *bitrate)
        return std::nullopt;
    const std::string was = arguments[bitrateAt - 1] + " " + arguments[bitrateAt];
    arguments[bitrateAt] = std::to_string(fitted);
    return encoder + " takes " + std::to_string(low) + " to " + std::to_string(high) +
           " bit/s for " + std::to_string(format.channels) + " channel" +
           (format.channels == 1 ? "" : "s") + ": " + was + " becomes " + arguments[bitrateAt - 1] +
           " " + arguments[bitrateAt];
}

std::optional<std::string>
FitAudioChannels(std::vector<std::string> &arguments,
                 const std::function<std::optional<AudioFormat>()> &inputAudio)
{
    // Any channel count or layout the user set is kept as it is, and so is a dropped audio stream.
    if (hasOption(arguments, "-an") ||
        hasAnyOption(arguments, {"-ac", "-ch_layout", "-channel_layout"}))
        return std::nullopt;
    const std::size_t encoderAt = lastValue(arguments, {"-c:a", "-codec:a", "-acodec"});
    if (encoderAt == std::string::npos)
        return std::nullopt;
    const std::string encoder = arguments[encoderAt];
    // The layouts of Vorbis, of one to eight channels: libopus maps only
    // these, libvorbis names only these.
    static const std::array<std::string_view, 8> VorbisLayouts{"mono", "stereo", "3.0", "quad",
                                                               "5.0",  "5.1",    "6.1", "7.1"};
    const bool vorbisLayouts = encoder == "libopus" || encoder == "libvorbis";
    int most = 0;
    // These are the most channels each listed encoder is taken to carry. An encoder not listed is
    // not fitted.
    if (encoder == "wmav1" || encoder == "wmav2" || encoder == "libmp3lame" || encoder == "mp2")
        most = 2;
    else if (encoder == "ac3")
        most = 6;
    else if (encoder == "flac" || vorbisLayouts)
        most = 8;
    else
        return std::nullopt;

    const std::optional<AudioFormat> input = inputAudio ? inputAudio() : std::nullopt;
    if (!input || input->channels <= 0)
        return std::nullopt;
    const std::string source = std::to_string(input->channels) + " channel" +
                               (input->channels == 1 ? "" : "s") +
                               (input->layout.empty() ? std::string() : " (" + input->layout + ")");
    if (vorbisLayouts) {
        // The layout for min(channels, 8), by its place in the list. For example, 6 channels
        // "5.1(side)" become "5.1", and 10 channels become "7.1". The layout text must match
        // exactly, so a source already "stereo" is left alone. input->channels is above 0 here, so
        // the index is never negative.
        const std::string_view wanted =
            VorbisLayouts[std::size_t(std::min(input->channels, most) - 1)];
        if (input->layout == wanted)
            return std::nullopt;
        insertBeforeOutput(arguments, {"-ch_layout", std::string(wanted)});
        return encoder + " carries only the channel layouts mono, stereo, 3.0, quad, 5.0, 5.1, " +
               "6.1 and 7.1: the source's " + source + " become -ch_layout " + std::string(wanted);
    }
    // For the other encoders only the count matters. For example, ac3 from an 8-channel source
    // gets "-ac 6", while 6 channels or fewer pass unchanged.
    if (input->channels <= most)
        return std::nullopt;
    insertBeforeOutput(arguments, {"-ac", std::to_string(most)});
    return encoder + " carries at most " + std::to_string(most) + " channels: the source's " +
           source + " are mixed down with -ac " + std::to_string(most);
}

std::optional<std::string>
FitVideoSize(std::vector<std::string> &arguments,
             const std::function<std::optional<VideoFormat>()> &inputVideo)
{
    if (hasOption(arguments, "-vn"))
        return std::nullopt;
    const std::size_t encoderAt = lastValue(arguments, {"-c:v", "-codec:v", "-vcodec"});
    if (encoderAt == std::string::npos)
        return std::nullopt;
    const std::string encoder = arguments[encoderAt];
    int widthStep = 0;
    int heightStep = 0;
    // Steps are what each side must be a multiple of. Encoders not listed are not fitted.
    if (encoder == "libx264" || encoder == "libx265" || encoder == "libxvid") {
        widthStep = 2;
        heightStep = 2;
    } else if (encoder == "wmv1" || encoder == "wmv2") {
        widthStep = 2;
        heightStep = 1;
    } else {
        return std::nullopt;
    }

    const std::size_t sizeAt = lastValue(arguments, {"-s", "-s:v"});
    int width = 0;
    int height = 0;
    if (sizeAt != std::string::npos) {
        const std::optional<std::pair<int, int>> size = parseSize(arguments[sizeAt]);
        // The size must read back exactly as written. Text that parseSize accepts but would
        // change, such as "0640x360" or "640x360x", is left alone.
        if (!size ||
            std::to_string(size->first) + "x" + std::to_string(size->second) != arguments[sizeAt])
            return std::nullopt;
        width = size->first;
        height = size->second;
    } else {
        // A filter that changes the size makes the source's say nothing of
        // the encoder's.
        static const std::array<std::string_view, 12> KeepSize{
            "yadif",  "bwdif", "hqdn3d", "nlmeans", "format", "setsar",
            "setdar", "fps",   "eq",     "unsharp", "hflip",  "vflip"};
        // Without -s, the source's size is used, but only when every video filter graph keeps the
        // size. A graph that is not a plain chain, or any filter outside KeepSize, ends the fit.
        const std::vector<std::size_t> positions = ArgumentPolicy::OptionPositions(arguments);
        for (const std::size_t at : positions) {
            const std::string &name = arguments[at];
            if (name != "-vf" && name.rfind("-filter", 0) != 0 && name.rfind("-vf:", 0) != 0)
                continue;
            // Audio filter options are skipped, as is an option whose value would be the output.
            if (name.rfind("-filter:a", 0) == 0 || at + 2 >= arguments.size())
                continue;
            const std::optional<std::vector<ArgumentPolicy::Filter>> filters =
                ArgumentPolicy::ReadFilterGraph(arguments[at + 1]);
            if (!filters)
                return std::nullopt;
            for (const ArgumentPolicy::Filter &filter : *filters) {
                if (std::find(KeepSize.begin(), KeepSize.end(), filter.name) == KeepSize.end())
                    return std::nullopt;
            }
        }
        const std::optional<VideoFormat> input = inputVideo ? inputVideo() : std::nullopt;
        if (!input || input->width <= 0 || input->height <= 0)
            return std::nullopt;
        width = input->width;
        height = input->height;
    }
    if (width % widthStep == 0 && height % heightStep == 0)
        return std::nullopt;

    // Each odd side one up or one down: of those, the size whose
    // proportions are nearest the frame's.
    const auto choices = [](int side, int step) {
        if (side % step == 0)
            return std::vector<int>{side};
        // A side of 1 cannot go down to 0, so it can only go up.
        return side > 1 ? std::vector<int>{side - 1, side + 1} : std::vector<int>{side + 1};
    };
    const double proportions = std::log(double(width) / height);
    int bestWidth = 0;
    int bestHeight = 0;
    double bestDistance = 0;
    for (const int w : choices(width, widthStep)) {
        for (const int h : choices(height, heightStep)) {
            const double distance = std::abs(std::log(double(w) / h) - proportions);
            // Distance is taken between log ratios, so a frame too wide and one too narrow by the
            // same factor weigh the same. A tie keeps the earlier choice. For example, libx264
            // with "-s 1279x720" tries 1278x720 and 1280x720, and 1280x720 is nearer.
            if (bestWidth == 0 || distance < bestDistance) {
                bestWidth = w;
                bestHeight = h;
                bestDistance = distance;
            }
        }
    }
    const std::string fitted = std::to_string(bestWidth) + "x" + std::to_string(bestHeight);
    const std::string what = encoder + " takes only frames of even width" +
                             (heightStep == 2 ? " and height" : "") + ": ";
    // A size the user gave is rewritten where it stands; a source size gets a new "-s" before the
    // output instead.
    if (sizeAt != std::string::npos) {
        const std::string was = arguments[sizeAt];
        arguments[sizeAt] = fitted;
        return what + arguments[sizeAt - 1] + " " + was + " becomes " + arguments[sizeAt - 1] +
               " " + fitted;
    }
    insertBeforeOutput(arguments, {"-s", fitted});
    return what + "the source's " + std::to_string(width) + "x" + std::to_string(height) +
           " becomes -s " + fitted;
}

std::optional<std::string>
FitDvdAspect(std::vector<std::string> &arguments,
             const std::function<std::optional<VideoFormat>()> &inputVideo)
{
    // Only a DVD or VOB muxer named by -f is fitted, and never when the user set -aspect or
    // dropped the video.
    if (hasOption(arguments, "-vn") || hasOption(arguments, "-aspect"))
        return std::nullopt;
    const std::size_t muxerAt = lastValue(arguments, {"-f"});
    if (muxerAt == std::string::npos ||
        (arguments[muxerAt] != "dvd" && arguments[muxerAt] != "vob"))
        return std::nullopt;
    const std::optional<VideoFormat> input = inputVideo ? inputVideo() : std::nullopt;
    if (!input || input->aspectWidth <= 0 || input->aspectHeight <= 0)
        return std::nullopt;
    // Nearer as a ratio: 3:2 is nearer 4:3 than 16:9.
    const double shown = std::log(double(input->aspectWidth) / input->aspectHeight);
    // Ties go to 4:3. For example, a 37:20 (1.85) source lies 0.040 from 16:9 in log terms and
    // 0.328 from 4:3, so "-aspect 16:9" is added.
    const bool wide =
        std::abs(shown - std::log(16.0 / 9.0)) < std::abs(shown - std::log(4.0 / 3.0));
    const std::string aspect = wide ? "16:9" : "4:3";
    insertBeforeOutput(arguments, {"-aspect", aspect});
    return "a DVD is shown at 4:3 or 16:9: the source's " + std::to_string(input->aspectWidth) +
           ":" + std::to_string(input->aspectHeight) + " is nearest " + aspect + ", -aspect " +
           aspect + " is added";
}

std::optional<std::string> FitVideoTag(std::vector<std::string> &arguments)
{
    const std::size_t tagAt = lastValue(arguments, {"-tag:v", "-vtag"});
    if (tagAt == std::string::npos)
        return std::nullopt;
    static const std::array<std::string_view, 8> Mpeg4Part2Tags{"xvid", "dx50", "divx", "dx40",
                                                                "fmp4", "mp4v", "3iv2", "xvix"};
    const std::string tag = arguments[tagAt];
    // FourCCs are compared in lower case, so "XVID" and "DIVX" count as well.
    if (std::find(Mpeg4Part2Tags.begin(), Mpeg4Part2Tags.end(), lowerCase(tag)) ==
        Mpeg4Part2Tags.end())
        return std::nullopt;
    const std::size_t encoderAt = lastValue(arguments, {"-c:v", "-codec:v", "-vcodec"});
    // Without an encoder named, the container's default one is used: in AVI
    // that is MPEG-4 Part 2.
    if (encoderAt == std::string::npos || arguments[encoderAt] == "mpeg4" ||
        arguments[encoderAt] == "libxvid")
        return std::nullopt;
    const std::string encoder = arguments[encoderAt];
    // Every "-tag:v" goes, so no earlier one takes the place of the last;
    // from the end, so that the places still to come stay where they were.
    const std::vector<std::size_t> positions = ArgumentPolicy::OptionPositions(arguments);
    // The positions are read once before any erasing. Each option is erased together with its
    // value, but only where that value is not the output.
    for (auto at = positions.rbegin(); at != positions.rend(); ++at) {
        if ((arguments[*at] == "-tag:v" || arguments[*at] == "-vtag") && *at + 2 < arguments.size())
            arguments.erase(arguments.begin() + std::ptrdiff_t(*at),
                            arguments.begin() + std::ptrdiff_t(*at) + 2);
    }
    return "the FourCC " + tag + " names MPEG-4 Part 2 video, which " + encoder +
           " does not write: it is left out";
}

std::vector<std::string> FitConversion(std::vector<std::string> &arguments, const InputProbe &input)
{
    std::optional<InputFormat> described;
    // The probe runs on the first call alone. When no probe is given, an empty InputFormat stands
    // in, and the fits that need the input then do nothing.
    const auto describe = [&]() -> const InputFormat & {
        if (!described)
            described = input ? input() : InputFormat{};
        return *described;
    };
    const auto audio = [&] {
        return describe().audio;
    };
    const auto video = [&] {
        return describe().video;
    };
    // The braced list is evaluated left to right, and each fit sees the arguments as the fits
    // before it left them. So FitAudioBitrate reads the -ac or -ch_layout that FitAudioChannels
    // may have added. The messages come back in the same order.
    std::vector<std::string> fits;
    // The channels first: the bit rates an encoder takes depend on them.
    for (std::optional<std::string> fit :
         {FitVideoTag(arguments), FitVideoSize(arguments, video), FitDvdAspect(arguments, video),
          FitAudioChannels(arguments, audio), FitAudioBitrate(arguments, audio)}) {
        if (fit)
            fits.push_back(std::move(*fit));
    }
    return fits;
}

} // namespace EncoderLimits
