#include "WaitingFiles.h"

#include <utility>

void WaitingFiles::SetCommandLine(const QStringList &paths, const QStringList &unnamable)
{
    m_commandLine = paths;
    m_unnamable = unnamable;
}

void WaitingFiles::Open(const QStringList &paths)
{
    m_opened.append(paths);
}

void WaitingFiles::Clear()
{
    m_commandLine.clear();
    m_unnamable.clear();
    m_opened.clear();
}

std::optional<WaitingFiles::Action> WaitingFiles::Take()
{
    if (!m_ready || m_adding || m_converting)
        return std::nullopt;
    // The command line's files form an action of their own, even when none
    // of them has a name to add: those left out are said once, for them.
    if (!m_commandLine.isEmpty() || !m_unnamable.isEmpty())
        return Action{std::exchange(m_commandLine, {}), std::exchange(m_unnamable, {})};
    // An empty hand-over only brought the window to the front.
    if (m_opened.isEmpty())
        return std::nullopt;
    return Action{std::exchange(m_opened, {}), {}};
}
