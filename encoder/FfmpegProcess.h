#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

// ffmpeg as the encoder program's child, its standard output and error
// together. ffmpeg never outlives the encoder program: it is killed when the
// encoder program dies, however it dies, and the termination signals the
// encoder program receives are passed on to it.
class FfmpegProcess
{
public:
    enum class Output {
        // On a pipe, read while ffmpeg runs.
        Streamed,
        // In a file in memory, read once ffmpeg has ended: nothing wakes the
        // encoder program while ffmpeg works, and no pipe can fill up.
        Collected,
        // As Collected, standard error in a file of its own: for a program
        // whose standard output is data, which a message written into it
        // half-way through a line would spoil.
        CollectedApart,
    };

    FfmpegProcess() = default;
    // tool: the program's name in messages ("ffprobe"), and the variable
    // that names the one to run ("KORVEL_FFPROBE").
    FfmpegProcess(std::string tool, std::string variable)
        : m_tool(std::move(tool)), m_variable(std::move(variable))
    {
    }
    FfmpegProcess(const FfmpegProcess &) = delete;
    FfmpegProcess &operator=(const FfmpegProcess &) = delete;
    ~FfmpegProcess();

    // Starts program (searched on PATH when it holds no "/") with the
    // arguments, in workingFolder (an open folder) when one is given. It
    // inherits standard input and no descriptor above standard error. On
    // failure, Error() says why in one line.
    bool Start(const std::string &program, const std::vector<std::string> &arguments, Output output,
               int workingFolder = -1);
    const std::string &Error() const { return m_error; }
    // ffmpeg's process id until Wait has seen it end; -1 otherwise.
    pid_t Pid() const { return m_pid; }

    // The termination signal (SIGTERM, SIGINT, SIGHUP) the encoder program
    // received since it first started ffmpeg, 0 when none came: a polite
    // stop that arrives between two ffmpeg runs (after the input was probed,
    // before the conversion) stops the run all the same.
    static int StopSignal();

    // Streamed: blocks for ffmpeg's next output; 0 once ffmpeg has ended.
    long Read(char *buffer, std::size_t size);
    // Collected, after Wait: everything ffmpeg printed (CollectedApart: on
    // its standard output).
    std::string CollectedOutput();
    // CollectedApart, after Wait: what it printed on its standard error.
    std::string CollectedErrors();
    // Waits for ffmpeg to end: its exit code, or 128 + the signal that
    // ended it, as a shell reports it.
    int Wait();

private:
    pid_t m_pid = -1;
    int m_output = -1;
    int m_errors = -1;
    std::string m_error;
    std::string m_tool = "ffmpeg";
    std::string m_variable = "KORVEL_FFMPEG";
};
