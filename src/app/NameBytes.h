#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File names as the system hands them over: bytes, which the program holds
// as text. A name that is not UTF-8 has no text that leads back to its file,
// so it cannot be opened, probed or converted; it is named to the user
// instead, in a form that shows its bytes.
namespace NameBytes {

// The path that names the file of these bytes; nothing when no text does.
std::optional<QString> ToPath(const QByteArray &bytes);

// bytes as a reader can take them in on one line of a terminal or a
// message: the text where the bytes are UTF-8, "\xE9" for each byte that is
// not, and control characters escaped as Printable(QString) escapes them.
QString Printable(const QByteArray &bytes);

// text with every control character (line breaks and tabs, the terminal's
// escape, delete, and the C1 controls) written as "\x1B" or "\u0085", so
// a name cannot break a line, move the cursor or change a terminal's state.
QString Printable(const QString &text);

// A name or value in a message: Printable, between double quotes.
QString Quoted(const QString &text);

} // namespace NameBytes
