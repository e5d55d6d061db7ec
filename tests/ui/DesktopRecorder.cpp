/*
 * Clears the records, then installs message, shell-open and power-off handlers that only record
 * each request and report success.
 */
#include "DesktopRecorder.h"

#include "ui/Desktop.h"

void DesktopRecorder::Install()
{
    messages.clear();
    opened.clear();
    powerOffs = 0;
    Desktop::SetMessageHandler([this](QWidget *, const QString &caption, const QString &text) {
        messages << caption + u'|' + text;
    });
    Desktop::SetShellOpenHandler([this](QWidget *, const QString &target) {
        opened << target;
        return true;
    });
    Desktop::SetPowerOffHandler([this](QWidget *) {
        ++powerOffs;
        return true;
    });
}
