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
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Taken("ok\n");
// The start of a message tells its size: the magic line and the length line.
constexpr qint64 HeadSize = 32;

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
bool fromThisUser(const QLocalSocket *socket)
{
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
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

OpenWithChannel::~OpenWithChannel() = default;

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
    QByteArray answer;
    while (answer.size() < Taken.size() && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.read(Taken.size() - answer.size());
    if (answer == Taken)
        return Outcome::HandedOver;
    m_error = QStringLiteral("The running window did not take the files.");
    return Outcome::NotTaken;
}

bool OpenWithChannel::listen()
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        m_error = server->errorString();
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &OpenWithChannel::acceptConnection);
    return true;
}

void OpenWithChannel::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!fromThisUser(socket)) {
            drop(socket);
            continue;
        }
        // A sender that says nothing, or never finishes, is let go.
        QTimer::singleShot(AnswerTimeoutMs, socket, [socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readMessage(socket);
    }
}

void OpenWithChannel::readMessage(QLocalSocket *socket)
{
    const qsizetype size = OpenWithMessage::MessageSize(socket->peek(HeadSize));
    const qint64 largest = HeadSize + OpenWithMessage::MaxPayload;
    if (size < 0 || socket->bytesAvailable() > (size > 0 ? size : largest)) {
        drop(socket);
        return;
    }
    if (size == 0 || socket->bytesAvailable() < size)
        return;
    const std::optional<QStringList> paths = OpenWithMessage::Decode(socket->read(size));
    if (!paths) {
        drop(socket);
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
