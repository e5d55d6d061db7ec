#include "OpenWithChannel.h"

#include "OpenWithMessage.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray Taken("ok\n");
// The start of a message tells its size: the magic line and the length line.
constexpr qint64 HeadSize = 32;
// How soon the window tries again to take a connection it had no
// descriptor for.
constexpr int AcceptRetryMs = 200;

// A folder that only the user can enter: a real folder (no link), theirs,
// with no permission for anyone else.
bool isPrivateFolder(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// folder made owner-only when missing; true when it is then private.
bool makePrivateFolder(const QString &path)
{
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    return isPrivateFolder(path);
}

// The user whose process is at the other end: another user never reaches the
// socket through its folder, and is turned away here should they.
bool fromThisUser(int descriptor)
{
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
#else
    Q_UNUSED(descriptor);
    return true;
#endif
}

// Whether the sender has said anything yet: what the socket has read, or
// what waits in the system's buffer for it.
bool hasSpoken(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > 0)
        return true;
    int waiting = 0;
    return ::ioctl(int(socket->socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0;
}

QString systemError(const char *call)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(call),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

OpenWithChannel::OpenWithChannel(const QString &programDir, const QProcessEnvironment &environment,
                                 QObject *parent)
    : QObject(parent)
{
    const QString folder = privateFolder(environment);
    if (folder.isEmpty())
        return;
    // Each copy of the program, by the real folder it runs from.
    QString canonical = QFileInfo(programDir).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(programDir);
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    m_socketPath = folder + QStringLiteral("/converter-") + QString::fromLatin1(key);
}

OpenWithChannel::~OpenWithChannel()
{
    for (const Held &held : m_held) {
        held.socket->disconnect(this);
        delete held.socket;
    }
    if (m_listener < 0)
        return;
    delete m_notifier;
    ::close(m_listener);
    // Gone with the window: the next start listens in its place.
    QLocalServer::removeServer(m_socketPath);
}

QString OpenWithChannel::privateFolder(const QProcessEnvironment &environment)
{
    // The runtime folder counts only as the standard describes it: the
    // user's, and theirs alone.
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        const QString folder = QDir::cleanPath(runtime) + QStringLiteral("/korvel");
        if (makePrivateFolder(folder))
            return folder;
    }
    QString temporary = environment.value(QStringLiteral("TMPDIR"));
    if (!QDir::isAbsolutePath(temporary))
        temporary = QStringLiteral("/tmp");
    const QString folder =
        QDir::cleanPath(temporary) + QStringLiteral("/korvel-%1").arg(::geteuid());
    if (makePrivateFolder(folder))
        return folder;
    m_error = QStringLiteral("The folder \"%1\" is not the user's alone; files opened later open "
                             "in windows of their own.")
                  .arg(folder);
    return {};
}

OpenWithChannel::Outcome OpenWithChannel::Claim(const QStringList &paths)
{
    if (m_socketPath.isEmpty())
        return Outcome::Unavailable;
    // Two starts at once: the second finds the first listening.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(2 * AnswerTimeoutMs)) {
        m_error = QStringLiteral("The lock \"%1\" is held by another start.")
                      .arg(m_socketPath + QStringLiteral(".lock"));
        return Outcome::Unavailable;
    }
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(AnswerTimeoutMs))
        return handOver(socket, paths);
    const QLocalSocket::LocalSocketError error = socket.error();
    if (error != QLocalSocket::ServerNotFoundError &&
        error != QLocalSocket::ConnectionRefusedError) {
        m_error = socket.errorString();
        return Outcome::NotTaken;
    }
    // Nobody listens: a socket still there is a crashed window's.
    QLocalServer::removeServer(m_socketPath);
    return listen() ? Outcome::Listening : Outcome::Unavailable;
}

