/*
 * Keeps the editors' rows in a list in the order they were added. Beside the list, a hash maps
 * each pair of editor and folded key to the first row with that pair. Value, Contains and Set all
 * go through Find, so each of them reaches that first row and never a later duplicate.
 */
#include "EditorValues.h"

EditorValues EditorValues::ShownAfterLoad(const Profile &profile)
{
    EditorValues values;
    for (const ProfileParameter &p : profile.parameters)
        values.Add(p.sort, p.name, p.shownValue());
    return values;
}

void EditorValues::Add(int sort, const QString &key, const QString &value)
{
    std::pair<int, QString> name(sort, FoldedKey(key));
    // A repeated key still gets its own row, but the hash keeps pointing at the earlier one.
    if (!m_firstRows.contains(name))
        m_firstRows.insert(std::move(name), m_rows.size());
    m_rows.append({sort, key, value});
}

QString EditorValues::Value(int sort, const QString &key) const
{
    const qsizetype row = Find(sort, key);
    // A row that is absent reads the same as an empty value.
    return row < 0 ? QString() : m_rows[row].value;
}

bool EditorValues::Contains(int sort, const QString &key) const
{
    return Find(sort, key) >= 0;
}

bool EditorValues::Set(int sort, const QString &key, const QString &value)
{
    const qsizetype row = Find(sort, key);
    if (row < 0)
        return false;
    m_rows[row].value = value;
    return true;
}

qsizetype EditorValues::Find(int sort, const QString &key) const
{
    return m_firstRows.value(std::pair(sort, FoldedKey(key)), -1);
}

QString EditorValues::FoldedKey(const QString &key)
{
    // Code point by code point with the simple folding that
    // QString::compare(Qt::CaseInsensitive) applies, so two keys fold alike
    // exactly when that comparison finds them equal.
    QString folded;
    folded.reserve(key.size());
    for (const uint c : key.toUcs4()) {
        const char32_t f = QChar::toCaseFolded(c);
        // A folded code point above U+FFFF takes two UTF-16 units.
        if (QChar::requiresSurrogates(f)) {
            folded.append(QChar(QChar::highSurrogate(f)));
            folded.append(QChar(QChar::lowSurrogate(f)));
        } else {
            folded.append(QChar(f));
        }
    }
    return folded;
}
