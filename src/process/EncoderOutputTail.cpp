/*
 * Holds the latest encoder output bytes and reads whole lines back from their end.
 */
#include "EncoderOutputTail.h"

#include <QStringList>

namespace {

constexpr qsizetype KeptBytes = 8192;

} // namespace

void EncoderOutputTail::Append(const QByteArray &chunk)
{
    m_bytes += chunk;
    // Trims only past 16 KB, back to 8 KB, so copies stay rare; the front line may be cut.
    if (m_bytes.size() > 2 * KeptBytes)
        m_bytes.remove(0, m_bytes.size() - KeptBytes);
}

QString EncoderOutputTail::LastLines(int count) const
{
    QStringList lines;
    qsizetype end = m_bytes.size();
    while (end > 0 && lines.size() < count) {
        qsizetype start = end - 1;
        // A line feed or carriage return both end a line; the empty piece inside CR LF is dropped.
        while (start >= 0 && m_bytes[start] != '\n' && m_bytes[start] != '\r')
            --start;
        const QString line = QString::fromUtf8(m_bytes.mid(start + 1, end - start - 1)).trimmed();
        if (!line.isEmpty())
            lines.prepend(line);
        end = start;
    }
    return lines.join(u'\n');
}
