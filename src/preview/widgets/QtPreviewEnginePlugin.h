#pragma once

#include <QObject>

// The playback plugin's root object: it makes the plugin's engine. The
// program finds it by its interface name and calls CreateEngine through
// Qt's meta-object system.
class QtPreviewEnginePlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.korvel.PreviewEngine/1")

public:
    // A QtPreviewEngine, a child of parent.
    Q_INVOKABLE QObject *CreateEngine(QObject *parent);
};
