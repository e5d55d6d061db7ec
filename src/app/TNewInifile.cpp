#include "TNewInifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdint>
#include <limits>

namespace {

// Only A to Z are folded: names and keys are ASCII, and bytes of other
// scripts must compare exactly as they are stored.
char foldByte(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

qsizetype firstNonBlank(const QByteArray &line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i;
}

// True when line, from position pos on, starts with prefix (letters folded).
bool startsWithFolded(const QByteArray &line, qsizetype pos, const QByteArray &prefix)
{
    if (line.size() - pos < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (foldByte(line[pos + i]) != foldByte(prefix[i]))
            return false;
    }
    return true;
}

QByteArray headerText(const QString &section)
{
    return '[' + section.toUtf8() + ']';
}

// Length of the key-line prefix ("key=" after leading blanks) of line, or -1.
qsizetype keyPrefixLength(const QByteArray &line, const QByteArray &keyAndEquals)
{
    const qsizetype start = firstNonBlank(line);
    return startsWithFolded(line, start, keyAndEquals) ? start + keyAndEquals.size() : -1;
}

bool isDigit(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return true;
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return foldByte(c) - 'a' + 10;
}

// A decimal number as a floating-point conversion reads it: optional blanks
// around it, an optional sign, digits with an optional "." fraction and an
// optional exponent. Only "." is a decimal point, whatever the locale.
bool convertFloat(const QByteArray &text, double *value)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    qsizetype i = 0;
    if (trimmed[i] == '+' || trimmed[i] == '-')
        ++i;
    int digits = 0;
    while (i < trimmed.size() && isDigit(trimmed[i], false)) {
        ++i;
        ++digits;
    }
    if (i < trimmed.size() && trimmed[i] == '.') {
        ++i;
        while (i < trimmed.size() && isDigit(trimmed[i], false)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < trimmed.size() && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
        ++i;
        if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < trimmed.size() && isDigit(trimmed[i], false)) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != trimmed.size())
        return false;
    bool ok = false;
    *value = trimmed.toDouble(&ok);
    return ok;
}

} // namespace

TNewInifile::TNewInifile(const QString &fileName) : m_fileName(fileName)
{
    QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return;
    QFile file(fileName);
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_loadFailed = true;
        m_error = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
        return;
    }
    m_lines = SplitLines(text);
}

QList<QByteArray> TNewInifile::SplitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype end = text.indexOf('\0');
    if (end < 0)
        end = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.append(text.mid(start, i - start));
            if (c == '\r' && i + 1 < end && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < end)
        lines.append(text.mid(start, end - start));
    return lines;
}

int TNewInifile::FindSectionLine(const QString &section) const
{
    const QByteArray header = headerText(section);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (startsWithFolded(m_lines[i], firstNonBlank(m_lines[i]), header))
            return int(i);
    }
    return -1;
}

int TNewInifile::sectionEnd(int headerLine) const
{
    for (qsizetype i = headerLine + 1; i < m_lines.size(); ++i) {
        const QByteArray &line = m_lines[i];
        const qsizetype start = firstNonBlank(line);
        if (start < line.size() && line[start] == '[')
            return int(i);
    }
    return int(m_lines.size());
}

QList<QByteArray> TNewInifile::SectionText(const QString &section) const
{
    const int header = FindSectionLine(section);
    if (header < 0)
        return {};
    const QByteArray &headerLine = m_lines[header];
    const qsizetype afterHeader = firstNonBlank(headerLine) + headerText(section).size();
    QList<QByteArray> result{headerLine.mid(afterHeader)};
    result.append(m_lines.mid(header + 1, sectionEnd(header) - header - 1));
    return result;
}

QString TNewInifile::FindValue(const QString &key, const QList<QByteArray> &sectionLines,
                               const QString &defaultValue)
{
    const QByteArray keyAndEquals = key.toUtf8() + '=';
    for (const QByteArray &line : sectionLines) {
        const qsizetype prefix = keyPrefixLength(line, keyAndEquals);
        if (prefix >= 0)
            return QString::fromUtf8(line.mid(prefix));
    }
    return defaultValue;
}

int TNewInifile::FindKeyLine(const QString &section, const QString &key) const
{
    const QByteArray keyAndEquals = key.toUtf8() + '=';
    const QList<QByteArray> lines = SectionText(section);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (keyPrefixLength(lines[i], keyAndEquals) >= 0)
            return int(i);
    }
    return -1;
}

QString TNewInifile::ReadString(const QString &section, const QString &key,
                                const QString &defaultValue) const
{
    return FindValue(key, SectionText(section), defaultValue);
}

bool TNewInifile::ConvertInteger(const QByteArray &text, int *value)
{
    qsizetype i = firstNonBlank(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (text.mid(i, 2) == "0x") {
        hex = true;
        i += 2;
    }
    if (i == text.size())
        return false;
    const std::int64_t limit = std::int64_t(std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i], hex))
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + digitValue(text[i]);
        if (magnitude > limit)
            return false;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max())
        return false;
    *value = int(result);
    return true;
}

int TNewInifile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString::number(defaultValue));
    int value = 0;
    return ConvertInteger(text.toUtf8(), &value) ? value : defaultValue;
}

bool TNewInifile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    const QString text =
        ReadString(section, key, defaultValue ? QStringLiteral("-1") : QStringLiteral("0"));
    double number = 0;
    if (convertFloat(text.toUtf8(), &number))
        return number != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

void TNewInifile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray line = key.toUtf8() + '=' + value.toUtf8();
    const int header = FindSectionLine(section);
    if (header < 0) {
        m_lines.append(headerText(section));
        m_lines.append(line);
        return;
    }
    const int keyLine = FindKeyLine(section, key);
    if (keyLine < 0) {
        m_lines.insert(header + 1, line);
    } else if (keyLine == 0) {
        // The key shares the header's line: keep the header in front of it.
        QByteArray &headerLine = m_lines[header];
        headerLine = headerLine.left(firstNonBlank(headerLine) + headerText(section).size()) + line;
    } else {
        m_lines[header + keyLine] = line;
    }
}

void TNewInifile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TNewInifile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TNewInifile::Free()
{
    if (m_loadFailed)
        return false;
    QByteArray text;
    for (const QByteArray &line : m_lines)
        text += line + "\r\n";
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        m_error =
            QStringLiteral("Cannot create file \"%1\". %2").arg(m_fileName, file.errorString());
        return false;
    }
    return true;
}
