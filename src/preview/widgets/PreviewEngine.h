#pragma once

#include <QObject>
#include <QString>

class QWidget;

// What the preview pane needs of a playback engine: one file at a time,
// its picture in a video window, its sound on the default output.
// Everything is called on the user-interface thread; the engine may decode
// on threads of its own but reports back on this one.
class PreviewEngine : public QObject
{
    Q_OBJECT

public:
    // Uninitialized is an engine that has not opened a file yet.
    enum class State { Uninitialized, Stopped, Paused, Playing };
    Q_ENUM(State)

    using QObject::QObject;

    // The pane's window the picture is to be drawn in, set once before the
    // first Open. The engine may put widgets of its own into it.
    virtual void SetVideoWindow(QWidget *window) = 0;
    // Drops whatever was playing and loads path, ready to play from its
    // beginning. The first call activates the engine. A file that cannot be
    // played is reported through failed(), possibly once it is played.
    virtual void Open(const QString &path) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Read from the engine each time; the engine's own view, not a copy.
    virtual State CurrentState() const = 0;
    // The length and the position of the loaded file; 0 while unknown.
    virtual qint64 DurationMs() const = 0;
    virtual qint64 PositionMs() const = 0;
    virtual void Seek(qint64 positionMs) = 0;
    // Starts ahead of the first file what it would otherwise wait for,
    // without playing anything or opening a sound device; warmedUp() tells
    // when that is done. An engine with nothing to start says so at once.
    virtual void WarmUp() { Q_EMIT warmedUp(); }

Q_SIGNALS:
    void stateChanged();
    // Playback reached the end of the file.
    void endOfMedia();
    // The file cannot be played; the text is the engine's own. An engine
    // may report one failure several times.
    void failed(const QString &errorText);
    void warmedUp();
};
