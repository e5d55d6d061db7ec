#include "CleanupWatcher.h"

#include "TemporaryOutput.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace {

#if defined(__linux__) && defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal) &&             \
    defined(SYS_close_range)
#define KORVEL_CLEANUP_WATCHER 1

// A descriptor above the standard three, which are about to be replaced.
int AboveStandard(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
    return moved >= 0 ? moved : fd;
}

// Everything but the two descriptors the watcher needs is closed, the
// converter's pipe above all.
void KeepOnly(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    const int devNull = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) {
        if (devNull >= 0)
            dup2(devNull, fd);
    }
    if (devNull > 2)
        close(devNull);
    // close_range is not in every C library's headers; the system call is.
    const auto closeRange = [](int first, int last) {
        if (first <= last)
            syscall(SYS_close_range, first, last, 0);
    };
    closeRange(3, a - 1);
    closeRange(a + 1, b - 1);
    closeRange(b + 1, ~0U >> 1);
}

[[noreturn]] void Watch(int link, int ffmpeg, const std::string &folder)
{
    // Signals meant for the encoder program, its terminal or its group, and
    // a kill of every process by the encoder program's name, leave the
    // watcher in place: it ends by itself as soon as its work is done.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
        signal(signalNumber, SIG_IGN);
    setsid();
    prctl(PR_SET_NAME, "wmaspi-cleanup");
    link = AboveStandard(link);
    ffmpeg = AboveStandard(ffmpeg);
    KeepOnly(link, ffmpeg);

    char dismissed = 0;
    long got;
    do {
        got = read(link, &dismissed, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1)
        _exit(0);

    syscall(SYS_pidfd_send_signal, ffmpeg, SIGKILL, nullptr, 0);
    pollfd ended{ffmpeg, POLLIN, 0};
    while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    TemporaryOutput::RemoveFolder(folder);
    _exit(0);
}
#endif

} // namespace

CleanupWatcher::~CleanupWatcher()
{
    Dismiss();
}

bool CleanupWatcher::Start(pid_t ffmpeg, const std::string &folder)
{
#ifdef KORVEL_CLEANUP_WATCHER
    Dismiss();
    // ffmpeg has not been waited for, so its id still names it; the
    // descriptor keeps naming it, and nothing else, from here on.
    const int ffmpegHandle = static_cast<int>(syscall(SYS_pidfd_open, ffmpeg, 0));
    if (ffmpegHandle < 0)
        return false;
    int link[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0) {
        close(ffmpegHandle);
        return false;
    }
    const pid_t watcher = fork();
    if (watcher == 0) {
        close(link[0]);
        Watch(link[1], ffmpegHandle, folder);
    }
    close(link[1]);
    close(ffmpegHandle);
    if (watcher < 0) {
        close(link[0]);
        return false;
    }
    m_watcher = watcher;
    m_link = link[0];
    return true;
#else
    (void)ffmpeg;
    (void)folder;
    return false;
#endif
}

void CleanupWatcher::Dismiss()
{
    if (m_link >= 0) {
        // A watcher that is already gone makes this write fail, not kill.
        const char dismissed = 1;
        (void)!send(m_link, &dismissed, 1, MSG_NOSIGNAL);
        close(m_link);
        m_link = -1;
    }
    if (m_watcher > 0) {
        while (waitpid(m_watcher, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_watcher = -1;
    }
}
