#pragma once

#include "Profile.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// What the parameter editors show, as plain data: rows of key and value per
// editor, the editor named by its ParameterSort.
class EditorValues
{
public:
    // What the editors show right after the profile is loaded: for each
    // parameter in order, the caption at its index for a pick parameter, its
    // caption text otherwise.
    static EditorValues ShownAfterLoad(const Profile &profile);

    void Add(int sort, const QString &key, const QString &value);
    // Replaces the value of the row Value() would read; false when there is
    // no such row.
    bool Set(int sort, const QString &key, const QString &value);
    // The value of the first row of that editor whose key equals key with
    // letter case ignored; empty when there is none.
    QString Value(int sort, const QString &key) const;
    // Whether that editor has a row with that key, letter case ignored.
    bool Contains(int sort, const QString &key) const;

private:
    qsizetype Find(int sort, const QString &key) const;
    // The key as a letter-case-blind comparison sees it.
    static QString FoldedKey(const QString &key);

    struct Row
    {
        int sort;
        QString key;
        QString value;
    };

    QList<Row> m_rows;
    // The first row of each editor and folded key: assembling the arguments
    // looks up every parameter, which must not cost a pass over the rows.
    QHash<std::pair<int, QString>, qsizetype> m_firstRows;
};

// The encoder argument text, or why there is none.
struct EncoderArgsResult
{
    bool ok = true;
    QString args;
    QString error;
};

// One piece " cmd value" per parameter in the profile's order: a pick
// parameter passes the value-list item of the shown caption (or the shown
// text when it is no caption), a fixed one its stored value, a free one the
// shown text. An empty switch or value adds nothing; the value "\" passes the
// switch alone.
QString BuildEncoderArgs(const Profile &profile, const EditorValues &shown);
// One parameter's piece of that text: " " cmd " " value, or empty when the
// parameter gives no argument.
QString ParameterArguments(const ProfileParameter &p, const EditorValues &shown);

// The arguments of a profile as ReadProfile found it: a missing file gives
// no arguments; a malformed one gives the reader's error.
EncoderArgsResult BuildEncoderArgs(const ProfileReadResult &read, const EditorValues &shown);

// Reads the profile file anew and assembles its arguments, as above.
EncoderArgsResult BuildEncoderArgs(const QString &profilePath, const EditorValues &shown);
