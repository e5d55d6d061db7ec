#include "convert/LogindSleepLock.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Stands in for systemd-logind on a private bus: answers Inhibit with the
// write end of a pipe, so the test sees on the read end when the program
// closes its lock.
class FakeLogind : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QStringList requests;
    int readEnd = -1;
    bool refuse = false;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        requests << QStringList{what, who, why, mode}.join(u'|');
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Permission denied"));
            return {};
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        readEnd = ends[0];
        QDBusUnixFileDescriptor lock(ends[1]);
        ::close(ends[1]);
        return lock;
    }
};

// True when the other end of the pipe is closed in every process.
bool writerClosed(int readEnd)
{
    pollfd watch{readEnd, POLLIN, 0};
    return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP);
}

} // namespace

class TestLogindSleepLock : public QObject
{
    Q_OBJECT

private:
    QProcess m_daemon;
    QThread m_serviceThread;
    FakeLogind *m_logind = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        // A process of its own: room for a busy machine.
        QVERIFY(m_daemon.waitForReadyRead(60000));
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        // The program asks the system bus; here that is the private one.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());

        // The fake answers from a thread of its own, since the program's
        // call blocks the thread that makes it.
        m_serviceThread.start();
        m_logind = new FakeLogind;
        m_logind->moveToThread(&m_serviceThread);
        bool registered = false;
        QMetaObject::invokeMethod(
            m_logind,
            [&] {
                QDBusConnection service =
                    QDBusConnection::connectToBus(address, QStringLiteral("fake-logind"));
                registered = service.registerService(QStringLiteral("org.freedesktop.login1")) &&
                             service.registerObject(QStringLiteral("/org/freedesktop/login1"),
                                                    m_logind, QDBusConnection::ExportAllSlots);
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(registered);
    }

    void cleanupTestCase()
    {
        if (m_logind) {
            QMetaObject::invokeMethod(
                m_logind,
                [this] {
                    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
                    delete m_logind;
                },
                Qt::BlockingQueuedConnection);
        }
        m_serviceThread.quit();
        m_serviceThread.wait();
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void heldUntilDestroyed()
    {
        m_logind->refuse = false;
        m_logind->requests.clear();
        std::unique_ptr<SleepLock> lock = LogindSleepLock::Acquire(
            QStringLiteral("sleep:idle"), QStringLiteral("Korvel WMV Video Converter"),
            QStringLiteral("Converting videos"));
        QVERIFY(lock);
        QCOMPARE(m_logind->requests,
                 QStringList({"sleep:idle|Korvel WMV Video Converter|Converting videos|block"}));
        QVERIFY(!writerClosed(m_logind->readEnd));
        // A program started meanwhile, as an encoder is, takes no copy of the
        // lock along.
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        lock.reset();
        // The stand-in's own copy in its reply goes when its thread is done
        // with the message.
        QTRY_VERIFY(writerClosed(m_logind->readEnd));
        ::close(m_logind->readEnd);
        child.kill();
        child.waitForFinished();
    }

    void refusedGivesNoLock()
    {
        m_logind->refuse = true;
        QVERIFY(!LogindSleepLock::Acquire(QStringLiteral("sleep:idle"), QStringLiteral("who"),
                                          QStringLiteral("why")));
    }
};

QTEST_GUILESS_MAIN(TestLogindSleepLock)
#include "test_logind_sleep_lock.moc"
