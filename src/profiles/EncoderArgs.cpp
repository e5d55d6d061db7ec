#include "EncoderArgs.h"

EditorValues EditorValues::ShownAfterLoad(const Profile &profile)
{
    EditorValues values;
    for (const ProfileParameter &p : profile.parameters)
        values.Add(p.sort, p.name, p.shownValue());
    return values;
}

void EditorValues::Add(int sort, const QString &key, const QString &value)
{
    m_rows.append({sort, key, value});
}

QString EditorValues::Value(int sort, const QString &key) const
{
    const qsizetype row = Find(sort, key);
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
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].sort == sort && m_rows[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

QString commandValue(const ProfileParameter &p, const EditorValues &shown)
{
    switch (p.kind()) {
    case ProfileParameter::Kind::Fixed:
        return p.value;
    case ProfileParameter::Kind::Free:
        return shown.Value(p.sort, p.name);
    case ProfileParameter::Kind::Pick:
        break;
    }
    const QString text = shown.Value(p.sort, p.name);
    const QStringList captions = p.captions();
    for (qsizetype k = 0; k < captions.size(); ++k) {
        // ReadProfile has made sure the value list is at least as long.
        if (captions[k].compare(text, Qt::CaseInsensitive) == 0)
            return p.values().value(k);
    }
    // Not a caption: a size typed in the custom size dialog, for one.
    return text;
}

} // namespace

QString BuildEncoderArgs(const Profile &profile, const EditorValues &shown)
{
    QString args;
    for (const ProfileParameter &p : profile.parameters) {
        QString value = commandValue(p, shown);
        if (p.cmd.isEmpty() || value.isEmpty())
            continue;
        if (value == QLatin1String("\\"))
            value.clear();
        args += u' ' + p.cmd + u' ' + value;
    }
    return args;
}

EncoderArgsResult BuildEncoderArgs(const QString &profilePath, const EditorValues &shown)
{
    const ProfileReadResult read = ReadProfile(profilePath);
    EncoderArgsResult result;
    switch (read.status) {
    case ProfileReadResult::Status::Missing:
        break;
    case ProfileReadResult::Status::Malformed:
        result.ok = false;
        result.error = read.error;
        break;
    case ProfileReadResult::Status::Read:
        result.args = BuildEncoderArgs(read.profile, shown);
        break;
    }
    return result;
}
