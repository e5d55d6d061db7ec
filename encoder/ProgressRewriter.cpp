#include "ProgressRewriter.h"

namespace {

constexpr std::string_view TimeLabel = "time=";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads "[-]H+:MM:SS[.ff]" at the start of text. On success, sets the
// length read and the same time as "[-]seconds[.ff]", its fraction figures
// copied as they stand, so no floating point (and no locale) is involved.
bool ReadClockTime(std::string_view text, std::size_t *length, std::string *seconds)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    long long parts[3] = {0, 0, 0};
    for (int part = 0; part < 3; ++part) {
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i]) && i - start < 12)
            parts[part] = parts[part] * 10 + (text[i++] - '0');
        if (i == start || (part < 2 && (i >= text.size() || text[i++] != ':')))
            return false;
    }
    const std::size_t fractionStart = i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    *length = i;
    // Appended piece by piece: GCC 12 at -O3 takes a sign put in front of
    // the figures for a possible overlap (-Wrestrict), which it is not.
    std::string value(negative ? "-" : "");
    value += std::to_string(parts[0] * 3600 + parts[1] * 60 + parts[2]);
    value += text.substr(fractionStart, i - fractionStart);
    *seconds = std::move(value);
    return true;
}

} // namespace

std::string RewriteProgressTimes(std::string_view line)
{
    std::string result;
    std::size_t from = 0;
    for (auto at = line.find(TimeLabel); at != std::string_view::npos;
         at = line.find(TimeLabel, from)) {
        const std::size_t valueStart = at + TimeLabel.size();
        result.append(line.substr(from, valueStart - from));
        from = valueStart;
        std::size_t length = 0;
        std::string seconds;
        if (!ReadClockTime(line.substr(valueStart), &length, &seconds))
            continue;
        result += seconds;
        from = valueStart + length;
        if (from >= line.size() || line[from] != ' ')
            result += ' ';
    }
    result.append(line.substr(from));
    return result;
}

std::vector<std::string> ProgressRewriter::Feed(std::string_view piece)
{
    std::vector<std::string> lines;
    // What was pending holds no line end: only the new piece is searched, so
    // a long line arriving in small pieces costs its length, not its square.
    const std::size_t searched = m_pending.size();
    m_pending.append(piece);
    std::size_t start = 0;
    for (auto end = m_pending.find_first_of("\r\n", searched); end != std::string::npos;
         end = m_pending.find_first_of("\r\n", start)) {
        lines.push_back(
            RewriteProgressTimes(std::string_view(m_pending).substr(start, end + 1 - start)));
        start = end + 1;
    }
    m_pending.erase(0, start);
    if (m_pending.size() > MaxPendingBytes)
        lines.push_back(Finish());
    return lines;
}

std::string ProgressRewriter::Finish()
{
    std::string rest = RewriteProgressTimes(m_pending);
    m_pending.clear();
    return rest;
}
