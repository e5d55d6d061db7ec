/*
 * Builds the program's windows in member order, main window first, so the dialogs are made from
 * what it has read, then hands the dialogs to it.
 */
#include "ProgramWindows.h"

#include "app/OpenWithChannel.h"

#include <QComboBox>

namespace {

// The combo's texts in order, as they are when the settings dialog is made.
QStringList itemTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

} // namespace

ProgramWindows::ProgramWindows(const QStringList &arguments, const QString &executableDir,
                               const QHash<QString, QString> &unnamableArguments,
                               TMainForm::Start start)
    : MainForm(arguments, executableDir, unnamableArguments, start),
      AboutForm(&MainForm, MainForm.Info(), MainForm.VersionText()),
      SettingForm(&MainForm, MainForm.Places(), itemTexts(MainForm.cmbProfile),
                  MainForm.edtOutputdir),
      SizeForm(&MainForm)
{
    // The dialogs are attached only once all three exist.
    MainForm.AttachDialogs(&AboutForm, &SettingForm, &SizeForm);
}

void ProgramWindows::AcceptOpenedFiles(OpenWithChannel &channel)
{
    // Each batch of paths received reaches OpenFiles; Qt drops the connection when either object
    // is destroyed.
    QObject::connect(&channel, &OpenWithChannel::pathsReceived, &MainForm, &TMainForm::OpenFiles);
}
