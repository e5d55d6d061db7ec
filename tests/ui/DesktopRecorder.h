#pragma once

#include <QString>
#include <QStringList>

// Answers every message box and records what the program asked of the
// desktop, so that a test of a whole batch shows, opens and powers off
// nothing.
class DesktopRecorder
{
public:
    // Clears the records and puts the recording handlers in place; the
    // recorder must outlive them (Desktop::ResetHandlers removes them).
    void Install();

    QStringList messages; // "caption|text"
    QStringList opened;   // shell-open targets
    int powerOffs = 0;
};
