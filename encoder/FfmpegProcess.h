#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// ffmpeg as the encoder program's child: its standard output and error
// arrive on one pipe. ffmpeg never outlives the encoder program: it is killed
// when the encoder program dies, however it dies, and the termination signals
// the encoder program receives are passed on to it.
class FfmpegProcess
{
public:
    FfmpegProcess() = default;
    FfmpegProcess(const FfmpegProcess &) = delete;
    FfmpegProcess &operator=(const FfmpegProcess &) = delete;
    ~FfmpegProcess();

    // Starts program (searched on PATH when it holds no "/") with the
    // arguments. On failure, Error() says why in one line.
    bool Start(const std::string &program, const std::vector<std::string> &arguments);
    const std::string &Error() const { return m_error; }

    // Blocks for ffmpeg's next output; 0 once ffmpeg has ended.
    long Read(char *buffer, std::size_t size);
    // Waits for ffmpeg to end: its exit code, or 128 + the signal that
    // ended it, as a shell reports it.
    int Wait();

private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_error;
};
