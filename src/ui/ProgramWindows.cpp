#include "ProgramWindows.h"

ProgramWindows::ProgramWindows(const QStringList &arguments, const QString &executableDir)
    : MainForm(arguments, executableDir), AboutForm(&MainForm), SettingForm(&MainForm),
      SizeForm(&MainForm)
{
    MainForm.AttachDialogs(&AboutForm, &SettingForm, &SizeForm);
}
