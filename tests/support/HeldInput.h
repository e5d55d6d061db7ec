#pragma once

#include <QProcess>
#include <QString>

// A clip whose conversion ffmpeg reads through a named pipe: the first half
// of its bytes at once, the rest only once the test releases it. A
// conversion of it is held at a known point, at work and with its progress
// reported, and cannot end before the test says so, however slow or fast
// the machine is. The encoder program takes only regular files as inputs,
// so it is given a copy of the clip, and the ffmpeg it runs (a stand-in
// named in Environment()) puts the pipe in the copy's place when it
// converts; a probe of the input reads the copy. (A termination signal that
// reaches ffmpeg while it waits for its input takes effect only once more
// input comes; a test of that stops an endless conversion instead, see
// FfmpegStandIns.)
class HeldInput
{
public:
    // Copies clip to path, makes the pipe beside it and starts feeding it
    // the first half of clip.
    HeldInput(const QString &clip, const QString &path);
    // Stops the feeding, released or not, and removes the pipe.
    ~HeldInput();
    HeldInput(const HeldInput &) = delete;
    HeldInput &operator=(const HeldInput &) = delete;

    // The copy, to be given as the conversion's input; empty when it or the
    // pipe could not be made.
    const QString &Path() const { return m_path; }
    // The environment for the encoder program: its ffmpeg reads the pipe.
    QProcessEnvironment Environment() const;
    // Lets the rest of the clip through, once the feeder has come to it;
    // false when it did not within timeoutMs.
    bool Release(int timeoutMs = 60000);

private:
    QString m_path;
    QString m_pipe;
    QString m_gate;
    QString m_ffmpeg;
    QProcess m_feeder;
};
