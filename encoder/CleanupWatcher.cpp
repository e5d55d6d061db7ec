#include "CleanupWatcher.h"

#include "InheritedDescriptors.h"
#include "TemporaryOutput.h"

#include <cerrno>
#include <csignal>
#include <cstring>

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

// What the encoder program tells its watcher, one message each.
constexpr char Dismissed = 'D';
constexpr char Claimed = 'N';       // then the folder's name
constexpr char FfmpegStarted = 'F'; // with ffmpeg's process descriptor
constexpr std::size_t MaxMessage = 512;

// How long the watcher waits for a folder's lock to come free once the
// encoder program and ffmpeg are gone: only a child caught between fork and
// exec (which dies with the encoder program) can then still hold it.
constexpr unsigned LockWaitSeconds = 10;

bool sendMessage(int link, char kind, const std::string &text, int handle)
{
    std::string message(1, kind);
    message += text;
    iovec data{message.data(), message.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    if (handle >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr *part = CMSG_FIRSTHDR(&header);
        part->cmsg_level = SOL_SOCKET;
        part->cmsg_type = SCM_RIGHTS;
        part->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(part), &handle, sizeof(int));
    }
    long sent;
    do {
        // A watcher that is already gone makes this fail, not kill.
        sent = sendmsg(link, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == long(message.size());
}

#if defined(__linux__) && defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
#define KORVEL_CLEANUP_WATCHER 1

// A descriptor above the standard three, which are about to be replaced.
int aboveStandard(int fd)
{
    if (fd > STDERR_FILENO || fd < 0)
        return fd;
    const int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
    return moved >= 0 ? moved : fd;
}

// The next message from the encoder program, its kind first; empty when the
// encoder program has gone. A descriptor sent along lands in *handle.
std::string receive(int link, int *handle)
{
    char buffer[MaxMessage];
    iovec data{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    long got;
    do {
        got = recvmsg(link, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return {};
    for (cmsghdr *part = CMSG_FIRSTHDR(&header); part; part = CMSG_NXTHDR(&header, part)) {
        if (part->cmsg_level == SOL_SOCKET && part->cmsg_type == SCM_RIGHTS)
            std::memcpy(handle, CMSG_DATA(part), sizeof(int));
    }
    return std::string(buffer, std::size_t(got));
}

void waitUntilEnded(int process)
{
    pollfd ended{process, POLLIN, 0};
    while (poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
}

void interrupt(int) {}

[[noreturn]] void watch(int link, int parent, int encoder)
{
    // Signals meant for the encoder program, its terminal or its group, and
    // a kill of every process by the encoder program's name, leave the
    // watcher in place: it ends by itself as soon as its work is done.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
        signal(signalNumber, SIG_IGN);
    setsid();
    prctl(PR_SET_NAME, "wmaspi-cleanup");
    link = aboveStandard(link);
    parent = aboveStandard(parent);
    encoder = aboveStandard(encoder);
    // Everything but the descriptors the watcher needs is closed, the
    // converter's pipe above all.
    const int devNull = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) {
        if (devNull >= 0)
            dup2(devNull, fd);
    }
    InheritedDescriptors::CloseAllExcept({link, parent, encoder});

    std::string folder;
    int ffmpeg = -1;
    for (;;) {
        int handle = -1;
        const std::string message = receive(link, &handle);
        if (message.empty())
            break;
        if (message.front() == Dismissed)
            _exit(0);
        if (message.front() == Claimed)
            folder = message.substr(1);
        if (message.front() == FfmpegStarted && handle >= 0)
            ffmpeg = handle;
    }

    if (ffmpeg >= 0) {
        syscall(SYS_pidfd_send_signal, ffmpeg, SIGKILL, nullptr, 0);
        waitUntilEnded(ffmpeg);
    }
    // The encoder program's lock goes only once it has ended entirely.
    if (encoder >= 0)
        waitUntilEnded(encoder);
    if (!folder.empty()) {
        struct sigaction action = {};
        action.sa_handler = interrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, nullptr);
        alarm(LockWaitSeconds);
        TemporaryOutput::RemoveIfStale(parent, folder, true);
    }
    _exit(0);
}
#endif

} // namespace

CleanupWatcher::~CleanupWatcher()
{
    Dismiss();
}

bool CleanupWatcher::Start(int parent)
{
#ifdef KORVEL_CLEANUP_WATCHER
    Dismiss();
    int link[2];
    // Messages keep their bounds, and the watcher reads the end of the
    // stream when the encoder program is gone.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0)
        return false;
    // The encoder program's own process descriptor tells the watcher when
    // it has ended entirely, its descriptors closed.
    const int encoder = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    const pid_t watcher = fork();
    if (watcher == 0) {
        close(link[0]);
        watch(link[1], parent, encoder);
    }
    close(link[1]);
    if (encoder >= 0)
        close(encoder);
    if (watcher < 0) {
        close(link[0]);
        return false;
    }
    m_watcher = watcher;
    m_link = link[0];
    return true;
#else
    (void)parent;
    return false;
#endif
}

void CleanupWatcher::Claim(const std::string &name)
{
    if (m_link >= 0 && name.size() < MaxMessage)
        sendMessage(m_link, Claimed, name, -1);
}

void CleanupWatcher::Guard(pid_t ffmpeg)
{
#ifdef KORVEL_CLEANUP_WATCHER
    if (m_link < 0 || ffmpeg <= 0)
        return;
    // ffmpeg has not been waited for, so its id still names it; the
    // descriptor keeps naming it, and nothing else, from here on.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, ffmpeg, 0));
    if (handle < 0)
        return;
    sendMessage(m_link, FfmpegStarted, {}, handle);
    close(handle);
#else
    (void)ffmpeg;
#endif
}

void CleanupWatcher::Dismiss()
{
    if (m_link >= 0) {
        sendMessage(m_link, Dismissed, {}, -1);
        close(m_link);
        m_link = -1;
    }
    if (m_watcher > 0) {
        while (waitpid(m_watcher, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_watcher = -1;
    }
}
