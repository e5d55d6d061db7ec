#include "ProbeSummary.h"

#include <vector>

namespace {

constexpr std::string_view VideoLabel = "Video: ";

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// "h264 (High) (avc1 / 0x31637661)" -> "h264"; "yuv420p(progressive)" -> "yuv420p".
std::string WithoutParenthesized(std::string_view text)
{
    std::string result;
    int depth = 0;
    for (const char c : text) {
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            result += c;
    }
    return std::string(Trimmed(result));
}

// Length of the "640x360" that begins the field, or 0.
std::size_t FrameSizeLength(std::string_view field)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < field.size() && field[i] >= '0' && field[i] <= '9')
            ++i;
        return i > start;
    };
    if (!digits() || i >= field.size() || field[i] != 'x')
        return 0;
    ++i;
    if (!digits())
        return 0;
    return i;
}

struct Line
{
    std::string_view text;
    bool essential = false;
};

} // namespace

std::string RewriteVideoStream(std::string_view line)
{
    const auto label = line.find(VideoLabel);
    if (label == std::string_view::npos)
        return std::string(line);
    const std::string_view head = line.substr(0, label + VideoLabel.size());
    const std::vector<std::string_view> fields = StreamFields(line.substr(head.size()));

    std::size_t sizeIndex = 0;
    std::size_t sizeLength = 0;
    for (std::size_t i = 1; i < fields.size() && !sizeLength; ++i) {
        sizeLength = FrameSizeLength(fields[i]);
        sizeIndex = i;
    }

    const bool pixelFormatGiven = fields.size() > 1 && (!sizeLength || sizeIndex >= 2);
    std::vector<std::string> out{WithoutParenthesized(fields[0]),
                                 pixelFormatGiven ? WithoutParenthesized(fields[1]) : "none"};
    const std::size_t restFrom = sizeLength ? sizeIndex + 1 : 2;
    if (sizeLength) {
        out.emplace_back(fields[sizeIndex].substr(0, sizeLength));
        // Whatever stood between the pixel format and the size, and what
        // follows the size in its field, stays, after the size.
        for (std::size_t i = 2; i < sizeIndex; ++i)
            out.emplace_back(fields[i]);
        const std::string_view aspect = Trimmed(fields[sizeIndex].substr(sizeLength));
        if (!aspect.empty())
            out.emplace_back(aspect);
    } else {
        out.emplace_back();
    }
    for (std::size_t i = restFrom; i < fields.size(); ++i)
        out.emplace_back(fields[i]);

    std::string result(head);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i > 0)
            result += ", ";
        result += out[i];
    }
    // The reader takes the size up to the comma after it.
    if (out.size() == 3)
        result += ',';
    return result;
}

ProbeSummary ProbeSummary::FromFfmpegOutput(std::string_view ffmpegOutput,
                                            std::string_view inputPath)
{
    // ffmpeg names the input as it is, line breaks and all: the input line
    // runs to the end of the line that closes the name, so that the reader
    // finds the whole name echoed.
    const std::string echoedName = "from '" + std::string(inputPath) + "'";
    // Only the input line, its length and its streams: metadata may hold any
    // text ("Duration", "Video", commas) and would mislead the reader.
    // The reader needs the first input line, the first length and the first
    // video stream; every other line may go when the summary is too long.
    std::vector<Line> lines;
    bool inputSeen = false;
    bool durationSeen = false;
    bool videoSeen = false;
    std::size_t start = 0;
    while (start < ffmpegOutput.size()) {
        auto end = ffmpegOutput.find('\n', start);
        if (end == std::string_view::npos)
            end = ffmpegOutput.size();
        if (!inputPath.empty() && StartsWith(ffmpegOutput.substr(start), "Input #")) {
            const std::size_t name = ffmpegOutput.find(echoedName, start);
            if (name != std::string_view::npos && name < end) {
                end = ffmpegOutput.find('\n', name + echoedName.size());
                if (end == std::string_view::npos)
                    end = ffmpegOutput.size();
            }
        }
        std::string_view text = ffmpegOutput.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        start = end + 1;

        const std::string_view trimmed = Trimmed(text);
        if (StartsWith(text, "Input #")) {
            lines.push_back({text, !inputSeen});
            inputSeen = true;
        } else if (StartsWith(trimmed, "Duration:")) {
            lines.push_back({text, !durationSeen});
            durationSeen = true;
        } else if (StartsWith(trimmed, "Stream #")) {
            const bool firstVideo = !videoSeen && text.find(VideoLabel) != std::string_view::npos;
            videoSeen = videoSeen || firstVideo;
            lines.push_back({text, firstVideo});
        }
    }

    ProbeSummary summary;
    summary.inputFound = !lines.empty() && StartsWith(lines.front().text, "Input #");
    if (!summary.inputFound) {
        summary.text = std::string(ffmpegOutput);
        return summary;
    }

    std::vector<std::string> rewritten;
    std::size_t total = 0;
    for (const Line &line : lines) {
        rewritten.push_back(RewriteVideoStream(line.text) + '\n');
        total += rewritten.back().size();
    }
    // A file with very many streams (or an output of many inputs): drop the
    // later secondary lines so that the lines the reader needs still arrive
    // in one read.
    for (std::size_t i = lines.size(); i-- > 0 && total > MaxBytes;) {
        if (!lines[i].essential) {
            total -= rewritten[i].size();
            rewritten[i].clear();
        }
    }
    for (const std::string &line : rewritten)
        summary.text += line;
    return summary;
}

std::vector<std::string_view> StreamFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[')
            ++depth;
        else if ((c == ')' || c == ']') && depth > 0)
            --depth;
        else if (c == ',' && depth == 0) {
            fields.push_back(Trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    fields.push_back(Trimmed(text.substr(start)));
    return fields;
}
