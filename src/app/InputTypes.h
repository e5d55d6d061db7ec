#pragma once

#include <QString>
#include <QStringList>

// The input file types the program accepts, and the texts derived from them
// for the folder scan and the Add File dialog.
namespace InputTypes {

// Lower case with their dot, in the order the dialog offers them.
QStringList InputExts();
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
