#pragma once

#include "PreviewEngine.h"

#include <QPointer>

// The preview engine of the program's playback plugin, loaded the first
// time it is needed. The media framework's libraries are many and large;
// kept in a plugin, they are no part of the program's start, and a program
// that never previews never loads them.
//
// The plugin is found among the program's static plugins (the tests and
// benchmarks link it in) or as a file beside the executable. Its engine is
// reached through Qt's meta-object calls alone, so nothing of this
// program's own classes crosses into the plugin.
class PluginPreviewEngine : public PreviewEngine
{
    Q_OBJECT

public:
    // The plugin's interface name and its file's base name.
    static constexpr const char *PluginIid = "org.korvel.PreviewEngine/1";
    static constexpr const char *PluginFileName = "korvel-preview";

    PluginPreviewEngine();
    ~PluginPreviewEngine() override;

    void SetVideoWindow(QWidget *window) override;
    void Open(const QString &path) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    State CurrentState() const override;
    qint64 DurationMs() const override;
    qint64 PositionMs() const override;
    void Seek(qint64 positionMs) override;
    void WarmUp() override;

private:
    // Loads the plugin and makes its engine, once; false when there is none.
    bool Load();
    void Call(const char *method) const;

    QPointer<QWidget> m_videoWindow;
    QObject *m_backend = nullptr;
    bool m_loadTried = false;
};
