#pragma once

#include "Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The program's own INI reader and writer. It keeps the file as a list of
// byte lines and changes single lines in place, so every line it was not asked
// to change is written back exactly as it was read; a store that changed no
// line does not write its file at all. Every use has the same shape:
// construct on a path, read or write a few keys, then Save() (or Free(),
// which is the same).
//
// Bytes: a UTF-8 byte order mark in front of the first line is kept aside and
// written back; a zero byte is a byte like any other. A value is UTF-8 when
// its bytes are valid UTF-8, otherwise the Windows code page older versions
// wrote (Windows-1252); names and keys are found in either form. What the
// program writes is UTF-8.
//
// Matching, with the letters A to Z folded to lower case:
// - a section header is a line whose first non-blank text is "[" name "]";
// - a section ends at the next line whose first non-blank character is "[";
//   a "[" inside a value therefore never ends a section;
// - a key line is a line of the section whose first non-blank text is the key
//   followed by "="; a value that holds "Key=" is never taken for the key.
//
// Finding a section or a key costs the same whatever the file's size: the
// first lookup indexes the lines once (every line that begins with "[" and
// the name it heads, every other line under the name before its "="), and
// the index lives until a write changes what a line is. Reading a profile of
// thousands of parameters, a few keys each, is therefore linear in its size.
// The index is no shared state: a store belongs to one thread.
class TNewInifile
{
public:
    explicit TNewInifile(const QString &fileName);

    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // The value is stored as StorableValue(value): whatever is written here
    // reads back, and no file the program writes is one it would refuse.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // Writes the whole file back when a write changed a line: through a
    // temporary file that replaces the old one only once every byte, the
    // flush and the rename have succeeded, so a failed write (a full disk, a
    // folder that cannot be written) leaves the old file as it was. Fails
    // when the file could not be read at construction (nothing is written
    // then, so an unreadable file is never replaced by an empty one) or not
    // written now; the error, as errorString() afterwards, names the file
    // and the system's reason.
    Result<void> Save();
    // The name every form ends its use of a store with: Save(), true when it
    // succeeded.
    bool Free() { return Save().ok(); }
    QString errorString() const { return m_error; }

    QString fileName() const { return m_fileName; }
    const QList<QByteArray> &lines() const { return m_lines; }

    // The section's lines: line 0 is what follows "]" on the header line,
    // line 1 the line after the header, up to the next header. Empty when the
    // section is missing.
    QList<QByteArray> SectionText(const QString &section) const;
    // The value of the first line of sectionLines that is a key line for key,
    // or defaultValue when there is none.
    static QString FindValue(const QString &key, const QList<QByteArray> &sectionLines,
                             const QString &defaultValue);
    // Index into lines() of the section's header, or -1.
    int FindSectionLine(const QString &section) const;
    // Index of the key's line counted in SectionText(section), or -1.
    int FindKeyLine(const QString &section, const QString &key) const;
    // Index into lines() of the first line that no INI text holds, or -1.
    // Every line of one is blank, a comment (";" or "#"), a section header
    // ("[" with a "]" after it) or holds "=", and none holds a control
    // character other than the tab: a file cut off inside a name or a header,
    // or one of binary bytes, shows such a line. Zero bytes count as blanks:
    // a crash leaves runs of them in a file that is otherwise intact, and the
    // store reads past them and keeps them. The store itself reads and
    // keeps any line; this lets a caller refuse a file that is not its own.
    int FirstForeignLine() const;
    // value without the characters that would make its line foreign or
    // split it: CR, LF, the zero byte and every other control character but
    // the tab. What a user types in a one-line field never means them.
    static QString StorableValue(const QString &value);

    // A lone CR, a lone LF and CR LF each end a line; nothing else ends one
    // or the text.
    static QList<QByteArray> SplitLines(const QByteArray &text);
    // A stored value as text: UTF-8 when its bytes are valid UTF-8, else
    // Windows-1252.
    static QString DecodeValue(const QByteArray &bytes);
    // Leading blanks, an optional sign, then decimal digits or hexadecimal
    // digits after "$" or "0x", running to the end and within 32 bits.
    // Nothing when text is not such a number.
    static std::optional<int> ConvertInteger(const QByteArray &text);

private:
    // Where a key's value starts: the line's index in lines() (the header's
    // own line for a key that shares it) and the value's offset in that line.
    struct KeyPlace
    {
        int header = -1; // the section's header line, -1 when it is missing
        int line = -1;   // -1 when the key is missing
        qsizetype valueStart = 0;
    };
    KeyPlace findKey(const QString &section, const QString &key) const;
    int sectionEnd(int headerLine) const;
    void buildIndex() const;
    // Called before a line is replaced: the index stays when the new line
    // is what the old one was (no "[" line, the same name before its "=").
    void keepIndexIfAlike(const QByteArray &oldLine, const QByteArray &newLine);

    // A key line's place in the index: the "[" line above it and the text
    // before its "=", A to Z folded.
    struct LineName
    {
        int block;
        QByteArray name;
        bool operator==(const LineName &other) const = default;
    };
    friend size_t qHash(const LineName &name, size_t seed) noexcept;

    QString m_fileName;
    QByteArray m_byteOrderMark; // as read, written back in front of the lines
    QList<QByteArray> m_lines;
    QString m_error;
    bool m_loadFailed = false;
    bool m_changed = false;

    // Built at the first lookup, dropped by a write that changes a line's
    // kind or name (then built again at the next lookup).
    mutable bool m_indexed = false;
    // Every line whose first non-blank character is "[", in file order.
    mutable QList<int> m_bracketLines;
    // The text between such a line's "[" and its first "]" (folded): the
    // first line that has it.
    mutable QHash<QByteArray, int> m_headers;
    // The first line under each "[" line with that name before its "=".
    mutable QHash<LineName, int> m_keyLines;
};
