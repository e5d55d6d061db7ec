#pragma once

#include "TAboutForm.h"
#include "TMainForm.h"
#include "TSettingForm.h"
#include "profiles/widgets/TSizeForm.h"

class OpenWithChannel;

// Every window of the program, created once in this order: the main window
// first (it is the application's main window and the others are made from
// what it has read), then the about, settings and custom size dialogs. They
// live until the program ends; closing a dialog only hides it.
class ProgramWindows
{
public:
    // As TMainForm takes them; the program shows its main window at once.
    ProgramWindows(const QStringList &arguments, const QString &executableDir,
                   const QHash<QString, QString> &unnamableArguments = {},
                   TMainForm::Start start = TMainForm::Start::Later);

    // Files that later starts hand over through the channel go to the main
    // window's list.
    void AcceptOpenedFiles(OpenWithChannel &channel);

    TMainForm MainForm;
    TAboutForm AboutForm;
    TSettingForm SettingForm;
    TSizeForm SizeForm;
};
