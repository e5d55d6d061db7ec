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
