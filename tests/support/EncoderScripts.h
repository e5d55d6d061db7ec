#pragma once

#include <QByteArray>
#include <QString>

// Stand-ins for the encoder program: small shell scripts written at test
// time, for output and exits a test must control exactly.
namespace EncoderScripts {

// Writes "#!/bin/sh" and the body to dir/name, makes it executable and
// returns its path; an empty text when it cannot be written.
QString Write(const QString &dir, const QString &name, const QByteArray &body);

} // namespace EncoderScripts
