#include "TSettingForm.h"

#include "TMainForm.h"

TSettingForm::TSettingForm(TMainForm *mainForm) : QDialog(mainForm), m_mainForm(mainForm)
{
    setObjectName(QStringLiteral("SettingForm"));
    setWindowTitle(QStringLiteral("Settings"));
}
