/*
 * Closes the descriptors a child would inherit above standard error, sparing up to MaxKept listed
 * ones. CloseAllExcept sorts the kept descriptors, then closes the gaps between them with the
 * close_range system call where Linux has it. If any range fails, it walks /proc/self/fd instead,
 * and if that folder cannot be opened, it closes every number below the limit of open files.
 */
#include "InheritedDescriptors.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <dirent.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace InheritedDescriptors {
namespace {

// Kept descriptors beyond the first eight above standard error are dropped from the list, and so
// they are closed.
constexpr std::size_t MaxKept = 8;

bool kept(const std::array<int, MaxKept> &keep, std::size_t count, int fd)
{
    return std::find(keep.begin(), keep.begin() + std::ptrdiff_t(count), fd) !=
           keep.begin() + std::ptrdiff_t(count);
}

// close_range is not in every C library's headers; the system call is.
bool closeRange(unsigned first, unsigned last)
{
#if defined(__linux__) && defined(SYS_close_range)
    return first > last || syscall(SYS_close_range, first, last, 0) == 0;
#else
    (void)first;
    (void)last;
    return false;
#endif
}

} // namespace

void CloseAllExcept(std::initializer_list<int> keep)
{
    std::array<int, MaxKept> sorted{};
    std::size_t count = 0;
    for (const int fd : keep) {
        if (fd <= 2 || count == MaxKept)
            continue;
        // Kept in ascending order as they come: there are only a few.
        std::size_t at = count++;
        for (; at > 0 && sorted[at - 1] > fd; --at)
            sorted[at] = sorted[at - 1];
        sorted[at] = fd;
    }

    bool closed = true;
    unsigned first = 3;
    for (std::size_t i = 0; i < count && closed; ++i) {
        const auto fd = static_cast<unsigned>(sorted[i]);
        closed = closeRange(first, fd - 1);
        first = fd + 1;
    }
    if (closed && closeRange(first, ~0U))
        return;

    if (DIR *open = opendir("/proc/self/fd")) {
        const int own = dirfd(open);
        while (const dirent *entry = readdir(open)) {
            char *end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            // The names "." and ".." parse as no number and are skipped. The listing's own
            // descriptor is left for closedir.
            if (end != entry->d_name && *end == '\0' && fd > 2 && fd != own &&
                !kept(sorted, count, int(fd)))
                close(int(fd));
        }
        closedir(open);
        return;
    }
    const long limit = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (limit > 0 ? limit : 1024); ++fd) {
        if (!kept(sorted, count, int(fd)))
            close(int(fd));
    }
}

} // namespace InheritedDescriptors
