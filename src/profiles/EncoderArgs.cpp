/*
 * Turns a profile and the editors' shown values into encoder argument text. commandValue picks
 * each parameter's value by its kind, and ParameterArguments wraps that value with the switch. The
 * text functions join these pieces, or first decide from a read result whether there is a profile
 * at all.
 */
#include "EncoderArgs.h"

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
    // Captions are tried in order, and the first one that matches with letter case ignored wins.
    const QString text = shown.Value(p.sort, p.name);
    const QStringList captions = p.captions();
    for (qsizetype k = 0; k < captions.size(); ++k) {
        // A caption beyond the end of the value list has the empty value:
        // the parameter is left out.
        if (captions[k].compare(text, Qt::CaseInsensitive) == 0)
            return p.values().value(k);
    }
    // Not a caption: a size typed in the custom size dialog, for one.
    return text;
}

} // namespace

QString ParameterArguments(const ProfileParameter &p, const EditorValues &shown)
{
    QString value = commandValue(p, shown);
    if (p.cmd.isEmpty() || value.isEmpty())
        return {};
    // With cmd "-b", the value "1200k" gives " -b 1200k", and the value "\" gives " -b " with its
    // trailing blank.
    if (value == QLatin1String("\\"))
        value.clear();
    return u' ' + p.cmd + u' ' + value;
}

QString ProfileArgumentText(const Profile &profile, const EditorValues &shown)
{
    QString args;
    for (const ProfileParameter &p : profile.parameters)
        args += ParameterArguments(p, shown);
    return args;
}

Result<QString> ArgumentTextOfFile(const QString &profilePath, const EditorValues &shown)
{
    return ArgumentTextOfRead(ReadProfile(profilePath), shown);
}

Result<QString> ArgumentTextOfRead(const ProfileReadResult &read, const EditorValues &shown)
{
    switch (read.status) {
    case ProfileReadResult::Status::Missing:
        // A missing profile is not a failure: the result holds empty text.
        return QString();
    case ProfileReadResult::Status::Malformed:
        return Result<QString>::Failure(read.error);
    case ProfileReadResult::Status::Read:
        return ProfileArgumentText(read.profile, shown);
    }
    return QString();
}
