#pragma once

#include "SleepInhibitor.h"

// systemd-logind's inhibitor lock: logind hands out a file descriptor and
// honours the lock until the descriptor is closed, so a program that dies
// never leaves the machine awake.
class LogindSleepLock : public SleepLock
{
public:
    ~LogindSleepLock() override;

    // Asks logind over the system bus for a blocking lock; nothing when
    // there is no system bus, no logind, or logind refuses.
    static std::unique_ptr<SleepLock> Acquire(const QString &what, const QString &who,
                                              const QString &why);

private:
    explicit LogindSleepLock(int fd) : m_fd(fd) {}

    int m_fd;
};
