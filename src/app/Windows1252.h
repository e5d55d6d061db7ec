#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The Windows code page older versions of the program wrote their files in.
// It is Latin-1 except for 0x80 to 0x9F, where it holds typographic marks;
// the five bytes it leaves undefined there stand for the control character
// of the same number, as Windows itself reads them.
namespace Windows1252 {

QString Decode(QByteArrayView bytes);
// The bytes of text in the code page, or nothing when a character has none.
std::optional<QByteArray> Encode(const QString &text);

} // namespace Windows1252
