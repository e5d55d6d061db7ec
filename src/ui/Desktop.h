#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Everything that reaches outside the program's own windows, or waits on a
// box the user must answer, goes through here, so that tests can answer and
// record instead of blocking or launching anything.
namespace Desktop {

// A message box with the information icon and an OK button.
using MessageHandler =
    std::function<void(QWidget *owner, const QString &caption, const QString &text)>;
void ShowMessage(QWidget *owner, const QString &text, const QString &caption = QString());
void SetMessageHandler(MessageHandler handler);

// The shell's "open" verb on a file, folder or web address.
using OpenHandler = std::function<bool(QWidget *owner, const QString &target)>;
bool ShellOpen(QWidget *owner, const QString &target);
void SetShellOpenHandler(OpenHandler handler);

// A question box with Yes and No; true when the user answers Yes. No is
// the default button: every question asks to confirm something that cannot
// be undone, which Return alone must never do.
using QuestionHandler =
    std::function<bool(QWidget *owner, const QString &caption, const QString &text)>;
bool AskQuestion(QWidget *owner, const QString &text, const QString &caption);
void SetQuestionHandler(QuestionHandler handler);

// The folder picker: only existing folders can be chosen. *folder opens the
// picker when it names an existing folder; on success it holds the chosen
// folder and the result is true.
using FolderHandler = std::function<bool(QWidget *owner, const QString &title, QString *folder)>;
bool BrowseForFolder(QWidget *owner, const QString &title, QString *folder);
void SetFolderHandler(FolderHandler handler);

// The open dialog for several existing files; the names in the order the
// dialog gives them, empty when cancelled.
using OpenFilesHandler = std::function<QStringList(QWidget *owner, const QStringList &nameFilters)>;
QStringList GetOpenFileNames(QWidget *owner, const QStringList &nameFilters);
void SetOpenFilesHandler(OpenFilesHandler handler);

// The save dialog for one name filter ("Profiles (*.apf)"); a name typed
// without extension gets defaultSuffix, and an existing file is chosen
// without asking. It opens in directory when one is given. The chosen name,
// empty when cancelled.
using SaveFileHandler =
    std::function<QString(QWidget *owner, const QString &nameFilter, const QString &defaultSuffix)>;
QString GetSaveFileName(QWidget *owner, const QString &nameFilter, const QString &defaultSuffix,
                        const QString &directory = QString());
void SetSaveFileHandler(SaveFileHandler handler);

// Asks the system to power the computer off (systemd-logind over D-Bus,
// else `systemctl poweroff`); false when the request could not be made.
// Whether the system then complies is not known here.
using PowerOffHandler = std::function<bool(QWidget *owner)>;
bool PowerOff(QWidget *owner);
void SetPowerOffHandler(PowerOffHandler handler);

// Every handler back to the real boxes and dialogs.
void ResetHandlers();

} // namespace Desktop
