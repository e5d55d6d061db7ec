#include "PosixEncoderProcess.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr qint64 MaxChunk = 4095;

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
// each descriptor open now.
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

PosixEncoderProcess::~PosixEncoderProcess()
{
    Release();
}

EncoderProcess::StartResult PosixEncoderProcess::Start(const QString &program,
                                                       const EncoderCommand &command)
{
    Release();
    m_error.clear();
    m_exit = ExitStatus{true, -1};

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
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        m_error = systemError(QStringLiteral("Cannot create the encoder's pipe"), errno);
        return StartResult::PipeFailed;
    }

    SpawnSettings settings;
    // The duplicates lose close-on-exec; the originals close in the child.
    posix_spawn_file_actions_adddup2(&settings.actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&settings.actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&settings.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Only those three reach the encoder program: whatever else this
    // program holds without close-on-exec (a preview's sockets and files, a
    // caller's descriptors) stays here.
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
    return StartResult::Started;
}

qint64 PosixEncoderProcess::Read(char *buffer, qint64 maxBytes)
{
    if (m_output < 0 || maxBytes <= 0)
        return -1;
    ssize_t got;
    do {
        got = read(m_output, buffer, static_cast<size_t>(std::min(maxBytes, MaxChunk)));
    } while (got < 0 && errno == EINTR);
    // End of file: every writer is gone, the encoder has ended.
    return got > 0 ? got : -1;
}

bool PosixEncoderProcess::WaitForOutput(int timeoutMs)
{
    // A closed pipe has nothing to wait for: the next Read fails at once.
    if (m_output < 0)
        return true;
    pollfd output{m_output, POLLIN, 0};
    int ready;
    do {
        ready = poll(&output, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // Readable, ended (POLLHUP) or broken: Read will not block. An error of
    // poll itself is left to Read to report.
    return ready != 0;
}

void PosixEncoderProcess::Terminate()
{
    // Until it is reaped the child's id cannot be reused, so this kill never
    // hits another process. The encoder program takes its ffmpeg with it.
    if (m_pid > 0)
        kill(m_pid, SIGKILL);
    // Whatever else may still hold the pipe's write end, reading stops here.
    CloseOutput();
}

bool PosixEncoderProcess::WaitForExit(int timeoutMs)
{
    // The child's end is looked for a few times within the time given; a
    // lingering child costs a handful of system calls per wait, no thread.
    constexpr auto Step = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pid > 0) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done < 0 && errno == EINTR)
            continue;
        if (done != 0) {
            Reaped(done, status);
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(Step, deadline - now));
    }
    return true;
}

EncoderProcess::ExitStatus PosixEncoderProcess::Wait()
{
    if (m_pid <= 0)
        return m_exit;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(m_pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    Reaped(done, status);
    return m_exit;
}

void PosixEncoderProcess::Reaped(pid_t done, int status)
{
    m_pid = -1;
    m_exit = ExitStatus{};
    if (done < 0 || !WIFEXITED(status))
        m_exit.crashed = true;
    else
        m_exit.exitCode = WEXITSTATUS(status);
}

void PosixEncoderProcess::CloseOutput()
{
    if (m_output >= 0)
        close(m_output);
    m_output = -1;
}

void PosixEncoderProcess::Release()
{
    if (m_pid > 0) {
        Terminate();
        Wait();
    }
    CloseOutput();
}
