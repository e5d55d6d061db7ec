#include "TAboutForm.h"

#include "TMainForm.h"

TAboutForm::TAboutForm(TMainForm *mainForm) : QDialog(mainForm)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(476, 330);
}
