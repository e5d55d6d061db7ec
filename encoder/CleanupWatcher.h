#pragma once

#include <string>

#include <sys/types.h>

// Removes the temporary output folder when the encoder program dies without
// removing it itself, as it does when the converter's Stop kills it: a
// small process of its own waits for the encoder program's end. When that
// end comes without Dismiss, it makes sure ffmpeg is gone too (the kernel
// kills it with the encoder program), waits until it is, and only then
// removes the folder, so nothing writes there afterwards. The watcher holds
// none of the encoder program's output, so the converter's read of that
// output ends as before.
class CleanupWatcher
{
public:
    CleanupWatcher() = default;
    CleanupWatcher(const CleanupWatcher &) = delete;
    CleanupWatcher &operator=(const CleanupWatcher &) = delete;
    ~CleanupWatcher();

    // ffmpeg: the child writing into folder, not yet waited for. False when
    // the watcher cannot be started (or on a system without the means);
    // the conversion runs all the same.
    bool Start(pid_t ffmpeg, const std::string &folder);
    // The encoder program has put everything in order: the watcher ends and
    // touches nothing.
    void Dismiss();

private:
    pid_t m_watcher = -1;
    int m_link = -1;
};
