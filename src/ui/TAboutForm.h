#pragma once

#include <QDialog>

class TMainForm;

// The about dialog: created once at start-up, then only shown and hidden.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(TMainForm *mainForm);
};
