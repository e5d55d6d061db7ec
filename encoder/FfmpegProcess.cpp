#include "FfmpegProcess.h"

#include "InheritedDescriptors.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

pid_t g_forwardTo = -1;
// The last termination signal received, for the time no ffmpeg runs.
volatile sig_atomic_t g_stopSignal = 0;

void forwardSignal(int signalNumber)
{
    g_stopSignal = signalNumber;
    if (g_forwardTo > 0)
        kill(g_forwardTo, signalNumber);
}

// A polite stop (the user's Ctrl+C, a SIGTERM) reaches ffmpeg, which then
// finishes its output file properly and ends; the encoder program ends after
// it with its status.
void forwardTerminationSignals(pid_t child)
{
    g_forwardTo = child;
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

// Why the child did not become ffmpeg, sent back on the report pipe.
struct ChildFailure
{
    int stage; // 0: entering the working folder, 1: running ffmpeg
    int error;
};

[[noreturn]] void runInChild(const std::string &program, char *const argv[], int output, int errors,
                             int workingFolder, int errorReport, pid_t parent)
{
#ifdef __linux__
    // A hard kill of the encoder program (the caller's terminate) cannot be
    // forwarded; the kernel then kills ffmpeg. The parent may already have
    // died before this took effect.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
#else
    (void)parent;
#endif
    dup2(output, STDOUT_FILENO);
    dup2(errors >= 0 ? errors : output, STDERR_FILENO);
    ChildFailure failure{0, 0};
    if (workingFolder >= 0 && fchdir(workingFolder) != 0) {
        failure.error = errno;
    } else {
        // ffmpeg gets its standard three and nothing else; the report pipe
        // closes itself when exec succeeds.
        InheritedDescriptors::CloseAllExcept({errorReport});
        execvp(program.c_str(), argv);
        failure = ChildFailure{1, errno};
    }
    (void)!write(errorReport, &failure, sizeof failure);
    _exit(127);
}

// A file that lives only as long as its descriptor; -1 on failure.
int createMemoryFile()
{
#ifdef __linux__
    return memfd_create("ffmpeg-output", MFD_CLOEXEC);
#else
    char name[] = "/tmp/wmaspi-XXXXXX";
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd >= 0)
        unlink(name);
    return fd;
#endif
}

// Two descriptors of one memory file: [0] read here, [1] written by the
// child. False, with neither open, when it cannot be made.
bool createMemoryFilePair(int fds[2])
{
    fds[0] = createMemoryFile();
    fds[1] = fds[0] >= 0 ? fcntl(fds[0], F_DUPFD_CLOEXEC, 0) : -1;
    if (fds[1] >= 0)
        return true;
    if (fds[0] >= 0)
        close(fds[0]);
    fds[0] = -1;
    return false;
}

std::string systemError(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Everything in a file written from its start.
std::string readWhole(int fd)
{
    std::string text;
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0)
        return text;
    char buffer[16384];
    for (long got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

} // namespace

FfmpegProcess::~FfmpegProcess()
{
    if (m_output >= 0)
        close(m_output);
    if (m_errors >= 0)
        close(m_errors);
}

bool FfmpegProcess::Start(const std::string &program, const std::vector<std::string> &arguments,
                          Output output, int workingFolder)
{
    std::vector<std::string> strings{program};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // [0] is what this program reads, [1] what ffmpeg writes to.
    int ends[2];
    // [0] read here, [1] the program's standard error; -1 when it shares
    // the output.
    int errors[2] = {-1, -1};
    const auto noFile = [this] {
        m_error = systemError(("cannot create a file for " + m_tool + "'s output").c_str());
    };
    if (output == Output::CollectedApart && !createMemoryFilePair(errors)) {
        noFile();
        return false;
    }
    const auto closeErrors = [&errors] {
        for (const int fd : errors) {
            if (fd >= 0)
                close(fd);
        }
    };
    if (output != Output::Streamed) {
        if (!createMemoryFilePair(ends)) {
            noFile();
            closeErrors();
            return false;
        }
    } else if (pipe2(ends, O_CLOEXEC) != 0) {
        m_error = systemError("cannot create a pipe");
        return false;
    }
    int errorReport[2];
    if (pipe2(errorReport, O_CLOEXEC) != 0) {
        m_error = systemError("cannot create a pipe");
        close(ends[0]);
        close(ends[1]);
        closeErrors();
        return false;
    }

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        runInChild(program, argv.data(), ends[1], errors[1], workingFolder, errorReport[1], parent);
    const int forkError = errno;
    close(ends[1]);
    close(errorReport[1]);
    if (errors[1] >= 0)
        close(errors[1]);
    errors[1] = -1;
    if (pid < 0) {
        close(ends[0]);
        close(errorReport[0]);
        closeErrors();
        errno = forkError;
        m_error = systemError(("cannot start " + m_tool).c_str());
        return false;
    }

    // The report pipe closes unread when exec succeeds; otherwise it says
    // what failed.
    ChildFailure failure{};
    long got;
    do {
        got = read(errorReport[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(errorReport[0]);
    if (got == sizeof failure) {
        waitpid(pid, nullptr, 0);
        close(ends[0]);
        closeErrors();
        if (failure.stage == 0)
            m_error =
                std::string("cannot enter the temporary folder: ") + std::strerror(failure.error);
        else
            m_error = "cannot run " + m_tool + " \"" + program +
                      "\": " + std::strerror(failure.error) + " (install ffmpeg, or name the " +
                      m_tool + " to run in " + m_variable + ")";
        return false;
    }

    m_pid = pid;
    m_output = ends[0];
    m_errors = errors[0];
    forwardTerminationSignals(pid);
    // A stop that came while no ffmpeg ran reaches this one as well.
    if (g_stopSignal != 0)
        kill(pid, g_stopSignal);
    return true;
}

int FfmpegProcess::StopSignal()
{
    return g_stopSignal;
}

long FfmpegProcess::Read(char *buffer, std::size_t size)
{
    if (m_output < 0)
        return 0;
    long got;
    do {
        got = read(m_output, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? 0 : got;
}

std::string FfmpegProcess::CollectedOutput()
{
    return readWhole(m_output);
}

std::string FfmpegProcess::CollectedErrors()
{
    return readWhole(m_errors);
}

int FfmpegProcess::Wait()
{
    if (m_pid < 0)
        return 1;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(m_pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    m_pid = -1;
    g_forwardTo = -1;
    if (done < 0)
        return 1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
