#include "OpenWithMessage.h"

#include <algorithm>

namespace OpenWithMessage {

namespace {

const QByteArray Magic("korvel-open 1\n");
// The length line's digits: enough for MaxPayload, and no more.
constexpr qsizetype MaxLengthDigits = 7;

bool isPath(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes[0] != '/' || bytes.contains('\0'))
        return false;
    // Bytes that are no UTF-8 name no file the window's paths can reach.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The payload's length from the line after the magic, with *lineEnd where
// the payload begins; -1 when the line is no length line. While the line is
// not complete yet, 0 with *lineEnd -1.
qsizetype readLength(const QByteArray &head, qsizetype *lineEnd)
{
    *lineEnd = -1;
    qsizetype length = 0;
    for (qsizetype i = Magic.size(); i < head.size(); ++i) {
        const char c = head[i];
        const qsizetype digits = i - Magic.size();
        if (c == '\n') {
            if (digits == 0)
                return -1;
            *lineEnd = i + 1;
            return length;
        }
        // One way to write each length: no sign, no leading zero.
        if (c < '0' || c > '9' || digits >= MaxLengthDigits || (digits == 1 && length == 0))
            return -1;
        length = length * 10 + (c - '0');
        if (length > MaxPayload)
            return -1;
    }
    return 0;
}

} // namespace

QByteArray Encode(const QStringList &paths)
{
    if (paths.size() > MaxPaths)
        return {};
    QByteArray payload;
    for (const QString &path : paths) {
        const QByteArray bytes = path.toUtf8();
        if (!isPath(bytes))
            return {};
        payload += bytes + '\0';
        if (payload.size() > MaxPayload)
            return {};
    }
    return Magic + QByteArray::number(payload.size()) + '\n' + payload;
}

qsizetype MessageSize(const QByteArray &head)
{
    const qsizetype known = std::min(head.size(), Magic.size());
    if (head.left(known) != Magic.left(known))
        return -1;
    if (head.size() <= Magic.size())
        return 0;
    qsizetype lineEnd = -1;
    const qsizetype length = readLength(head, &lineEnd);
    if (length < 0)
        return -1;
    return lineEnd < 0 ? 0 : lineEnd + length;
}

std::optional<QStringList> Decode(const QByteArray &message)
{
    const qsizetype size = MessageSize(message);
    if (size <= 0 || size != message.size())
        return std::nullopt;
    qsizetype lineEnd = -1;
    readLength(message, &lineEnd);
    const QByteArray payload = message.mid(lineEnd);
    if (payload.isEmpty())
        return QStringList();
    if (!payload.endsWith('\0'))
        return std::nullopt;
    const QList<QByteArray> parts = payload.left(payload.size() - 1).split('\0');
    if (parts.size() > MaxPaths)
        return std::nullopt;
    QStringList paths;
    for (const QByteArray &part : parts) {
        if (!isPath(part))
            return std::nullopt;
        paths.append(QString::fromUtf8(part));
    }
    return paths;
}

} // namespace OpenWithMessage
