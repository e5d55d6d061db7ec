#pragma once

#include <QString>

#include <functional>
#include <memory>

// Held while a batch runs: as long as the object lives, the system neither
// suspends nor goes idle. Releasing is destroying it.
class SleepLock
{
public:
    virtual ~SleepLock() = default;
};

// Where the batch takes its lock from. The front ends install the system's
// lock at start-up; with nothing installed (tests, systems without one) the
// batch runs without a lock.
namespace SleepInhibitor {

// What is inhibited, and who asks and why, as the system shows it to the
// user.
inline const QString What = QStringLiteral("sleep:idle");
inline const QString Who = QStringLiteral("Korvel WMV Video Converter");
inline const QString Why = QStringLiteral("Converting videos");

// Returns the lock, or nothing when the system refuses or has no such lock.
using Handler = std::function<std::unique_ptr<SleepLock>(const QString &what, const QString &who,
                                                         const QString &why)>;

std::unique_ptr<SleepLock> Acquire();
void SetHandler(Handler handler);

} // namespace SleepInhibitor
