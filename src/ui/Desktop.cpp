/*
 * Puts the desktop interactions behind free functions: message and question boxes, opening a path
 * or URL, folder and file dialogs, and powering off. Each function first calls its handler in the
 * one static Handlers instance, if set, instead of the real box or call. Set…Handler installs a
 * handler, and ResetHandlers empties them all. The handlers are global, shared by every window and
 * caller.
 */
#include "Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#ifdef KORVEL_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace Desktop {
namespace {

// The replacements tests put in; an empty one means the real box or call.
struct Handlers
{
    MessageHandler message;
    OpenHandler open;
    QuestionHandler question;
    FolderHandler folder;
    OpenFilesHandler openFiles;
    SaveFileHandler saveFile;
    PowerOffHandler powerOff;
};

Handlers &handlers()
{
    // Built on first use and shared by every function here.
    static Handlers instance;
    return instance;
}

} // namespace

void ShowMessage(QWidget *owner, const QString &text, const QString &caption)
{
    const QString title = caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
    if (handlers().message) {
        // The handler gets the resolved title, never an empty caption; AskQuestion instead passes
        // its caption as given.
        handlers().message(owner, title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void SetMessageHandler(MessageHandler handler)
{
    handlers().message = std::move(handler);
}

bool ShellOpen(QWidget *owner, const QString &target)
{
    if (handlers().open)
        return handlers().open(owner, target);
    // An existing path becomes a file URL; anything else is parsed as a URL, such as a web link.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    return QDesktopServices::openUrl(url);
}

void SetShellOpenHandler(OpenHandler handler)
{
    handlers().open = std::move(handler);
}

bool AskQuestion(QWidget *owner, const QString &text, const QString &caption)
{
    if (handlers().question)
        return handlers().question(owner, caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    // Enter and Escape both answer No.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void SetQuestionHandler(QuestionHandler handler)
{
    handlers().question = std::move(handler);
}

bool BrowseForFolder(QWidget *owner, const QString &title, QString *folder)
{
    // folder must not be null. It is cleared when it names no existing directory, before the
    // handler is called too. On cancel, false is returned and *folder stays as it is after that
    // clearing.
    if (!QFileInfo(*folder).isDir())
        folder->clear();
    if (handlers().folder)
        return handlers().folder(owner, title, folder);
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, *folder);
    if (chosen.isEmpty())
        return false;
    *folder = chosen;
    return true;
}

void SetFolderHandler(FolderHandler handler)
{
    handlers().folder = std::move(handler);
}

QStringList GetOpenFileNames(QWidget *owner, const QStringList &nameFilters)
{
    if (handlers().openFiles)
        return handlers().openFiles(owner, nameFilters);
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(nameFilters);
    // A cancelled dialog gives an empty list.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

void SetOpenFilesHandler(OpenFilesHandler handler)
{
    handlers().openFiles = std::move(handler);
}

QString GetSaveFileName(QWidget *owner, const QString &nameFilter, const QString &defaultSuffix,
                        const QString &directory)
{
    if (handlers().saveFile)
        return handlers().saveFile(owner, nameFilter, defaultSuffix);
    QFileDialog dialog(owner);
    if (!directory.isEmpty())
        dialog.setDirectory(directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(nameFilter);
    dialog.setDefaultSuffix(defaultSuffix);
    // The dialog does not ask before replacing an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void SetSaveFileHandler(SaveFileHandler handler)
{
    handlers().saveFile = std::move(handler);
}

bool PowerOff(QWidget *owner)
{
    if (handlers().powerOff)
        return handlers().powerOff(owner);
#ifdef KORVEL_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
        // Interactive: polkit may ask the user to confirm or authenticate.
        call << true;
        // True only for a normal reply. An error reply returns false, and systemctl is not tried
        // in that case.
        return bus.call(call).type() == QDBusMessage::ReplyMessage;
    }
#endif
    // Reached when D-Bus is not built in or the system bus is not connected. True means systemctl
    // started, not that the machine powers off.
    return QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
}

void SetPowerOffHandler(PowerOffHandler handler)
{
    handlers().powerOff = std::move(handler);
}

void ResetHandlers()
{
    // Empties every handler, so each function goes back to the real box or call.
    handlers() = {};
}

} // namespace Desktop
