#include "TemporaryOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden, so that a file manager showing the output folder does not offer
// a half-written output under any name.
constexpr const char *FolderPattern = ".wmaspi-XXXXXX";

std::string SystemError(const std::string &what, int error)
{
    return what + ": " + std::strerror(error);
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    // A folder is reached after everything in it (FTW_DEPTH); a link is
    // removed itself (FTW_PHYS). Whatever cannot go is left: nothing else
    // can be done about it here.
    (void)std::remove(path);
    return 0;
}

// Renames without replacing: the kernel's own test where it has one, else a
// hard link, which fails as well when the name is taken.
bool RenameNoReplace(const std::string &from, const std::string &to, int *error)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *error = errno;
        return false;
    }
#endif
    if (link(from.c_str(), to.c_str()) != 0) {
        *error = errno;
        return false;
    }
    unlink(from.c_str());
    return true;
}

} // namespace

TemporaryOutput::~TemporaryOutput()
{
    Discard();
}

bool TemporaryOutput::Create(const std::string &finalPath)
{
    Discard();
    m_error.clear();
    const std::size_t slash = finalPath.rfind('/');
    const std::string parent =
        slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        m_error = "\"" + finalPath + "\" names no file";
        return false;
    }
    std::vector<char> pattern(parent.begin(), parent.end());
    pattern.insert(pattern.end(), FolderPattern, FolderPattern + std::strlen(FolderPattern) + 1);
    // Made new, readable and writable by this user only.
    if (!mkdtemp(pattern.data())) {
        const std::string where = parent.empty() ? std::string(".") : parent;
        m_error = SystemError("cannot make a temporary folder in \"" + where + "\"", errno);
        return false;
    }
    m_finalPath = finalPath;
    m_folder = pattern.data();
    m_path = m_folder + "/" + name;
    return true;
}

bool TemporaryOutput::Commit(bool replace)
{
    if (m_folder.empty())
        return false;
    int error = 0;
    bool moved;
    if (replace) {
        // rename replaces the entry at the final name itself: a link there
        // goes, and the file it pointed to stays as it was.
        moved = std::rename(m_path.c_str(), m_finalPath.c_str()) == 0;
        error = errno;
    } else {
        moved = RenameNoReplace(m_path, m_finalPath, &error);
    }
    if (!moved) {
        if (error == ENOENT && !Taken(m_path))
            m_error = "ffmpeg wrote no output file \"" + m_finalPath + "\"";
        else if (error == EEXIST)
            m_error = "\"" + m_finalPath + "\" already exists and is kept";
        else
            m_error = SystemError("cannot move the output to \"" + m_finalPath + "\"", error);
    }
    Discard();
    return moved;
}

void TemporaryOutput::Discard()
{
    if (!m_folder.empty())
        RemoveFolder(m_folder);
    m_folder.clear();
    m_path.clear();
}

bool TemporaryOutput::Taken(const std::string &path)
{
    struct stat entry;
    return lstat(path.c_str(), &entry) == 0;
}

void TemporaryOutput::RemoveFolder(const std::string &folder)
{
    nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}
