#pragma once

#include <functional>
#include <string>

// An output file that appears under its final name only once it is
// complete. ffmpeg writes it into a folder made new for this run inside the
// output's own folder: no one but this user can have put anything there, a
// link least of all, and the file keeps its final name, so ffmpeg chooses
// the same format from its extension.
//
// Everything happens relative to the output folder as it was opened at the
// start: when the folder is renamed while ffmpeg works, the temporary folder
// moves with it, ffmpeg (working inside the temporary folder, see
// RelativePath) keeps writing there, and the commit puts the output into the
// folder under its new name.
//
// Each temporary folder holds a lock file, locked for as long as its encoder
// program lives. A run that finds a temporary folder whose lock it can take
// knows that its owner is gone (killed together with the process that
// would have cleaned up after it) and removes it; a folder that a live
// encoder program holds is never touched.
class TemporaryOutput
{
public:
    TemporaryOutput() = default;
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;
    // Whatever was not committed is removed.
    ~TemporaryOutput();

    // Opens finalPath's folder and removes the temporary folders of dead
    // runs there. replace: the output replaces an existing file, which must
    // then be one the user may write, as ffmpeg itself would demand. On
    // failure, Error() says why.
    bool Open(const std::string &finalPath, bool replace);
    // Makes and locks the temporary folder in the opened folder; claiming
    // is told each name just before a folder of that name is made. On
    // failure, Error() says why.
    bool MakeFolder(const std::function<void(const std::string &name)> &claiming = {});

    // Where ffmpeg writes, relative to the temporary folder, which is to be
    // ffmpeg's working folder: "../" + FolderName() + "/" + the file name.
    const std::string &RelativePath() const { return m_relativePath; }
    // The temporary folder and the output folder, open; -1 before they are.
    int FolderHandle() const { return m_folder; }
    int ParentHandle() const { return m_parent; }
    // The temporary folder's name inside the output folder.
    const std::string &FolderName() const { return m_folderName; }
    // The output's path as it will be shown: finalPath, or, when its name is
    // already taken and nothing may be replaced, the first free numbered one.
    const std::string &PlannedPath() const { return m_plannedPath; }
    const std::string &Error() const { return m_error; }

    // Moves the output into the output folder. replace: under its name,
    // replacing whatever entry stands there (a link itself, never what it
    // points to); a replaced file's permission bits carry over, and its
    // owner and group where this process may set them. Otherwise nothing is
    // ever replaced, also when another process took the name meanwhile: a
    // taken name gives way to the next free numbered one.
    bool Commit(bool replace);
    // The path the output was committed to: finalPath as the caller wrote
    // it, with only the file name numbered where it had to be.
    const std::string &CommittedPath() const { return m_committedPath; }
    // Removes the temporary folder and everything in it.
    void Discard();

    // name with "_" + number before its extension (the part from its last
    // dot; at the end when it has none); name itself for number 1.
    static std::string NumberedName(const std::string &name, int number);
    // Removes the folder name inside parent and everything in it, links as
    // themselves; also used by the process that cleans up after a killed
    // encoder program.
    static void RemoveFolder(int parent, const std::string &name);
    // Removes the temporary folders in parent whose owner is gone.
    static void RemoveStaleFolders(int parent);
    // Removes the temporary folder name in parent if its owner is gone.
    // wait: waits for the lock as long as it is held (a signal ends the
    // wait), instead of leaving a folder whose lock is held.
    static void RemoveIfStale(int parent, const std::string &name, bool wait);

private:
    std::string m_finalPath;
    std::string m_prefix; // finalPath up to and with its last "/"
    std::string m_name;   // finalPath's file name
    std::string m_folderName;
    std::string m_relativePath;
    std::string m_plannedPath;
    std::string m_committedPath;
    std::string m_error;
    int m_parent = -1;
    int m_folder = -1;
    int m_lock = -1;
    int m_number = 1;
};
