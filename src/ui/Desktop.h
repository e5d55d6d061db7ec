#pragma once

#include <QString>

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

// An empty handler restores the real behaviour.
void ResetHandlers();

} // namespace Desktop
