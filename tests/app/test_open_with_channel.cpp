#include "app/OpenWithChannel.h"
#include "app/OpenWithMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The runtime folder a user session has: theirs alone.
QProcessEnvironment runtimeIn(const QString &folder)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    return environment;
}

// What a later start does, on a thread of its own since the window's end
// answers only from its event loop.
std::future<OpenWithChannel::Outcome> laterStart(const QString &programDir,
                                                 const QProcessEnvironment &environment,
                                                 const QStringList &paths)
{
    return std::async(std::launch::async, [=] {
        OpenWithChannel channel(programDir, environment);
        return channel.Claim(paths);
    });
}

// Sends bytes as a stranger of the same user would and waits for the window
// to answer or hang up; what it answered.
std::future<QByteArray> sendRaw(const QString &socketPath, const QByteArray &bytes)
{
    return std::async(std::launch::async, [=] {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(5000))
            return QByteArray("<no connection>");
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
        QByteArray answer;
        while (socket.state() == QLocalSocket::ConnectedState &&
               socket.waitForReadyRead(OpenWithChannel::AnswerTimeoutMs + 5000))
            answer += socket.readAll();
        return answer + socket.readAll();
    });
}

// Waits for the future while the event loop runs, as the window's would.
template <typename T> bool finished(std::future<T> &future)
{
    return QTest::qWaitFor(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        3 * OpenWithChannel::AnswerTimeoutMs);
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// In a child process of another user (nobody): connects to the socket and,
// if that works, sends a valid message and waits for the answer. Exit 2:
// the connection was refused; 3: connected, no answer; 0: the window took
// the message.
int childAsNobody(const QByteArray &socketPath, const QByteArray &message)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        return 9;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(),
                std::min<size_t>(socketPath.size(), sizeof address.sun_path - 1));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return 2;
    if (::write(fd, message.constData(), size_t(message.size())) != message.size())
        return 3;
    pollfd wait{fd, POLLIN, 0};
    char answer[8] = {};
    if (::poll(&wait, 1, 2 * OpenWithChannel::AnswerTimeoutMs) <= 0 || ::read(fd, answer, 3) != 3)
        return 3;
    return std::memcmp(answer, "ok\n", 3) == 0 ? 0 : 3;
}

// In a child process: makes count connections to the socket that never say
// a word, writes a byte to ready once they are made, and waits to be
// killed. Its own descriptors are not the window's.
pid_t idleConnections(const QByteArray &socketPath, int count, int ready)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address))
            ::_exit(2);
    }
    if (::write(ready, "r", 1) != 1)
        ::_exit(3);
    for (;;)
        ::pause();
}

// Lowers this process's soft limit of descriptors for its life.
class FewDescriptors
{
public:
    explicit FewDescriptors(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        rlimit fewer = m_before;
        fewer.rlim_cur = limit;
        m_set = ::setrlimit(RLIMIT_NOFILE, &fewer) == 0;
    }
    ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
    FewDescriptors(const FewDescriptors &) = delete;
    FewDescriptors &operator=(const FewDescriptors &) = delete;
    bool Set() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

} // namespace

class TestOpenWithChannel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_runtime;
    QString m_programDir;

    QString freshRuntime(const QString &name)
    {
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }
    // As another user in a child process; the exit status of childAsNobody.
    int runAsNobody(const QString &socketPath, const QByteArray &message);

private Q_SLOTS:
    void initTestCase();
    void messageRoundTrip_data();
    void messageRoundTrip();
    void malformedMessages_data();
    void malformedMessages();
    void laterStartHandsOverItsFiles();
    void malformedMessageChangesNothing();
    void idleConnectionsDoNotTakeTheChannel();
    void frozenWindowTakesTheFilesWhenItWakes();
    void staleSocketDoesNotStopTheNextStart();
    void channelIsTheUsersAlone();
    void unsafeRuntimeFolderIsNotUsed();
    void otherUserCannotAddFiles();
};

void TestOpenWithChannel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_programDir = m_dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(m_programDir));
}

void TestOpenWithChannel::messageRoundTrip_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("none: only to the front") << QStringList();
    QTest::newRow("a file and a folder") << QStringList{"/v/clip.mkv", "/v/holiday"};
    QTest::newRow("names as they come") << QStringList{
        "/v/a \"b\" 'c'.avi", "/v/\u65e5\u672c.mp4", "/v/line\nbreak.ts", "/v/korvel-open 1\n5\n"};
}

