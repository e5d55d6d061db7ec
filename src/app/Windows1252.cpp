/*
 * Converts between Windows-1252 bytes and UTF-16 text. Bytes below 0x80 and from 0xA0 up become
 * the code unit of the same value, and 0x80 to 0x9F go through the 32-entry table. Encode maps
 * back through the same table and gives nothing for any code unit it holds nowhere, surrogates
 * included.
 */
#include "Windows1252.h"

namespace Windows1252 {
namespace {

// The characters of the bytes 0x80 to 0x9F.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString Decode(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Never fails: each byte gives exactly one QChar, so the text is as long as the bytes.
        text.append(QChar(byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : byte));
    }
    return text;
}

std::optional<QByteArray> Encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            bytes.append(char(unit));
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (HighControls[i] == unit)
                found = i;
        }
        if (found < 0)
            return std::nullopt;
        bytes.append(char(0x80 + found));
    }
    return bytes;
}

} // namespace Windows1252
