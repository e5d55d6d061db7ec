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

MessageHandler &messageHandler()
{
    static MessageHandler handler;
    return handler;
}

OpenHandler &openHandler()
{
    static OpenHandler handler;
    return handler;
}

QuestionHandler &questionHandler()
{
    static QuestionHandler handler;
    return handler;
}

FolderHandler &folderHandler()
{
    static FolderHandler handler;
    return handler;
}

OpenFilesHandler &openFilesHandler()
{
    static OpenFilesHandler handler;
    return handler;
}

PowerOffHandler &powerOffHandler()
{
    static PowerOffHandler handler;
    return handler;
}

} // namespace

void ShowMessage(QWidget *owner, const QString &text, const QString &caption)
{
    const QString title = caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
    if (messageHandler()) {
        messageHandler()(owner, title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void SetMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

bool ShellOpen(QWidget *owner, const QString &target)
{
    if (openHandler())
        return openHandler()(owner, target);
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    return QDesktopServices::openUrl(url);
}

void SetShellOpenHandler(OpenHandler handler)
{
    openHandler() = std::move(handler);
}

bool AskQuestion(QWidget *owner, const QString &text, const QString &caption)
{
    if (questionHandler())
        return questionHandler()(owner, caption, text);
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner);
    return box.exec() == QMessageBox::Yes;
}

void SetQuestionHandler(QuestionHandler handler)
{
    questionHandler() = std::move(handler);
}

bool BrowseForFolder(QWidget *owner, const QString &title, QString *folder)
{
    if (!QFileInfo(*folder).isDir())
        folder->clear();
    if (folderHandler())
        return folderHandler()(owner, title, folder);
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, *folder);
    if (chosen.isEmpty())
        return false;
    *folder = chosen;
    return true;
}

void SetFolderHandler(FolderHandler handler)
{
    folderHandler() = std::move(handler);
}

QStringList GetOpenFileNames(QWidget *owner, const QStringList &nameFilters)
{
    if (openFilesHandler())
        return openFilesHandler()(owner, nameFilters);
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(nameFilters);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

void SetOpenFilesHandler(OpenFilesHandler handler)
{
    openFilesHandler() = std::move(handler);
}

bool PowerOff(QWidget *owner)
{
    if (powerOffHandler())
        return powerOffHandler()(owner);
#ifdef KORVEL_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
        // Interactive: polkit may ask the user to confirm or authenticate.
        call << true;
        return bus.call(call).type() == QDBusMessage::ReplyMessage;
    }
#endif
    return QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
}

void SetPowerOffHandler(PowerOffHandler handler)
{
    powerOffHandler() = std::move(handler);
}

void ResetHandlers()
{
    messageHandler() = {};
    openHandler() = {};
    questionHandler() = {};
    folderHandler() = {};
    openFilesHandler() = {};
    powerOffHandler() = {};
}

} // namespace Desktop
