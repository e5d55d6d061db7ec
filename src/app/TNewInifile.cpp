#include "TNewInifile.h"

#include "Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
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

// length bytes of bytes from position from, with A to Z folded.
QByteArray folded(const QByteArray &bytes, qsizetype from, qsizetype length)
{
    QByteArray result = bytes.mid(from, length);
    for (char &c : result)
        c = foldByte(c);
    return result;
}

const QByteArray Utf8ByteOrderMark("\xEF\xBB\xBF");

// The byte forms a name may take in a file: UTF-8, and the Windows code page
// older versions wrote where that differs.
QList<QByteArray> storedForms(const QString &name)
{
    QList<QByteArray> forms{name.toUtf8()};
    const std::optional<QByteArray> legacy = Windows1252::Encode(name);
    if (legacy && *legacy != forms.first())
        forms.append(*legacy);
    return forms;
}

QList<QByteArray> headerForms(const QString &section)
{
    QList<QByteArray> forms = storedForms(section);
    for (QByteArray &form : forms)
        form = '[' + form + ']';
    return forms;
}

QList<QByteArray> keyForms(const QString &key)
{
    QList<QByteArray> forms = storedForms(key);
    for (QByteArray &form : forms)
        form += '=';
    return forms;
}

// Length of line up to the end of the first of prefixes it starts with after
// its leading blanks (letters folded), or -1.
qsizetype prefixLength(const QByteArray &line, const QList<QByteArray> &prefixes)
{
    const qsizetype start = firstNonBlank(line);
    for (const QByteArray &prefix : prefixes) {
        if (startsWithFolded(line, start, prefix))
            return start + prefix.size();
    }
    return -1;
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
std::optional<double> convertFloat(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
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
        return std::nullopt;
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
            return std::nullopt;
    }
    if (i != trimmed.size())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

size_t qHash(const TNewInifile::LineName &name, size_t seed) noexcept
{
    return qHashMulti(seed, name.block, name.name);
}

TNewInifile::TNewInifile(const QString &fileName) : m_fileName(fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    if (info.isDir()) {
        // Nothing to read and nothing a write could harm: a write reports
        // its own failure, a read reports this one.
        m_error = QStringLiteral("Cannot open file \"%1\". It is a folder.").arg(fileName);
        return;
    }
    QFile file(fileName);
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_loadFailed = true;
        m_error = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
        return;
    }
    // Editors that save UTF-8 often put a byte order mark in front; left in
    // the first line it would hide the first section's header.
    if (text.startsWith(Utf8ByteOrderMark)) {
        m_byteOrderMark = Utf8ByteOrderMark;
        text.remove(0, Utf8ByteOrderMark.size());
    }
    m_lines = SplitLines(text);
}

QList<QByteArray> TNewInifile::SplitLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    const qsizetype end = text.size();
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

QString TNewInifile::DecodeValue(const QByteArray &bytes)
{
    // Bytes that are not valid UTF-8 come back from the decoder changed (into
    // the replacement character), so they cannot have been meant as UTF-8.
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() == bytes)
        return text;
    return Windows1252::Decode(bytes);
}

void TNewInifile::buildIndex() const
{
    m_bracketLines.clear();
    m_headers.clear();
    m_keyLines.clear();
    m_keyLines.reserve(m_lines.size());
    int block = -1; // lines above the first "[" line belong to no section
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const QByteArray &line = m_lines[i];
        const qsizetype start = firstNonBlank(line);
        if (start < line.size() && line[start] == '[') {
            block = i;
            m_bracketLines.append(i);
            const qsizetype close = line.indexOf(']', start + 1);
            if (close >= 0) {
                const QByteArray name = folded(line, start + 1, close - start - 1);
                if (!m_headers.contains(name))
                    m_headers.insert(name, i);
            }
            continue;
        }
        const qsizetype equals = line.indexOf('=', start);
        if (block < 0 || equals < 0)
            continue;
        LineName name{block, folded(line, start, equals - start)};
        if (!m_keyLines.contains(name))
            m_keyLines.insert(std::move(name), i);
    }
    m_indexed = true;
}