void TestOpenWithChannel::messageRoundTrip()
{
    QFETCH(QStringList, paths);
    const QByteArray message = OpenWithMessage::Encode(paths);
    QCOMPARE(OpenWithMessage::MessageSize(message), message.size());
    // Its head alone tells neither a size nor a fault.
    QCOMPARE(OpenWithMessage::MessageSize(message.left(5)), 0);
    const std::optional<QStringList> decoded = OpenWithMessage::Decode(message);
    QVERIFY(decoded.has_value());
    QCOMPARE(*decoded, paths);
}

void TestOpenWithChannel::malformedMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a command") << QByteArray("rm -rf /\n");
    QTest::newRow("another version") << QByteArray("korvel-open 2\n0\n");
    QTest::newRow("no length") << QByteArray("korvel-open 1\n\n");
    QTest::newRow("a length with a sign") << QByteArray("korvel-open 1\n+9\n/v/a.avi\0", 25);
    QTest::newRow("a leading zero") << QByteArray("korvel-open 1\n09\n/v/a.avi\0", 25);
    QTest::newRow("a length beyond the largest") << QByteArray("korvel-open 1\n9999999\n");
    QTest::newRow("cut off") << QByteArray("korvel-open 1\n9\n/v/a.av");
    QTest::newRow("more than the length") << QByteArray("korvel-open 1\n9\n/v/a.avi\0/", 26);
    QTest::newRow("a relative path") << QByteArray("korvel-open 1\n8\nv/a.avi\0", 24);
    QTest::newRow("a path not ended") << QByteArray("korvel-open 1\n8\n/v/a.avi");
    QTest::newRow("an empty path") << QByteArray("korvel-open 1\n10\n/v/a.avi\0\0", 27);
    QTest::newRow("bytes of no text") << QByteArray("korvel-open 1\n5\n/v/\xff\0", 21);
}

void TestOpenWithChannel::malformedMessages()
{
    QFETCH(QByteArray, message);
    QVERIFY(!OpenWithMessage::Decode(message).has_value());
}

void TestOpenWithChannel::laterStartHandsOverItsFiles()
{
    const QProcessEnvironment environment = runtimeIn(freshRuntime(QStringLiteral("handover")));
    OpenWithChannel first(m_programDir, environment);
    QCOMPARE(first.Claim({}), OpenWithChannel::Outcome::Listening);
    QSignalSpy received(&first, &OpenWithChannel::pathsReceived);

    const QStringList paths{QStringLiteral("/v/a clip.mkv"), QStringLiteral("/v/folder")};
    auto later = laterStart(m_programDir, environment, paths);
    QVERIFY(finished(later));
    QCOMPARE(later.get(), OpenWithChannel::Outcome::HandedOver);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), paths);

    // A start with nothing to open only brings the window to the front.
    auto bare = laterStart(m_programDir, environment, {});
    QVERIFY(finished(bare));
    QCOMPARE(bare.get(), OpenWithChannel::Outcome::HandedOver);
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.last().first().toStringList(), QStringList());

    // Another copy of the program has a window of its own.
    const QString otherCopy = m_dir.filePath(QStringLiteral("other copy"));
    QVERIFY(QDir().mkpath(otherCopy));
    OpenWithChannel other(otherCopy, environment);
    QCOMPARE(other.Claim({}), OpenWithChannel::Outcome::Listening);
    QVERIFY(other.SocketPath() != first.SocketPath());
}

void TestOpenWithChannel::malformedMessageChangesNothing()
{
    const QProcessEnvironment environment = runtimeIn(freshRuntime(QStringLiteral("malformed")));
    OpenWithChannel window(m_programDir, environment);
    QCOMPARE(window.Claim({}), OpenWithChannel::Outcome::Listening);
    QSignalSpy received(&window, &OpenWithChannel::pathsReceived);

    for (const QByteArray &bytes :
         {QByteArray("open /etc/passwd\n"), QByteArray("korvel-open 1\n8\nv/a.avi\0", 24),
          OpenWithMessage::Encode({QStringLiteral("/v/a.avi")}) + "more"}) {
        auto sent = sendRaw(window.SocketPath(), bytes);
        // Hung up on without an answer.
        QVERIFY(finished(sent));
        QCOMPARE(sent.get(), QByteArray());
    }
    QCOMPARE(received.size(), 0);
    // The window still takes a good message after them.
    auto good = sendRaw(window.SocketPath(), OpenWithMessage::Encode({QStringLiteral("/v/b.avi")}));
    QVERIFY(finished(good));
    QCOMPARE(good.get(), QByteArray("ok\n"));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), QStringList{"/v/b.avi"});
}

