#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What a second start of the program sends the running window over the
// "Open with" channel: a list of absolute file paths and nothing else. The
// running window takes only a message of exactly this form; anything else,
// whoever sent it, is dropped whole.
//
// The form: the line "korvel-open 1", the payload's length in bytes as a
// decimal line, then the payload, every path in UTF-8 followed by a zero
// byte. An empty payload asks only to bring the window to the front.
namespace OpenWithMessage {

// The largest payload taken, and the most paths in one message.
constexpr qsizetype MaxPayload = 1024 * 1024;
constexpr qsizetype MaxPaths = 10000;

// The message for paths, which must be absolute; empty when they cannot be
// sent (too many, too long, not absolute, or holding a zero character).
QByteArray Encode(const QStringList &paths);

// The size of the whole message whose first bytes are head: 0 while head
// is too short to tell, -1 when head can begin no message.
qsizetype MessageSize(const QByteArray &head);

// The paths of a whole message; nothing when the bytes are not exactly one
// message of the form above.
std::optional<QStringList> Decode(const QByteArray &message);

} // namespace OpenWithMessage
