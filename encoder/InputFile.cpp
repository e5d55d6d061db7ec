#include "InputFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InputFile {

std::optional<std::string> Refusal(const std::string &path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer; a regular file is not affected by it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file that cannot be opened at all is left to ffmpeg, which says why
    // in the words its users know.
    if (fd < 0)
        return std::nullopt;
    struct stat entry;
    const bool read = fstat(fd, &entry) == 0;
    const int error = errno;
    close(fd);
    if (!read)
        return "cannot be read: " + std::string(std::strerror(error));
    if (S_ISREG(entry.st_mode))
        return std::nullopt;
    const char *kind = S_ISFIFO(entry.st_mode)                              ? "a FIFO"
                       : S_ISDIR(entry.st_mode)                             ? "a folder"
                       : S_ISSOCK(entry.st_mode)                            ? "a socket"
                       : (S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode)) ? "a device"
                                                                            : "not a file";
    return std::string("is not a regular file (") + kind + ")";
}

} // namespace InputFile
