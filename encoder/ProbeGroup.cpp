#include "ProbeGroup.h"

#include "EncoderContract.h"

namespace ProbeGroup {
namespace {

bool AtLineStart(std::string_view text, std::size_t at)
{
    return at == 0 || text[at - 1] == '\n';
}

// The first "Input #k, " at the start of a line from `from` on.
std::size_t FindInputLine(std::string_view text, std::size_t from, std::size_t k)
{
    const std::string header = "Input #" + std::to_string(k) + ", ";
    for (std::size_t at = text.find(header, from); at != std::string_view::npos;
         at = text.find(header, at + 1)) {
        if (AtLineStart(text, at))
            return at;
    }
    return std::string_view::npos;
}

std::size_t LineEnd(std::string_view text, std::size_t at)
{
    const std::size_t end = text.find('\n', at);
    return end == std::string_view::npos ? text.size() : end + 1;
}

// ffmpeg numbers the inputs of one run; a file's description reads as if it
// had been probed alone.
std::string Renumbered(std::string_view section, std::size_t k)
{
    std::string text(section);
    const std::string input = "Input #" + std::to_string(k) + ", ";
    const std::string stream = "Stream #" + std::to_string(k) + ":";
    for (const auto &[from, to] : {std::pair{input, std::string("Input #0, ")},
                                   std::pair{stream, std::string("Stream #0:")}}) {
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
            if (from == input && !AtLineStart(text, at))
                continue;
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

} // namespace

Split SplitOutput(std::string_view ffmpegOutput, const std::vector<std::string> &inputs)
{
    Split split;
    std::size_t start = 0;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const std::size_t header = FindInputLine(ffmpegOutput, start, k);
        if (header == std::string_view::npos)
            break;
        // The input line runs to the line that closes the echoed name, which
        // may hold line breaks; the description's lines are indented.
        std::size_t end = LineEnd(ffmpegOutput, header);
        const std::size_t echo = ffmpegOutput.find("from '" + inputs[k] + "':", header);
        if (echo != std::string_view::npos && echo < end)
            end = LineEnd(ffmpegOutput, echo + 6 + inputs[k].size());
        while (end < ffmpegOutput.size() && ffmpegOutput[end] == ' ')
            end = LineEnd(ffmpegOutput, end);
        split.described.push_back(Renumbered(ffmpegOutput.substr(start, end - start), k));
        start = end;
    }
    split.rest = std::string(ffmpegOutput.substr(start));
    return split;
}

std::string Framed(std::string_view summary)
{
    return EncoderContract::GroupSummaryLine + std::to_string(summary.size()) + '\n' +
           std::string(summary);
}

} // namespace ProbeGroup
