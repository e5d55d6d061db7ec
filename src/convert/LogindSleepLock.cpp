#include "LogindSleepLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A batch must not wait long for a bus that does not answer.
constexpr int CallTimeoutMs = 2000;

} // namespace

LogindSleepLock::~LogindSleepLock()
{
    ::close(m_fd);
}

std::unique_ptr<SleepLock> LogindSleepLock::Acquire(const QString &what, const QString &who,
                                                    const QString &why)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << what << who << why << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (!reply.isValid() || !reply.value().isValid())
        return nullptr;
    // The reply's descriptor closes with the reply; the lock keeps a copy,
    // which the encoders the batch starts must not inherit: a lingering one
    // would keep the machine awake after the batch.
    const int fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<SleepLock>(new LogindSleepLock(fd));
}
