#include "Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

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

void ResetHandlers()
{
    messageHandler() = {};
    openHandler() = {};
}

} // namespace Desktop
