#include "TemporaryOutput.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/random.h>
#endif

namespace {

// Hidden, so that a file manager showing the output folder does not offer a
// half-written output under any name.
constexpr std::string_view FolderPrefix = ".wmaspi-";
// The lock file inside a temporary folder is named after the folder, so
// that it cannot be the output's own name (a new folder name is drawn when
// it would be).
constexpr std::string_view LockSuffix = ".lock";
// Numbered names tried before a commit gives up.
constexpr int MaxNumber = 100000;
// Folders inside a stale temporary folder that are still looked into.
constexpr int MaxDepth = 16;

std::string systemError(const std::string &what, int error)
{
    return what + ": " + std::strerror(error);
}

// Whether name in folder is the very file or folder open as handle: a
// lock taken on a file that a run cleaning up has meanwhile removed (or a
// folder it removed) protects nothing.
bool stillNamed(int folder, const std::string &name, int handle)
{
    struct stat open;
    struct stat named;
    return fstat(handle, &open) == 0 && open.st_nlink > 0 &&
           fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool taken(int folder, const std::string &name)
{
    struct stat entry;
    return fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
}

void closeHandle(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Six letters and digits for a new folder's name.
std::string randomSuffix()
{
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    bool drawn = false;
#ifdef __linux__
    drawn = getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == ssize_t(sizeof bytes);
#endif
    if (!drawn) {
        auto seed = static_cast<unsigned long long>(
                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<unsigned long long>(getpid()) << 32);
        for (unsigned char &byte : bytes) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string suffix;
    for (const unsigned char byte : bytes)
        suffix += letters[byte % (sizeof letters - 1)];
    return suffix;
}

// The names in an open folder but "." and "..".
std::vector<std::string> entriesOf(int folder)
{
    std::vector<std::string> names;
    // A handle of its own: reading moves its position, which the caller's
    // handle must not share.
    const int own = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return names;
    DIR *listing = fdopendir(own);
    if (!listing) {
        close(own);
        return names;
    }
    while (const dirent *entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(listing);
    return names;
}

// Removes everything in an open folder, links as themselves. Whatever
// cannot go is left: nothing else can be done about it here.
void removeContents(int folder, int depth)
{
    for (const std::string &name : entriesOf(folder)) {
        if (unlinkat(folder, name.c_str(), 0) == 0 || depth >= MaxDepth)
            continue;
        const int inner =
            openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
            continue;
        removeContents(inner, depth + 1);
        close(inner);
        unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

// Renames without replacing: the kernel's own test where the file system
// has one, else a hard link, which fails as well when the name is taken.
// On a file system without either, a look just before the rename is all
// there is; the name can then be taken in between.
bool moveNoReplace(int fromFolder, const std::string &from, int toFolder, const std::string &to,
                   int *error)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *error = errno;
        return false;
    }
#endif
    if (linkat(fromFolder, from.c_str(), toFolder, to.c_str(), 0) == 0) {
        unlinkat(fromFolder, from.c_str(), 0);
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
        *error = errno;
        return false;
    }
    if (taken(toFolder, to)) {
        *error = EEXIST;
        return false;
    }
    if (renameat(fromFolder, from.c_str(), toFolder, to.c_str()) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

} // namespace

TemporaryOutput::~TemporaryOutput()
{
    Discard();
    closeHandle(m_parent);
}

std::string TemporaryOutput::NumberedName(const std::string &name, int number)
{
    if (number <= 1)
        return name;
    const std::size_t dot = name.rfind('.');
    const std::size_t at = dot == std::string::npos ? name.size() : dot;
    return name.substr(0, at) + "_" + std::to_string(number) + name.substr(at);
}

bool TemporaryOutput::Open(const std::string &finalPath, bool replace)
{
    Discard();
    closeHandle(m_parent);
    m_error.clear();
    m_committedPath.clear();
    const std::size_t slash = finalPath.rfind('/');
    m_prefix = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
    m_name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (m_name.empty() || m_name == "." || m_name == "..") {
        m_error = "\"" + finalPath + "\" names no file";
        return false;
    }
    m_finalPath = finalPath;
    const std::string where = m_prefix.empty() ? std::string(".") : m_prefix;
    m_parent = open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parent < 0) {
        m_error = systemError("cannot open the output folder \"" + where + "\"", errno);
        return false;
    }

    m_number = 1;
    if (replace) {
        // What ffmpeg -y would refuse is refused here, before it runs: a
        // file the user may not write, a folder.
        struct stat existing;
        if (fstatat(m_parent, m_name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            int refusal = 0;
            if (S_ISDIR(existing.st_mode))
                refusal = EISDIR;
            else if (S_ISREG(existing.st_mode) &&
                     faccessat(m_parent, m_name.c_str(), W_OK, AT_EACCESS) != 0)
                refusal = errno;
            if (refusal != 0) {
                m_error = systemError("\"" + finalPath + "\" cannot be replaced", refusal);
                return false;
            }
        }
    } else {
        while (m_number < MaxNumber && taken(m_parent, NumberedName(m_name, m_number)))
            ++m_number;
    }
    m_plannedPath = m_prefix + NumberedName(m_name, m_number);

    RemoveStaleFolders(m_parent);
    return true;
}

bool TemporaryOutput::MakeFolder(const std::function<void(const std::string &name)> &claiming)
{
    if (m_parent < 0 || m_folder >= 0)
        return m_folder >= 0;
    const std::string where = m_prefix.empty() ? std::string(".") : m_prefix;
    // Made new, readable and writable by this user only, and locked before
    // it is used.
    for (int attempt = 0;; ++attempt) {
        const std::string name = std::string(FolderPrefix) + randomSuffix();
        const std::string lockName = name + std::string(LockSuffix);
        if (lockName == m_name)
            continue;
        if (claiming)
            claiming(name);
        if (mkdirat(m_parent, name.c_str(), 0700) != 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            m_error = systemError("cannot make a temporary folder in \"" + where + "\"", errno);
            return false;
        }
        // Where a run cleaning up got to the new folder first (it made the
        // lock file, took the lock, or already removed the lock file or the
        // folder), the folder is left to it and another is made. Once the
        // lock is taken here and both are still in place, no run can take
        // it any more.
        m_folder = openat(m_parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_folder < 0 && errno != ENOENT) {
            m_error = systemError("cannot open the temporary folder in \"" + where + "\"", errno);
            unlinkat(m_parent, name.c_str(), AT_REMOVEDIR);
            return false;
        }
        if (m_folder >= 0)
            m_lock = openat(m_folder, lockName.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_folder >= 0 && m_lock < 0 && errno != EEXIST && errno != ENOENT) {
            m_error = systemError("cannot make a lock file in \"" + where + "\"", errno);
            closeHandle(m_folder);
            unlinkat(m_parent, name.c_str(), AT_REMOVEDIR);
            return false;
        }
        // A file system without locks leaves the folder unlocked: no other
        // run can take its lock either, so none removes it.
        if (m_lock >= 0 && (flock(m_lock, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) &&
            stillNamed(m_parent, name, m_folder) && stillNamed(m_folder, lockName, m_lock)) {
            m_folderName = name;
            break;
        }
        closeHandle(m_lock);
        closeHandle(m_folder);
        if (attempt >= 100) {
            m_error = "cannot make a temporary folder in \"" + where + "\": it is removed as made";
            return false;
        }
    }
    m_relativePath = "../" + m_folderName + "/" + m_name;
    return true;
}

bool TemporaryOutput::Commit(bool replace)
{
    if (m_folder < 0)
        return false;
    bool moved = false;
    if (!taken(m_folder, m_name)) {
        m_error = "ffmpeg wrote no output file \"" + m_plannedPath + "\"";
    } else if (replace) {
        struct stat old;
        if (fstatat(m_parent, m_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(old.st_mode)) {
            // Only root may give a file away; anyone may pass it to one of
            // their own groups.
            if (fchownat(m_folder, m_name.c_str(), old.st_uid, old.st_gid, AT_SYMLINK_NOFOLLOW) !=
                0)
                (void)fchownat(m_folder, m_name.c_str(), uid_t(-1), old.st_gid,
                               AT_SYMLINK_NOFOLLOW);
            // The permission bits, after the owner: a change of owner
            // clears the set-id bits, which are not carried over anyway.
            (void)fchmodat(m_folder, m_name.c_str(), old.st_mode & 0777, 0);
        }
        // renameat replaces the entry at the final name itself: a link there
        // goes, and the file it pointed to stays as it was.
        moved = renameat(m_folder, m_name.c_str(), m_parent, m_name.c_str()) == 0;
        if (moved)
            m_committedPath = m_finalPath;
        else
            m_error = systemError("cannot move the output to \"" + m_finalPath + "\"", errno);
    } else {
        for (int number = m_number; number < MaxNumber; ++number) {
            const std::string name = NumberedName(m_name, number);
            int error = 0;
            if (moveNoReplace(m_folder, m_name, m_parent, name, &error)) {
                moved = true;
                m_committedPath = m_prefix + name;
                break;
            }
            if (error != EEXIST) {
                m_error =
                    systemError("cannot move the output to \"" + m_prefix + name + "\"", error);
                break;
            }
        }
        if (!moved && m_error.empty())
            m_error = "no free name for \"" + m_finalPath + "\"";
    }
    Discard();
    return moved;
}

void TemporaryOutput::Discard()
{
    if (m_folder >= 0) {
        removeContents(m_folder, 0);
        unlinkat(m_parent, m_folderName.c_str(), AT_REMOVEDIR);
    }
    closeHandle(m_folder);
    // Unlocked only once the folder is gone.
    closeHandle(m_lock);
    m_folderName.clear();
    m_relativePath.clear();
}

void TemporaryOutput::RemoveFolder(int parent, const std::string &name)
{
    const int folder =
        openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    removeContents(folder, 0);
    close(folder);
    unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

void TemporaryOutput::RemoveStaleFolders(int parent)
{
    for (const std::string &name : entriesOf(parent)) {
        if (name.compare(0, FolderPrefix.size(), FolderPrefix) == 0)
            RemoveIfStale(parent, name, false);
    }
}

void TemporaryOutput::RemoveIfStale(int parent, const std::string &name, bool wait)
{
    int folder = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat owner;
    const uid_t user = geteuid();
    if (folder < 0 || fstat(folder, &owner) != 0 || (user != 0 && owner.st_uid != user)) {
        closeHandle(folder);
        return;
    }
    // Made here when missing: a folder whose owner died before it made its
    // lock file is stale as well, and its owner, were it alive, would find
    // the lock file there and leave the folder.
    const std::string lockName = name + std::string(LockSuffix);
    int lock = openat(folder, lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0 && flock(lock, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0 &&
        stillNamed(folder, lockName, lock) && stillNamed(parent, name, folder)) {
        removeContents(folder, 0);
        unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
    closeHandle(lock);
    closeHandle(folder);
}
