#pragma once

#include <QString>
#include <QStringList>

// The input file types the program accepts, and the texts derived from them
// for the folder scan, the Add File dialog and the desktop entry. This list is
// the one place a type is added: the window's dialog, folder scan, drops and
// command line, korvel-batch and the desktop entry's MIME types all take it
// from here.
namespace InputTypes {

// Lower case with their dot, in the order the dialog offers them: the eight
// of old, then the containers of today's devices and of the program's own
// profiles.
QStringList InputExts();
// The desktop's MIME types of the input types (shared-mime-info's names),
// each once, in the order of their extensions: what the desktop entry
// offers to open.
QStringList MimeTypes();
// "*.avi;*.mpg;...;": each extension as a wildcard followed by ";".
QString InputMask(const QStringList &inputExts);
// The dialog filter as description|pattern pairs joined by "|": all supported
// types first, one entry per type, all files last.
QString OpenDialogFilter(const QStringList &inputExts);
// The same filter in the form QFileDialog takes: one "Description (*.a *.b)"
// entry per pair.
QStringList NameFilters(const QString &openDialogFilter);
// True when the file's extension, lower-cased, is one of inputExts.
bool IsSupportedFile(const QString &path, const QStringList &inputExts);

} // namespace InputTypes
