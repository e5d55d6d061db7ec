#pragma once

#include "TAboutForm.h"
#include "TMainForm.h"
#include "TSettingForm.h"
#include "profiles/TSizeForm.h"

// Every window of the program, created once in this order: the main window
// first (it is the application's main window and the others are made from
// what it has read), then the about, settings and custom size dialogs. They
// live until the program ends; closing a dialog only hides it.
class ProgramWindows
{
public:
    // start: how the main window comes up; the program shows it at once.
    ProgramWindows(const QStringList &arguments, const QString &executableDir,
                   TMainForm::Start start = TMainForm::Start::Later);

    TMainForm MainForm;
    TAboutForm AboutForm;
    TSettingForm SettingForm;
    TSizeForm SizeForm;
};
