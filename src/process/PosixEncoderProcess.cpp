#include "PosixEncoderProcess.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// How often a child whose output has ended is looked for.
constexpr int ExitCheckMs = 5;

QString systemError(const QString &what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// posix_spawn's file actions and attributes, released on every path.
class SpawnSettings
{
public:
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Adds the closing of every descriptor above standard error to the child's
// actions: in one step where the C library offers it, else one action for
// each descriptor open now. A preview's sockets and files, or a descriptor
// a caller left open, never reach the encoder program and its ffmpeg.
void closeAboveStandard(posix_spawn_file_actions_t &actions)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if (posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0)
        return;
#endif
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    QList<int> open;
    if (descriptors.exists()) {
        for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::System)) {
            bool isNumber = false;
            const int fd = name.toInt(&isNumber);
            if (isNumber && fd > STDERR_FILENO)
                open << fd;
        }
    } else {
        const long limit = sysconf(_SC_OPEN_MAX);
        for (int fd = STDERR_FILENO + 1; fd < (limit > 0 ? limit : 1024); ++fd) {
            if (fcntl(fd, F_GETFD) != -1)
                open << fd;
        }
    }
    // A descriptor closed meanwhile (the listing's own among them) makes
    // its close fail in the child, which posix_spawn lets pass.
    for (const int fd : open)
        posix_spawn_file_actions_addclose(&actions, fd);
}

} // namespace

std::unique_ptr<EncoderProcess> EncoderProcess::Create()
{
    return std::make_unique<PosixEncoderProcess>();
}

PosixEncoderProcess::PosixEncoderProcess()
{
    m_exitCheck.setInterval(ExitCheckMs);
    connect(&m_exitCheck, &QTimer::timeout, this, [this] {
        if (Reap(WNOHANG))
            m_exitCheck.stop();
    });
}

PosixEncoderProcess::~PosixEncoderProcess()
{
    // Signals may no longer reach a receiver that is going away with us.
    blockSignals(true);
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
    EndOutput();
    if (m_pid > 0)
        Reap(0);
}

EncoderProcess::StartResult PosixEncoderProcess::Start(const QString &program,
                                                       const EncoderCommand &command)
{
    if (IsRunning() || m_output >= 0) {
        m_error = QStringLiteral("The encoder program is already running.");
        return StartResult::ProcessFailed;
    }
    m_error.clear();

    // Everything the child needs is prepared before it exists.
    const QByteArray programBytes = QFile::encodeName(program);
    QList<QByteArray> argumentBytes{programBytes};
    for (const QString &argument : command.arguments)
        argumentBytes << QFile::encodeName(argument);
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = systemError(QStringLiteral("Cannot create the encoder's pipe"), errno);
        return StartResult::PipeFailed;
    }

    SpawnSettings settings;
    // The duplicates lose close-on-exec and the non-blocking flag belongs to
    // the read end alone; the originals close in the child.
    posix_spawn_file_actions_adddup2(&settings.actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&settings.actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    closeAboveStandard(settings.actions);
    // The child starts with no signal blocked and the signals that end a
    // program at their default action, whatever this program set for itself.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&settings.attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    posix_spawnattr_setsigdefault(&settings.attributes, &signals);
    posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The write end is blocking in the child: the encoder's writes wait for
    // this program to read rather than fail.
    fcntl(pipeEnds[1], F_SETFL, fcntl(pipeEnds[1], F_GETFL) & ~O_NONBLOCK);
    // posix_spawn (glibc, musl) reports a program that cannot be executed
    // (missing, not executable, not a program) as its own failure, so no
    // started child ever stands for it.
    pid_t pid = -1;
    const int error = posix_spawn(&pid, programBytes.constData(), &settings.actions,
                                  &settings.attributes, argv.data(), environ);
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        m_error = systemError(QStringLiteral("Cannot start %1").arg(program), error);
        return StartResult::ProcessFailed;
    }
    m_pid = pid;
    m_output = pipeEnds[0];
    m_notifier = new QSocketNotifier(m_output, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PosixEncoderProcess::ReadOutput);
    return StartResult::Started;
}

void PosixEncoderProcess::ReadOutput()
{
    // One read a wake-up, as the batch counts its reads; the notifier comes
    // back at once while more is waiting.
    char buffer[ReadSize];
    ssize_t got;
    do {
        got = read(m_output, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (got <= 0) {
        // End of file: every writer is gone, the encoder has ended (or is
        // about to). A read error ends the output just the same.
        EndOutput();
        return;
    }
    Q_EMIT outputRead(QByteArray(buffer, got));
}

void PosixEncoderProcess::EndOutput()
{
    if (m_output < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    close(m_output);
    m_output = -1;
    Q_EMIT outputEnded();
    // The end is looked for from the event loop, never inside a caller's
    // Terminate: finished always comes after the call that caused it.
    if (m_pid > 0)
        m_exitCheck.start();
}

void PosixEncoderProcess::Terminate()
{
    // Until it is reaped the child's id cannot be reused, so this kill never
    // hits another process. The encoder program takes its ffmpeg with it.
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
    // Whatever else may still hold the pipe's write end, reading stops here.
    EndOutput();
}

bool PosixEncoderProcess::Reap(int options)
{
    if (m_pid <= 0)
        return true;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(m_pid, &status, options);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return false;
    m_pid = -1;
    ExitStatus exit;
    if (done < 0 || !WIFEXITED(status))
        exit.crashed = true;
    else
        exit.exitCode = WEXITSTATUS(status);
    Q_EMIT finished(exit);
    return true;
}