void TNewInifile::keepIndexIfAlike(const QByteArray &oldLine, const QByteArray &newLine)
{
    if (!m_indexed)
        return;
    const qsizetype oldStart = firstNonBlank(oldLine);
    const qsizetype newStart = firstNonBlank(newLine);
    const qsizetype oldEquals = oldLine.indexOf('=', oldStart);
    const qsizetype newEquals = newLine.indexOf('=', newStart);
    const bool newIsBracketLine = newStart < newLine.size() && newLine[newStart] == '[';
    if (newIsBracketLine || oldEquals < 0 || newEquals < 0 ||
        folded(oldLine, oldStart, oldEquals - oldStart) !=
            folded(newLine, newStart, newEquals - newStart))
        m_indexed = false;
}

int TNewInifile::FindSectionLine(const QString &section) const
{
    if (!m_indexed)
        buildIndex();
    int found = -1;
    for (const QByteArray &form : headerForms(section)) {
        const QByteArray name = form.mid(1, form.size() - 2);
        int line = -1;
        if (!name.contains(']')) {
            line = m_headers.value(folded(name, 0, name.size()), -1);
        } else {
            // The index knows a line by the text before its first "]".
            for (const int candidate : m_bracketLines) {
                if (prefixLength(m_lines[candidate], {form}) >= 0) {
                    line = candidate;
                    break;
                }
            }
        }
        if (line >= 0 && (found < 0 || line < found))
            found = line;
    }
    return found;
}

int TNewInifile::sectionEnd(int headerLine) const
{
    if (!m_indexed)
        buildIndex();
    const auto next = std::upper_bound(m_bracketLines.cbegin(), m_bracketLines.cend(), headerLine);
    return next == m_bracketLines.cend() ? int(m_lines.size()) : *next;
}

QList<QByteArray> TNewInifile::SectionText(const QString &section) const
{
    const int header = FindSectionLine(section);
    if (header < 0)
        return {};
    const QByteArray &headerLine = m_lines[header];
    QList<QByteArray> result{headerLine.mid(prefixLength(headerLine, headerForms(section)))};
    result.append(m_lines.mid(header + 1, sectionEnd(header) - header - 1));
    return result;
}

QString TNewInifile::FindValue(const QString &key, const QList<QByteArray> &sectionLines,
                               const QString &defaultValue)
{
    const QList<QByteArray> keys = keyForms(key);
    for (const QByteArray &line : sectionLines) {
        const qsizetype prefix = prefixLength(line, keys);
        if (prefix >= 0)
            return DecodeValue(line.mid(prefix));
    }
    return defaultValue;
}

TNewInifile::KeyPlace TNewInifile::findKey(const QString &section, const QString &key) const
{
    KeyPlace place;
    place.header = FindSectionLine(section);
    if (place.header < 0)
        return place;
    const QList<QByteArray> keys = keyForms(key);
    // The section's first line is what follows its header's "]".
    const QByteArray &headerLine = m_lines[place.header];
    const qsizetype headerEnd = prefixLength(headerLine, headerForms(section));
    const qsizetype onHeaderLine = prefixLength(headerLine.mid(headerEnd), keys);
    if (onHeaderLine >= 0) {
        place.line = place.header;
        place.valueStart = headerEnd + onHeaderLine;
        return place;
    }
    for (const QByteArray &form : keys) {
        const QByteArray name = form.left(form.size() - 1);
        int line = -1;
        if (!name.contains('=')) {
            line = m_keyLines.value(LineName{place.header, folded(name, 0, name.size())}, -1);
        } else {
            // The index knows a line by the text before its first "=".
            const int end = sectionEnd(place.header);
            for (int i = place.header + 1; i < end; ++i) {
                if (prefixLength(m_lines[i], {form}) >= 0) {
                    line = i;
                    break;
                }
            }
        }
        if (line >= 0 && (place.line < 0 || line < place.line))
            place.line = line;
    }
    if (place.line >= 0)
        place.valueStart = prefixLength(m_lines[place.line], keys);
    return place;
}

int TNewInifile::FindKeyLine(const QString &section, const QString &key) const
{
    const KeyPlace place = findKey(section, key);
    return place.line < 0 ? -1 : place.line - place.header;
}

