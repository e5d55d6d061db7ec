/*
 * Hands the program a new QtPreviewEngine owned by parent.
 */
#include "QtPreviewEnginePlugin.h"

#include "QtPreviewEngine.h"

QObject *QtPreviewEnginePlugin::CreateEngine(QObject *parent)
{
    return new QtPreviewEngine(parent);
}
