#pragma once

#include <QString>

#include <sys/resource.h>

// File systems that refuse writes, for the tests of what a failed write
// leaves behind. Mounting needs privileges: where the process may not mount,
// Mount() returns false with the reason and the test skips that case.
// Mounts are made in a mount namespace of the calling thread's own, so none
// is seen by other processes or outlives the test.
class TmpfsMount
{
public:
    // A tmpfs of the given size mounted over dir (which must exist); what
    // dir held is hidden until the mount goes.
    TmpfsMount(const QString &dir, qint64 sizeBytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool Mounted() const { return m_mounted; }
    QString Why() const { return m_why; }
    // Makes the mounted file system read-only: no write succeeds, not even
    // root's.
    bool MakeReadOnly();

private:
    QString m_dir;
    bool m_mounted = false;
    QString m_why;
};

// Lowers the largest file this process may write, so that a write past it
// fails (EFBIG) as on a full disk; needs no privilege. The signal such a
// write raises is ignored meanwhile. Restores both when it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False where the limit could not be set; the test should then skip.
    bool Active() const { return m_active; }

private:
    bool m_active = false;
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};