namespace {

// The characters no line of an INI text holds (the reader takes a zero byte
// for a blank first).
bool isForeignCharacter(char16_t c)
{
    return (c < 0x20 && c != u'\t') || c == 0x7f;
}

} // namespace

QString TNewInifile::StorableValue(const QString &value)
{
    QString text = value;
    text.removeIf([](QChar c) { return isForeignCharacter(c.unicode()); });
    return text;
}

int TNewInifile::FirstForeignLine() const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        QByteArray line = m_lines[i];
        line.replace('\0', ' ');
        for (const char c : std::as_const(line)) {
            if (isForeignCharacter(static_cast<unsigned char>(c)))
                return int(i);
        }
        const qsizetype start = firstNonBlank(line);
        if (start == line.size() || line[start] == ';' || line[start] == '#' || line.contains('='))
            continue;
        if (line[start] == '[' && line.indexOf(']', start) > start)
            continue;
        return int(i);
    }
    return -1;
}

QString TNewInifile::ReadString(const QString &section, const QString &key,
                                const QString &defaultValue) const
{
    const KeyPlace place = findKey(section, key);
    if (place.line < 0)
        return defaultValue;
    return DecodeValue(m_lines[place.line].mid(place.valueStart));
}

std::optional<int> TNewInifile::ConvertInteger(const QByteArray &text)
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
        return std::nullopt;
    const std::int64_t limit = std::int64_t(std::numeric_limits<int>::max()) + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i], hex))
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + digitValue(text[i]);
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(result);
}

int TNewInifile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString::number(defaultValue));
    return ConvertInteger(text.toUtf8()).value_or(defaultValue);
}

bool TNewInifile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    const QString text =
        ReadString(section, key, defaultValue ? QStringLiteral("-1") : QStringLiteral("0"));
    if (const std::optional<double> number = convertFloat(text.toUtf8()))
        return *number != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

void TNewInifile::WriteString(const QString &section, const QString &key, const QString &givenValue)
{
    const QString value = StorableValue(givenValue);
    const QByteArray line = key.toUtf8() + '=' + value.toUtf8();
    const KeyPlace place = findKey(section, key);
    if (place.header < 0) {
        m_lines.append('[' + section.toUtf8() + ']');
        m_lines.append(line);
        m_indexed = false;
        m_changed = true;
        return;
    }
    if (place.line < 0) {
        m_lines.insert(place.header + 1, line);
        m_indexed = false;
        m_changed = true;
        return;
    }
    QByteArray &oldLine = m_lines[place.line];
    // A value written as it stands keeps its line byte for byte: the
    // spelling of the key and the code page of the value stay as they were.
    // A value read and written back unchanged is kept whatever it holds: the
    // rule for what the program writes does not rewrite what it only read.
    const QString oldValue = DecodeValue(oldLine.mid(place.valueStart));
    if (oldValue == givenValue || oldValue == value)
        return;
    if (place.line == place.header) {
        // The key shares the header's line: keep the header in front of it.
        // What makes the line a header stays, so the index does too.
        oldLine = oldLine.left(prefixLength(oldLine, headerForms(section))) + line;
    } else {
        keepIndexIfAlike(oldLine, line);
        oldLine = line;
    }
    m_changed = true;
}

void TNewInifile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TNewInifile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

Result<void> TNewInifile::Save()
{
    // Not written: what the unreadable file held may be the user's to
    // recover.
    if (m_loadFailed)
        return Result<void>::Failure(m_error);
    // Nothing changed, nothing to write; a folder at the name still fails.
    if (!m_changed)
        return m_error.isEmpty() ? Result<void>() : Result<void>::Failure(m_error);
    QByteArray text = m_byteOrderMark;
    for (const QByteArray &line : m_lines)
        text += line + "\r\n";
    // The write is buffered: a full disk may show only at the flush, and the
    // commit renames whatever the temporary file holds, so each step is
    // checked before the next. Without a commit the temporary file is removed
    // and the old file stays.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush() ||
        !file.commit()) {
        m_error =
            QStringLiteral("Cannot create file \"%1\". %2").arg(m_fileName, file.errorString());
        return Result<void>::Failure(m_error);
    }
    m_changed = false;
    return {};
}
