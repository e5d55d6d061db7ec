#pragma once

#include <string>

// An output file that appears under its final name only once it is
// complete. ffmpeg writes it into a folder made new for this run inside the
// output's own folder: no one but this user can have put anything there, a
// link least of all, and the file keeps its final name, so ffmpeg chooses
// the same format from its extension. Commit moves it to the final name in
// one step, replacing whatever entry stood there (a link itself, never what
// it points to); otherwise the folder goes with everything in it.
class TemporaryOutput
{
public:
    TemporaryOutput() = default;
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;
    // Whatever was not committed is removed.
    ~TemporaryOutput();

    // Makes the folder for finalPath; on failure, Error() says why.
    bool Create(const std::string &finalPath);
    // Where ffmpeg writes, and the folder that holds it.
    const std::string &Path() const { return m_path; }
    const std::string &Folder() const { return m_folder; }
    const std::string &Error() const { return m_error; }

    // Moves the output to its final name. With replace off, an entry that
    // stands there (a dangling link too) is kept and the commit fails.
    bool Commit(bool replace);
    // Removes the folder and everything in it.
    void Discard();

    // Whether anything stands at path, a link counted as itself.
    static bool Taken(const std::string &path);
    // Removes folder and everything in it without following a link; used
    // as well by the process that cleans up after a killed encoder program.
    static void RemoveFolder(const std::string &folder);

private:
    std::string m_finalPath;
    std::string m_folder;
    std::string m_path;
    std::string m_error;
};
