#pragma once

#include <QString>

#include <optional>

// Times as the program shows and reads them: hours, minutes and seconds
// separated by ":", the seconds possibly with a fraction after ".".

// The seconds a time text stands for, or nothing when the text is not a
// time text. Hours and minutes are whole numbers with an optional sign and
// must fit 32 bits; the seconds are a decimal number that does not begin with
// ".". No part is limited to a range: "00:75:90" is 4590 and "00:00:-1" is
// -1; only a total beyond 2147483647:59:59 either way is no time.
std::optional<double> TimeTextToSeconds(const QString &text);

// hh:mm:ss (more figures for hours when needed, a minus sign before the
// figures of a negative part), then "." and the tenths when they are not
// zero. Tenths round halves to the even figure; a fraction that rounds to ten
// tenths carries into the seconds, so 59.96 is "00:01:00".
QString SecondsToTimeText(double seconds);
