#include "EncoderLimits.h"

#include "ArgumentPolicy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace EncoderLimits {
namespace {

using Arguments = std::vector<std::string>;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// Position of the value of the last of the options, or npos. Only words
// that ffmpeg reads as options count: a value that looks like one ("-metadata
// -tag:v") is a value.
std::size_t LastValue(const Arguments &arguments, std::initializer_list<std::string_view> names)
{
    std::size_t found = std::string::npos;
    for (const std::size_t at : ArgumentPolicy::OptionPositions(arguments)) {
        if (std::find(names.begin(), names.end(), arguments[at]) != names.end() &&
            at + 2 < arguments.size())
            found = at + 1;
    }
    return found;
}

bool HasOption(const Arguments &arguments, std::string_view name)
{
    const std::vector<std::size_t> positions = ArgumentPolicy::OptionPositions(arguments);
    return std::any_of(positions.begin(), positions.end(),
                       [&](std::size_t at) { return arguments[at] == name; });
}

// A number as ffmpeg reads an option's value: decimal, with an optional
// k, K, M or G (a thousand, a million, ...). Empty for anything else.
std::optional<std::int64_t> ParseNumber(std::string_view text)
{
    std::size_t digits = 0;
    while (digits < text.size() && (IsDigit(text[digits]) || text[digits] == '.'))
        ++digits;
    if (digits == 0)
        return std::nullopt;
    const double number = std::strtod(std::string(text.substr(0, digits)).c_str(), nullptr);
    double scale = 1;
    const std::string_view suffix = text.substr(digits);
    if (suffix == "k" || suffix == "K")
        scale = 1e3;
    else if (suffix == "M")
        scale = 1e6;
    else if (suffix == "G")
        scale = 1e9;
    else if (!suffix.empty())
        return std::nullopt;
    return std::int64_t(std::llround(number * scale));
}

std::optional<std::int64_t> NumberOption(const Arguments &arguments,
                                         std::initializer_list<std::string_view> names)
{
    const std::size_t at = LastValue(arguments, names);
    return at == std::string::npos ? std::nullopt : ParseNumber(arguments[at]);
}

// The bit rates per channel libvorbis's bit rate mode takes at a sample
// rate, in the bounds every channel count accepts; none outside 8 to 50 kHz.
struct VorbisBounds
{
    std::int64_t low;
    std::int64_t high;
};

std::optional<VorbisBounds> VorbisBoundsPerChannel(int sampleRate)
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

int VorbisQualityFor(std::int64_t bitrate, int channels)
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

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

int ChannelsOfLayout(std::string_view layout)
{
    layout = Trim(layout);
    // "5.1(side)", "quad(side)": the part in brackets names the placement.
    const std::string name = Lower(layout.substr(0, layout.find('(')));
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
        const std::optional<std::int64_t> count = ParseNumber(Trim(name.substr(0, at)));
        return count && *count > 0 && *count < 1024 ? int(*count) : 0;
    }
    // "2.1", "7.1(wide)", "22.2": main channels and low-frequency ones.
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        const std::string_view main = std::string_view(name).substr(0, dot);
        const std::string_view low = std::string_view(name).substr(dot + 1);
        if (std::all_of(main.begin(), main.end(), IsDigit) &&
            std::all_of(low.begin(), low.end(), IsDigit))
            return std::atoi(std::string(main).c_str()) + std::atoi(std::string(low).c_str());
    }
    return 0;
}

std::optional<AudioFormat> InputAudioFromFfmpegOutput(std::string_view output)
{
    std::optional<AudioFormat> chosen;
    const std::string_view marker = "Audio: ";
    for (std::size_t at = output.find(marker); at != std::string_view::npos;
         at = output.find(marker, at + marker.size())) {
        std::string_view line = output.substr(at + marker.size());
        line = line.substr(0, line.find_first_of("\r\n"));
        // "aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 128 kb/s"
        std::vector<std::string_view> fields;
        for (std::size_t start = 0; start <= line.size();) {
            const std::size_t comma = line.find(',', start);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            fields.push_back(Trim(line.substr(start, end - start)));
            start = end + 1;
        }
        for (std::size_t f = 0; f + 1 < fields.size(); ++f) {
            const std::string_view field = fields[f];
            if (field.size() < 4 || field.substr(field.size() - 3) != " Hz")
                continue;
            const std::optional<std::int64_t> rate = ParseNumber(field.substr(0, field.size() - 3));
            const int channels = ChannelsOfLayout(fields[f + 1]);
            if (rate && channels > 0 && (!chosen || channels > chosen->channels))
                chosen = AudioFormat{channels, int(*rate)};
            break;
        }
    }
    return chosen;
}

