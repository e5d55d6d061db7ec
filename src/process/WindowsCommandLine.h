#pragma once

#include <QString>
#include <QStringList>

// Splits argument text into arguments the way a Windows program splits the
// arguments that follow its name on its command line, so that the argument
// text of a profile means the same thing on every platform:
// - blanks and tabs outside double quotes separate arguments;
// - double quotes group text, blanks included, into one argument and vanish;
// - backslashes count only before a double quote: 2n of them give n
//   backslashes and a grouping quote, 2n+1 give n backslashes and a literal
//   quote;
// - inside quotes, every third quote of a run of quotes is a literal quote,
//   and the run ends the quoted text unless its length (with the opening
//   quote) is a multiple of three.
QStringList SplitWindowsArguments(const QString &text);
