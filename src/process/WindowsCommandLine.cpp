/*
 * Walks the text once, building the current argument while counting quotes and the current run of
 * backslashes. Backslashes are copied as they come and are trimmed only when a quote follows them.
 */
#include "WindowsCommandLine.h"

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QStringList SplitWindowsArguments(const QString &text)
{
    const QChar quote = QLatin1Char('"');
    const QChar backslash = QLatin1Char('\\');

    QStringList arguments;
    QString current;
    bool inArgument = false;
    // 0 outside quotes, 1 inside; a run of quotes counts up from there.
    int quotes = 0;
    int backslashes = 0;

    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (IsBlank(c) && quotes == 0) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
            backslashes = 0;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == backslash) {
            current += c;
            ++backslashes;
            ++i;
        } else if (c == quote) {
            // With three backslashes before a quote, one is chopped and the last one becomes the
            // quote, which leaves one backslash and a literal quote.
            current.chop(backslashes / 2);
            if (backslashes % 2 == 1)
                current[current.size() - 1] = quote;
            else
                ++quotes;
            backslashes = 0;
            // Each further quote in the run adds one to the count. When the count reaches 3, a
            // literal quote goes in and the count restarts, so """ outside quotes gives one
            // literal quote.
            for (++i; i < text.size() && text.at(i) == quote; ++i) {
                if (++quotes == 3) {
                    current += quote;
                    quotes = 0;
                }
            }
            if (quotes == 2)
                quotes = 0;
        } else {
            current += c;
            backslashes = 0;
            ++i;
        }
    }
    // inArgument is set by any non-blank character, so "" on its own still gives one empty
    // argument.
    if (inArgument)
        arguments << current;
    return arguments;
}
