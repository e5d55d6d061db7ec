// Time texts as users type them and the encoder prints them: a text that is
// a time formats to a text that is a time again, of the same seconds to the
// tenth that formatting keeps, and formatting that again changes nothing.

#include "FuzzFiles.h"
#include "tasks/TimeText.h"

#include <cmath>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<double> read = TimeTextToSeconds(text);
    if (!read)
        return 0;
    const double seconds = *read;
    if (!std::isfinite(seconds))
        FuzzFiles::Fail("a time text gives a number that is not finite");
    const QString formatted = SecondsToTimeText(seconds);
    const std::optional<double> readAgain = TimeTextToSeconds(formatted);
    if (!readAgain)
        FuzzFiles::Fail("a formatted time is not a time text");
    const double again = *readAgain;
    // Tenths round halves to even, and a half is itself held only to the
    // double's precision at that size (beyond 2^53 a double has no tenths).
    const double tolerance = 0.05 + std::fabs(seconds) * 1e-15 + 1e-9;
    if (std::fabs(again - seconds) > tolerance)
        FuzzFiles::Fail("a formatted time stands for other seconds");
    if (SecondsToTimeText(again) != formatted)
        FuzzFiles::Fail("formatting a formatted time changes it");
    return 0;
}
