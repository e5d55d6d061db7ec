#include "TimeText.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipSign(QStringView text)
{
    return !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
}

qsizetype skipDigits(QStringView text, qsizetype from)
{
    while (from < text.size() && isAsciiDigit(text[from]))
        ++from;
    return from;
}

// An optional sign and at least one decimal digit, within 32 bits.
std::optional<std::int32_t> wholeNumber(QStringView text)
{
    const qsizetype digits = skipSign(text);
    if (digits == text.size() || skipDigits(text, digits) != text.size())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// An optional sign, digits, and optionally "." with further digits. Neither
// blanks nor exponents: the editor's values are typed times, not numbers.
std::optional<double> decimalNumber(QStringView text)
{
    const qsizetype start = skipSign(text);
    qsizetype end = skipDigits(text, start);
    if (end == start)
        return std::nullopt;
    if (end < text.size() && text[end] == u'.')
        end = skipDigits(text, end + 1);
    if (end != text.size())
        return std::nullopt;
    // QStringView::toDouble reads "." whatever the user's locale.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// The longest time a time text stands for: formatting keeps the hours within
// 32 bits, so a longer time would not read back as itself.
constexpr double LongestTime = double(std::numeric_limits<std::int32_t>::max()) * 3600 + 3599;

QString twoFigures(std::int64_t value)
{
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(2, u'0');
    return value < 0 ? u'-' + digits : digits;
}

} // namespace

std::optional<double> TimeTextToSeconds(const QString &text)
{
    const QStringView view(text);
    const qsizetype firstColon = view.indexOf(u':');
    if (firstColon < 0)
        return std::nullopt;
    const QStringView rest = view.mid(firstColon + 1);
    const qsizetype secondColon = rest.indexOf(u':');
    if (secondColon < 0)
        return std::nullopt;
    const QStringView secondsText = rest.mid(secondColon + 1);
    const std::optional<std::int32_t> hours = wholeNumber(view.left(firstColon));
    const std::optional<std::int32_t> minutes = wholeNumber(rest.left(secondColon));
    if (!hours || !minutes || secondsText.startsWith(u'.'))
        return std::nullopt;
    const std::optional<double> seconds = decimalNumber(secondsText);
    if (!seconds)
        return std::nullopt;
    // Hours times 3600 leaves 32 bits from about 596,523 hours on; the sum
    // is formed in 64 bits so that such a text keeps its value instead of
    // wrapping round to some other time.
    const std::int64_t whole = std::int64_t(*hours) * 3600 + std::int64_t(*minutes) * 60;
    const double total = double(whole) + *seconds;
    // Minutes and seconds beyond 59 are taken, but not past what a text can
    // be formatted back as.
    if (std::fabs(total) > LongestTime)
        return std::nullopt;
    return total;
}

QString SecondsToTimeText(double seconds)
{
    // Beyond any length a file can have, but every number a caller computes
    // still gives a text that reads back.
    if (std::isnan(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, -LongestTime, LongestTime);

    std::int64_t whole = std::int64_t(seconds);
    std::int64_t hours = whole / 3600;
    std::int64_t minutes = (whole - 3600 * hours) / 60;
    std::int64_t secs = whole - 3600 * hours - 60 * minutes;
    double tenths =
        std::nearbyint((seconds - double(3600 * hours) - double(60 * minutes) - double(secs)) * 10);
    if (std::fabs(tenths) >= 10) {
        // Ten tenths are one more second, and that second may complete a
        // minute and an hour: start again from the carried whole number.
        whole += tenths > 0 ? 1 : -1;
        hours = whole / 3600;
        minutes = (whole - 3600 * hours) / 60;
        secs = whole - 3600 * hours - 60 * minutes;
        tenths = 0;
    }

    QString text = twoFigures(hours) + u':' + twoFigures(minutes) + u':';
    if (tenths == 0)
        return text + twoFigures(secs);
    // The seconds and their tenths are one decimal number with one sign,
    // so that the text reads back as the time it stands for.
    const QString fraction = u'.' + QString::number(std::int64_t(std::fabs(tenths)));
    if (secs < 0 || tenths < 0)
        return text + u'-' + twoFigures(std::abs(secs)) + fraction;
    return text + twoFigures(secs) + fraction;
}