OpenWithChannel::Outcome OpenWithChannel::handOver(QLocalSocket &socket, const QStringList &paths)
{
    const QByteArray message = OpenWithMessage::Encode(paths);
    if (message.isEmpty()) {
        m_error = QStringLiteral("The paths cannot be handed to the running window.");
        return Outcome::NotTaken;
    }
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    // Part of a message is no message: the window drops it when this start
    // hangs up.
    if (socket.bytesToWrite() > 0) {
        m_error = QStringLiteral("The running window did not take the files: it is not "
                                 "responding.");
        return Outcome::NotTaken;
    }
    QByteArray answer;
    while (answer.size() < Taken.size() && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.read(Taken.size() - answer.size());
    if (answer == Taken)
        return Outcome::HandedOver;
    // The whole message waits in the window's socket, which a window that
    // is busy or stopped reads when it gets to it, this start gone or not.
    if (socket.state() == QLocalSocket::ConnectedState && answer.isEmpty()) {
        m_error = QStringLiteral("The files were handed over to the running window, which has not "
                                 "acknowledged them yet; it adds them when it responds.");
        return Outcome::HandedOverUnacknowledged;
    }
    m_error = QStringLiteral("The running window did not take the files.");
    return Outcome::NotTaken;
}

// The listening socket is the channel's own rather than a QLocalServer's:
// that one stops listening for good, and removes the socket, the first time
// it cannot accept a connection (no descriptor left), and the next start
// would then open a second window.
bool OpenWithChannel::listen()
{
    const QByteArray path = QFile::encodeName(m_socketPath);
    sockaddr_un address{};
    if (size_t(path.size()) >= sizeof address.sun_path) {
        m_error = QStringLiteral("The socket path \"%1\" is too long.").arg(m_socketPath);
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        m_error = systemError("socket");
        return false;
    }
    // The folder is the user's alone; the socket is made theirs alone too.
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), 0600) != 0 || ::listen(descriptor, SOMAXCONN) != 0) {
        m_error = systemError("listen");
        ::close(descriptor);
        return false;
    }
    m_listener = descriptor;
    m_notifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &OpenWithChannel::acceptConnections);
    return true;
}

void OpenWithChannel::acceptConnections()
{
    for (;;) {
        if (int(m_held.size()) >= MaxConnections)
            dropOldest();
        const int descriptor =
            ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            hold(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors: one of the connections held makes room; with
        // none of its own to give back, the window tries again a little
        // later rather than spin on a socket that stays readable.
        if ((errno == EMFILE || errno == ENFILE) && dropOldest())
            continue;
        m_notifier->setEnabled(false);
        QTimer::singleShot(AcceptRetryMs, m_notifier,
                           [notifier = m_notifier] { notifier->setEnabled(true); });
        return;
    }
}

void OpenWithChannel::hold(int descriptor)
{
    if (!fromThisUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    m_held.push_back(Held{socket, false});
    // A sender that says nothing, or never finishes, is let go.
    QTimer::singleShot(AnswerTimeoutMs, socket, [this, socket] { release(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        const auto held = std::find_if(m_held.begin(), m_held.end(),
                                       [socket](const Held &h) { return h.socket == socket; });
        if (held != m_held.end())
            m_held.erase(held);
        socket->deleteLater();
    });
    readMessage(socket);
}

bool OpenWithChannel::dropOldest()
{
    if (m_held.empty())
        return false;
    const auto idle = std::find_if(m_held.begin(), m_held.end(),
                                   [](const Held &h) { return !h.spoke && !hasSpoken(h.socket); });
    release(idle != m_held.end() ? idle->socket : m_held.front().socket);
    return true;
}

void OpenWithChannel::release(QLocalSocket *socket)
{
    const auto held = std::find_if(m_held.begin(), m_held.end(),
                                   [socket](const Held &h) { return h.socket == socket; });
    if (held == m_held.end())
        return;
    m_held.erase(held);
    // Its descriptor is closed now, not when the object goes.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void OpenWithChannel::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > 0) {
        for (Held &held : m_held) {
            if (held.socket == socket)
                held.spoke = true;
        }
    }
    const qsizetype size = OpenWithMessage::MessageSize(socket->peek(HeadSize));
    const qint64 largest = HeadSize + OpenWithMessage::MaxPayload;
    if (size < 0 || socket->bytesAvailable() > (size > 0 ? size : largest)) {
        release(socket);
        return;
    }
    if (size == 0 || socket->bytesAvailable() < size)
        return;
    const std::optional<QStringList> paths = OpenWithMessage::Decode(socket->read(size));
    if (!paths) {
        release(socket);
        return;
    }
    socket->write(Taken);
    socket->flush();
    socket->disconnectFromServer();
    // The window adds the files after this handler has returned: adding
    // takes a while and lets other events through.
    QMetaObject::invokeMethod(
        this, [this, taken = *paths] { Q_EMIT pathsReceived(taken); }, Qt::QueuedConnection);
}
