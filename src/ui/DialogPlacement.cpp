/*
 * Centres a dialog over its owner, counting both windows' window-manager frames, then places the
 * dialog by its client area; a dialog not yet framed borrows the owner's frame.
 */
#include "DialogPlacement.h"

#include <QMargins>
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace {

// The frame the window manager draws around window; none when it has not
// framed it (yet).
QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

void DialogPlacement::CentreOnOwner(QWidget *dialog, const QWidget *owner)
{
    const QMargins ownerFrame = frameOf(owner);
    QMargins frame = frameOf(dialog);
    if (frame.isNull())
        frame = ownerFrame;
    // Owner at 100,100 sized 400x300 with frame 5,25,5,5 gives 95,75 410x330; a 200x100 dialog
    // framed alike is 210x130, so left 195, top 175, and the client area lands at 200,200.
    const QRect ownerRect = owner->geometry() + ownerFrame;
    const QSize dialogSize = dialog->size().grownBy(frame);
    const int left = ownerRect.x() + (ownerRect.width() - dialogSize.width()) / 2;
    const int top = ownerRect.y() + (ownerRect.height() - dialogSize.height()) / 2;
    dialog->setGeometry(QRect(QPoint(left + frame.left(), top + frame.top()), dialog->size()));
}