// Connections that never say a word, more than the window has descriptors
// for: it holds a few, drops the oldest, and still listens, so the next
// start hands its files over rather than open a second window.
void TestOpenWithChannel::idleConnectionsDoNotTakeTheChannel()
{
    const QProcessEnvironment environment = runtimeIn(freshRuntime(QStringLiteral("idle")));
    OpenWithChannel window(m_programDir, environment);
    QCOMPARE(window.Claim({}), OpenWithChannel::Outcome::Listening);
    QSignalSpy received(&window, &OpenWithChannel::pathsReceived);
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int idle = 1018;
    if (limit.rlim_max < rlim_t(idle + 64))
        QSKIP("The hard limit of descriptors is too low for the idle connections");
    int highest = 0;
    for (const QString &open :
         QDir(QStringLiteral("/proc/self/fd"))
             .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        highest = std::max(highest, open.toInt());
    // Room for the window's own and the later start's descriptors, far
    // fewer than the idle connections would take.
    const FewDescriptors few(rlim_t(highest + 1 + 3 * OpenWithChannel::MaxConnections));
    QVERIFY(few.Set());
    int ready[2];
    QCOMPARE(::pipe2(ready, O_CLOEXEC | O_NONBLOCK), 0);
    const pid_t child = idleConnections(QFile::encodeName(window.SocketPath()), idle, ready[1]);
    ::close(ready[1]);
    char byte = 0;
    // The window's event loop runs meanwhile, as its own would.
    const bool made = QTest::qWaitFor([&] { return ::read(ready[0], &byte, 1) == 1; }, 60000);
    ::close(ready[0]);
    // The last connections are taken from the event loop too.
    QTest::qWait(0);
    const int held = window.HeldConnections();

    const QStringList paths{QStringLiteral("/v/after the crowd.mkv")};
    auto later = laterStart(m_programDir, environment, paths);
    const bool laterEnded = finished(later);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    QVERIFY(made);
    QVERIFY2(held <= OpenWithChannel::MaxConnections, qPrintable(QString::number(held)));
    QVERIFY(laterEnded);
    QCOMPARE(later.get(), OpenWithChannel::Outcome::HandedOver);
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), paths);
}

// A window that does not answer in time (busy, or stopped) still finds the
// files in its socket when it wakes: the later start says they were handed
// over and not yet acknowledged, not that they were refused.
void TestOpenWithChannel::frozenWindowTakesTheFilesWhenItWakes()
{
    const QProcessEnvironment environment = runtimeIn(freshRuntime(QStringLiteral("frozen")));
    OpenWithChannel window(m_programDir, environment);
    QCOMPARE(window.Claim({}), OpenWithChannel::Outcome::Listening);
    QSignalSpy received(&window, &OpenWithChannel::pathsReceived);
    const QStringList paths{QStringLiteral("/v/a clip.mkv"), QStringLiteral("/v/b.avi")};

    auto later = laterStart(m_programDir, environment, paths);
    // Waited for without the event loop: the window is frozen meanwhile.
    QCOMPARE(later.wait_for(std::chrono::milliseconds(3 * OpenWithChannel::AnswerTimeoutMs)),
             std::future_status::ready);
    QCOMPARE(later.get(), OpenWithChannel::Outcome::HandedOverUnacknowledged);
    QCOMPARE(received.size(), 0);

    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toStringList(), paths);
}

