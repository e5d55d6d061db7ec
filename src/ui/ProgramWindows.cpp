#include "ProgramWindows.h"

#include <QComboBox>

namespace {

QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

} // namespace

ProgramWindows::ProgramWindows(const QStringList &arguments, const QString &executableDir,
                               TMainForm::Start start)
    : MainForm(arguments, executableDir, start),
      AboutForm(&MainForm, MainForm.Info(), MainForm.VersionText()),
      SettingForm(&MainForm, MainForm.ProgramDir(), itemTexts(MainForm.cmbProfile),
                  MainForm.edtOutputdir),
      SizeForm(&MainForm)
{
    MainForm.AttachDialogs(&AboutForm, &SettingForm, &SizeForm);
}
