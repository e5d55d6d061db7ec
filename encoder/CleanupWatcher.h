#pragma once

#include <string>

#include <sys/types.h>

// Removes the temporary output folder when the encoder program dies without
// removing it itself, as it does when the converter's Stop kills it: a
// small process of its own, started before the folder is made, waits for
// the encoder program's end. When that end comes without Dismiss, it makes
// sure ffmpeg (once Guard named it) is gone too (the kernel kills it with
// the encoder program), waits until it is, and only then removes the
// folder, so nothing writes there afterwards. It removes it as a later run
// would remove a stale one: only once the folder's lock is free. The
// watcher holds none of the encoder program's output, so the converter's
// read of that output ends as before. When the watcher dies as well (all of
// them killed at once), the lock lets the next run in that folder remove
// the folder.
class CleanupWatcher
{
public:
    CleanupWatcher() = default;
    CleanupWatcher(const CleanupWatcher &) = delete;
    CleanupWatcher &operator=(const CleanupWatcher &) = delete;
    ~CleanupWatcher();

    // Starts watching over the open output folder parent (the folder is
    // cleaned up even after it was renamed). False when the watcher cannot
    // be started (or on a system without the means); the conversion runs
    // all the same.
    bool Start(int parent);
    // The temporary folder's name, told before the folder is made; a later
    // name takes the place of an earlier one.
    void Claim(const std::string &name);
    // ffmpeg: the child writing into the folder, not yet waited for. The
    // watcher ends it before it removes the folder.
    void Guard(pid_t ffmpeg);
    // The encoder program has put everything in order: the watcher ends and
    // touches nothing.
    void Dismiss();

private:
    pid_t m_watcher = -1;
    int m_link = -1;
};
