#pragma once

#include <QByteArray>
#include <QString>

// Small profile files for the tests, written into a temporary folder.
namespace ProfileFiles {

// The profile of the format's worked example.
QString ExamplePath();
// Writes text to path; false when the file could not be written.
bool Write(const QString &path, const QByteArray &text);

} // namespace ProfileFiles
