#pragma once

#include <QStringList>

#include <optional>

// The files the main window is given while its list cannot take them: those
// named on the command line, and those later starts hand over ("Open with").
// They wait until the window has come up and settled a batch an earlier run
// left unfinished, and while files are being added or a batch converts:
// added meanwhile, they would land among the rows the batch converts, with
// its arguments, unasked. Then the command line's go first, in one add
// action, and those opened since in the next.
//
// The same state decides which commands are in reach: the commands that
// change the list or start something wait both for the adding and for the
// batch, whichever ends first.
class WaitingFiles
{
public:
    struct Action
    {
        QStringList paths;
        // Named in bytes that no text stands for (CommandLinePaths).
        QStringList unnamable;
    };

    void SetCommandLine(const QStringList &paths, const QStringList &unnamable);
    void Open(const QStringList &paths);
    // Nothing waits any more: the window is closing.
    void Clear();

    // The window is on the screen and has settled an interrupted batch.
    void SetReady(bool ready) { m_ready = ready; }
    void SetAdding(bool adding) { m_adding = adding; }
    void SetConverting(bool converting) { m_converting = converting; }
    bool IsAdding() const { return m_adding; }

    // Add File, Add Dir, the moves, Delete, Clear, Settings, the list and
    // Start: out of reach while files are added or a batch converts.
    bool RunControlsEnabled() const { return !m_adding && !m_converting; }
    // The next add action, taken from those that wait, when the list takes
    // files now; nothing otherwise.
    std::optional<Action> Take();

private:
    QStringList m_commandLine;
    QStringList m_unnamable;
    QStringList m_opened;
    bool m_ready = false;
    bool m_adding = false;
    bool m_converting = false;
};
