#pragma once

#include <QProcess>
#include <QString>

// A clip that ffmpeg reads through a named pipe: the first half of its bytes
// at once, the rest only once the test releases it. A conversion of it is
// held at a known point, at work and with its progress reported, and cannot
// end before the test says so, however slow or fast the machine is. (A
// termination signal that reaches ffmpeg while it waits for its input takes
// effect only once more input comes; a test of that stops an endless
// conversion instead, see FfmpegStandIns.)
class HeldInput
{
public:
    // Makes the pipe at path and starts feeding it the first half of clip.
    HeldInput(const QString &clip, const QString &path);
    // Stops the feeding, released or not, and removes the pipe.
    ~HeldInput();
    HeldInput(const HeldInput &) = delete;
    HeldInput &operator=(const HeldInput &) = delete;

    // The pipe, to be given as the conversion's input; empty when it could
    // not be made.
    const QString &Path() const { return m_path; }
    // Lets the rest of the clip through, once the feeder has come to it;
    // false when it did not within timeoutMs.
    bool Release(int timeoutMs = 60000);

private:
    QString m_path;
    QString m_gate;
    QProcess m_feeder;
};
