#pragma once

#include <QDialog>

class TMainForm;

// The settings dialog. Created once at start-up after the main window, whose
// profile list it copies; its controls hold the live general options.
class TSettingForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSettingForm(TMainForm *mainForm);

private:
    TMainForm *m_mainForm;
};
