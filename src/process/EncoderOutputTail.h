#pragma once

#include <QByteArray>
#include <QString>

// The end of what an encoder printed, so that a failed task can show the
// user why. Keeps a few kilobytes; progress lines ended by a carriage
// return count as lines.
class EncoderOutputTail
{
public:
    void Append(const QByteArray &chunk);
    // The last non-empty lines, at most count, joined by line feeds.
    QString LastLines(int count) const;
    // The last few kilobytes as they came.
    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
