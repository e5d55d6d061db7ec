/*
 * Constructs the custom video size dialog with its name and title.
 */
#include "TSizeForm.h"

TSizeForm::TSizeForm(QWidget *mainForm) : QDialog(mainForm)
{
    setObjectName(QStringLiteral("SizeForm"));
    setWindowTitle(QStringLiteral("Custom Size"));
}
