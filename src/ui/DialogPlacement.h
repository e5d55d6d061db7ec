#pragma once

class QWidget;

// Where the program's dialogs show: centred on the window they belong to,
// each counted with the frame the window manager draws around it, and at
// the same place every time they show.
class DialogPlacement
{
public:
    // Places dialog, which is about to show, over the centre of owner. The
    // client area is placed, not the frame: a frame's position means
    // different things to the window system before and after the dialog has
    // been framed once, which made a dialog shown again open lower down.
    // Until the dialog has had a frame, it is taken to be framed as the
    // owner is.
    static void CentreOnOwner(QWidget *dialog, const QWidget *owner);
};