std::optional<std::string>
FitAudioBitrate(std::vector<std::string> &arguments,
                const std::function<std::optional<AudioFormat>()> &inputAudio)
{
    if (HasOption(arguments, "-an"))
        return std::nullopt;
    const std::size_t encoderAt = LastValue(arguments, {"-c:a", "-codec:a", "-acodec"});
    if (encoderAt == std::string::npos)
        return std::nullopt;
    const std::string &encoder = arguments[encoderAt];
    const bool opus = encoder == "libopus";
    const bool vorbis = encoder == "libvorbis";
    if (!opus && !vorbis)
        return std::nullopt;
    // A quality chosen puts libvorbis in quality mode, where no bit rate counts.
    if (vorbis && LastValue(arguments, {"-q:a", "-aq", "-qscale:a"}) != std::string::npos)
        return std::nullopt;
    const std::size_t bitrateAt = LastValue(arguments, {"-b:a", "-ab"});
    if (bitrateAt == std::string::npos)
        return std::nullopt;
    const std::optional<std::int64_t> bitrate = ParseNumber(arguments[bitrateAt]);
    if (!bitrate)
        return std::nullopt;

    AudioFormat format;
    if (const std::optional<std::int64_t> channels = NumberOption(arguments, {"-ac"}))
        format.channels = int(*channels);
    if (const std::optional<std::int64_t> rate = NumberOption(arguments, {"-ar"}))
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

    std::int64_t low = 500;
    std::int64_t high = std::int64_t(256000) * format.channels;
    if (vorbis) {
        const std::optional<VorbisBounds> bounds = VorbisBoundsPerChannel(format.sampleRate);
        if (!bounds) {
            const std::string was = arguments[bitrateAt - 1] + " " + arguments[bitrateAt];
            arguments[bitrateAt - 1] = "-q:a";
            arguments[bitrateAt] = std::to_string(VorbisQualityFor(*bitrate, format.channels));
            return "libvorbis takes no bit rate at " + std::to_string(format.sampleRate) +
                   " Hz: " + was + " becomes -q:a " + arguments[bitrateAt];
        }
        low = bounds->low * format.channels;
        high = bounds->high * format.channels;
    }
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

std::optional<std::string> FitVideoTag(std::vector<std::string> &arguments)
{
    const std::size_t tagAt = LastValue(arguments, {"-tag:v", "-vtag"});
    if (tagAt == std::string::npos)
        return std::nullopt;
    static const std::array<std::string_view, 8> Mpeg4Part2Tags{"xvid", "dx50", "divx", "dx40",
                                                                "fmp4", "mp4v", "3iv2", "xvix"};
    const std::string tag = arguments[tagAt];
    if (std::find(Mpeg4Part2Tags.begin(), Mpeg4Part2Tags.end(), Lower(tag)) == Mpeg4Part2Tags.end())
        return std::nullopt;
    const std::size_t encoderAt = LastValue(arguments, {"-c:v", "-codec:v", "-vcodec"});
    // Without an encoder named, the container's default one is used: in AVI
    // that is MPEG-4 Part 2.
    if (encoderAt == std::string::npos || arguments[encoderAt] == "mpeg4" ||
        arguments[encoderAt] == "libxvid")
        return std::nullopt;
    const std::string encoder = arguments[encoderAt];
    // Every "-tag:v" goes, so no earlier one takes the place of the last;
    // from the end, so that the places still to come stay where they were.
    const std::vector<std::size_t> positions = ArgumentPolicy::OptionPositions(arguments);
    for (auto at = positions.rbegin(); at != positions.rend(); ++at) {
        if ((arguments[*at] == "-tag:v" || arguments[*at] == "-vtag") && *at + 2 < arguments.size())
            arguments.erase(arguments.begin() + std::ptrdiff_t(*at),
                            arguments.begin() + std::ptrdiff_t(*at) + 2);
    }
    return "the FourCC " + tag + " names MPEG-4 Part 2 video, which " + encoder +
           " does not write: it is left out";
}

std::vector<std::string>
FitConversion(std::vector<std::string> &arguments,
              const std::function<std::optional<AudioFormat>()> &inputAudio)
{
    std::vector<std::string> fits;
    for (std::optional<std::string> fit :
         {FitVideoTag(arguments), FitAudioBitrate(arguments, inputAudio)}) {
        if (fit)
            fits.push_back(std::move(*fit));
    }
    return fits;
}

} // namespace EncoderLimits