void TestOpenWithChannel::staleSocketDoesNotStopTheNextStart()
{
    const QProcessEnvironment environment = runtimeIn(freshRuntime(QStringLiteral("stale")));
    OpenWithChannel window(m_programDir, environment);
    // What a crashed window leaves: a socket nobody listens on.
    QVERIFY(QDir().mkpath(QFileInfo(window.SocketPath()).path()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(window.SocketPath());
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(window.SocketPath()));

    QCOMPARE(window.Claim({}), OpenWithChannel::Outcome::Listening);
    QSignalSpy received(&window, &OpenWithChannel::pathsReceived);
    auto later = laterStart(m_programDir, environment, {QStringLiteral("/v/a.avi")});
    QVERIFY(finished(later));
    QCOMPARE(later.get(), OpenWithChannel::Outcome::HandedOver);
    QTRY_COMPARE(received.size(), 1);
}

void TestOpenWithChannel::channelIsTheUsersAlone()
{
    const QString runtime = freshRuntime(QStringLiteral("private"));
    OpenWithChannel window(m_programDir, runtimeIn(runtime));
    QCOMPARE(window.Claim({}), OpenWithChannel::Outcome::Listening);
    QCOMPARE(QFileInfo(window.SocketPath()).path(), runtime + QStringLiteral("/korvel"));
    QCOMPARE(modeOf(runtime + QStringLiteral("/korvel")) & 07777, mode_t(0700));
    const mode_t socketMode = modeOf(window.SocketPath());
    QVERIFY(S_ISSOCK(socketMode));
    QCOMPARE(socketMode & 077, mode_t(0));
}

void TestOpenWithChannel::unsafeRuntimeFolderIsNotUsed()
{
    // A runtime folder others may enter is no private place; the channel
    // goes into a folder of the user's own in the temporary folder.
    const QString shared = m_dir.filePath(QStringLiteral("shared runtime"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::WriteOther |
                                              QFile::ExeOther));
    const QString temporary = m_dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary));
    QProcessEnvironment environment = runtimeIn(shared);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    OpenWithChannel window(m_programDir, environment);
    QCOMPARE(QFileInfo(window.SocketPath()).path(),
             temporary + QStringLiteral("/korvel-%1").arg(::geteuid()));
    QCOMPARE(window.Claim({}), OpenWithChannel::Outcome::Listening);
    QCOMPARE(modeOf(QFileInfo(window.SocketPath()).path()) & 07777, mode_t(0700));

    // One that is there but open to others is not taken either: no channel.
    QProcessEnvironment open = environment;
    const QString other = m_dir.filePath(QStringLiteral("tmp other"));
    QVERIFY(QDir().mkpath(other + QStringLiteral("/korvel-%1").arg(::geteuid())));
    QVERIFY(QFile::setPermissions(other + QStringLiteral("/korvel-%1").arg(::geteuid()),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ExeOther));
    open.insert(QStringLiteral("TMPDIR"), other);
    OpenWithChannel refused(m_programDir, open);
    QCOMPARE(refused.Claim({}), OpenWithChannel::Outcome::Unavailable);
    QVERIFY(!refused.errorString().isEmpty());
}

int TestOpenWithChannel::runAsNobody(const QString &socketPath, const QByteArray &message)
{
    const QByteArray path = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(childAsNobody(path, message));
    int status = -1;
    // The window answers from its event loop, which runs while this waits.
    if (!QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                         3 * OpenWithChannel::AnswerTimeoutMs)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TestOpenWithChannel::otherUserCannotAddFiles()
{
    if (::geteuid() != 0)
        QSKIP("Running as another user needs root");
    const QString runtime = freshRuntime(QStringLiteral("other user"));
    OpenWithChannel window(m_programDir, runtimeIn(runtime));
    QCOMPARE(window.Claim({}), OpenWithChannel::Outcome::Listening);
    QSignalSpy received(&window, &OpenWithChannel::pathsReceived);
    const QByteArray message = OpenWithMessage::Encode({QStringLiteral("/tmp/planted.avi")});

    // The folders keep them out.
    QCOMPARE(runAsNobody(window.SocketPath(), message), 2);
    // Should the folders let them through, the window still turns them away.
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711) == 0);
    for (const QString &path : {runtime, runtime + QStringLiteral("/korvel"), window.SocketPath()})
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
    QCOMPARE(runAsNobody(window.SocketPath(), message), 3);
    QCOMPARE(received.size(), 0);
}

QTEST_GUILESS_MAIN(TestOpenWithChannel)
#include "test_open_with_channel.moc"
