/*
 * Checks whether a name's bytes survive Qt's file-name decoding unchanged, and renders bytes or
 * text on one line. Printable for bytes walks them with sequenceAt, escaping each byte that begins
 * no valid UTF-8 sequence, and every control code point as Printable for text does.
 */
#include "NameBytes.h"

#include <QFile>

namespace NameBytes {
namespace {

bool isControl(char32_t c)
{
    // The C0 controls, DEL, and the C1 range U+0080 to U+009F.
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// A byte that is no part of any character.
QString escapedByte(unsigned char byte)
{
    return QString::asprintf("\\x%02X", byte);
}

QString escapedControl(char32_t c)
{
    return c < 0x80 ? escapedByte(static_cast<unsigned char>(c))
                    : QString::asprintf("\\u%04X", static_cast<unsigned>(c));
}

// The length of the well-formed UTF-8 sequence at bytes[at] and the code
// point it holds; 0 when the byte there begins none (a stray continuation
// byte, a cut-off or overlong sequence, a surrogate, beyond U+10FFFF).
int sequenceAt(const QByteArray &bytes, qsizetype at, char32_t *code)
{
    const auto byte = [&bytes](qsizetype i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        value = lead & 0x1f;
        least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        value = lead & 0x0f;
        least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC gives (0x2<<12)|(0x02<<6)|0x2C = 0x20AC.
        value = (value << 6) | (byte(at + i) & 0x3f);
    }
    // least refuses overlong forms: C0 80 decodes to 0, below 0x80.
    if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;
    *code = value;
    return length;
}

} // namespace

std::optional<QString> ToPath(const QByteArray &bytes)
{
    QString path = QFile::decodeName(bytes);
    // Only bytes that decode and encode back unchanged are named by this text.
    if (QFile::encodeName(path) != bytes)
        return std::nullopt;
    return path;
}

QString Printable(const QByteArray &bytes)
{
    QString out;
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = sequenceAt(bytes, at, &code);
        // An invalid byte is escaped alone and the scan resumes at the next byte, so a valid
        // sequence after it still shows as text.
        if (length == 0) {
            out += escapedByte(static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        if (isControl(code))
            out += escapedControl(code);
        else
            out += QString::fromUcs4(&code, 1);
        at += length;
    }
    return out;
}

QString Printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Walks UTF-16 units: surrogate halves lie above 0xA0, so characters beyond U+FFFF pass
    // through unchanged.
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            out += escapedControl(c.unicode());
        else
            out += c;
    }
    return out;
}

QString Quoted(const QString &text)
{
    return u'"' + Printable(text) + u'"';
}

} // namespace NameBytes
