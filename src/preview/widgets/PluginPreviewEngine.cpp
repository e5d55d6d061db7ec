/*
 * Forwards each preview call to an engine object made by the playback plugin, reaching it only by
 * name through QMetaObject::invokeMethod. Load runs on the first Open or WarmUp: it finds the
 * plugin, calls its CreateEngine with this object as the argument, relays the engine's four
 * signals, and hands over any video window set earlier. A failed Load is not retried, so each
 * later Open reports failed() again, while the other calls do nothing or return Uninitialized and
 * 0.
 */
#include "PluginPreviewEngine.h"

#include "app/ProgramPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStaticPlugin>
#include <QWidget>

namespace {

// Checking the metadata first keeps a file of that name built for another interface from being
// instantiated.
bool isPreviewPlugin(const QJsonObject &metaData)
{
    return metaData.value(QLatin1String("IID")).toString() ==
           QLatin1String(PluginPreviewEngine::PluginIid);
}

// The plugin's root object: linked in, or loaded from beside the
// executable; null when neither is there.
QObject *pluginInstance()
{
    // A linked-in plugin wins over any file on disk.
    for (const QStaticPlugin &plugin : QPluginLoader::staticPlugins()) {
        if (isPreviewPlugin(plugin.metaData()))
            return plugin.instance();
    }
    // Beside the encoder program: the program folder of a portable copy,
    // PREFIX/lib/korvel of an installed one.
    const QString encoder =
        ProgramPlaces::Find(QCoreApplication::applicationDirPath()).EncoderPath();
    QPluginLoader loader(
        QFileInfo(encoder).dir().filePath(QLatin1String(PluginPreviewEngine::PluginFileName)));
    if (!isPreviewPlugin(loader.metaData()))
        return nullptr;
    return loader.instance();
}

} // namespace

PluginPreviewEngine::PluginPreviewEngine() = default;

// The plugin's engine is a child and goes with this one; the plugin itself
// stays loaded until the program ends.
PluginPreviewEngine::~PluginPreviewEngine() = default;

bool PluginPreviewEngine::Load()
{
    // After one failed search, later calls return false at once without searching again.
    if (m_backend || m_loadTried)
        return m_backend;
    m_loadTried = true;
    QObject *plugin = pluginInstance();
    if (!plugin)
        return false;
    QObject *backend = nullptr;
    // Fails when the plugin object has no invokable CreateEngine of this signature; a null result
    // also counts as no engine.
    if (!QMetaObject::invokeMethod(plugin, "CreateEngine", Qt::DirectConnection,
                                   Q_RETURN_ARG(QObject *, backend), Q_ARG(QObject *, this)) ||
        !backend)
        return false;
    m_backend = backend;
    // String-based connections, since the engine's class is unknown here; a signal the engine
    // lacks leaves that connection unmade, with only a runtime warning.
    connect(m_backend, SIGNAL(stateChanged()), this, SIGNAL(stateChanged()));
    connect(m_backend, SIGNAL(endOfMedia()), this, SIGNAL(endOfMedia()));
    connect(m_backend, SIGNAL(failed(QString)), this, SIGNAL(failed(QString)));
    connect(m_backend, SIGNAL(warmedUp()), this, SIGNAL(warmedUp()));
    // A window given before the plugin loaded is passed on now.
    if (m_videoWindow)
        QMetaObject::invokeMethod(m_backend, "SetVideoWindow", Qt::DirectConnection,
                                  Q_ARG(QWidget *, m_videoWindow.data()));
    return true;
}

void PluginPreviewEngine::Call(const char *method) const
{
    if (m_backend)
        QMetaObject::invokeMethod(m_backend, method, Qt::DirectConnection);
}

void PluginPreviewEngine::SetVideoWindow(QWidget *window)
{
    m_videoWindow = window;
    // Before Load the window is only kept, for Load to pass on.
    if (m_backend)
        QMetaObject::invokeMethod(m_backend, "SetVideoWindow", Qt::DirectConnection,
                                  Q_ARG(QWidget *, window));
}

void PluginPreviewEngine::Open(const QString &path)
{
    if (!Load()) {
        Q_EMIT failed(QStringLiteral("The preview cannot play: its playback plugin (%1) is "
                                     "missing from the program's folder.")
                          .arg(QLatin1String(PluginFileName)));
        return;
    }
    QMetaObject::invokeMethod(m_backend, "Open", Qt::DirectConnection, Q_ARG(QString, path));
}

void PluginPreviewEngine::Play()
{
    Call("Play");
}

void PluginPreviewEngine::Pause()
{
    Call("Pause");
}

void PluginPreviewEngine::Stop()
{
    Call("Stop");
}

PreviewEngine::State PluginPreviewEngine::CurrentState() const
{
    // Stays Uninitialized when there is no engine or the call fails.
    int state = int(State::Uninitialized);
    if (m_backend)
        QMetaObject::invokeMethod(m_backend, "CurrentState", Qt::DirectConnection,
                                  Q_RETURN_ARG(int, state));
    return State(state);
}

qint64 PluginPreviewEngine::DurationMs() const
{
    // Stays 0 when there is no engine or the call fails.
    qint64 duration = 0;
    if (m_backend)
        QMetaObject::invokeMethod(m_backend, "DurationMs", Qt::DirectConnection,
                                  Q_RETURN_ARG(qint64, duration));
    return duration;
}

qint64 PluginPreviewEngine::PositionMs() const
{
    qint64 position = 0;
    if (m_backend)
        QMetaObject::invokeMethod(m_backend, "PositionMs", Qt::DirectConnection,
                                  Q_RETURN_ARG(qint64, position));
    return position;
}

void PluginPreviewEngine::Seek(qint64 positionMs)
{
    if (m_backend)
        QMetaObject::invokeMethod(m_backend, "Seek", Qt::DirectConnection,
                                  Q_ARG(qint64, positionMs));
}

void PluginPreviewEngine::WarmUp()
{
    // Without a plugin there is nothing to warm up, so it says so at once, as the base class does.
    if (Load())
        Call("WarmUp");
    else
        Q_EMIT warmedUp();
}
