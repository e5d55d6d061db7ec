/*
 * Applies one name=value setting to the shown values. The first parameter whose name matches
 * decides, by its kind, what happens: the value is taken as it is, replaced by the matching
 * caption, or refused with a message.
 */
#include "ParameterSetting.h"

#include "app/NameBytes.h"

QString ApplyParameterSetting(const Profile &profile, EditorValues &shown, const QString &name,
                              const QString &value)
{
    for (const ProfileParameter &p : profile.parameters) {
        if (p.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        switch (p.kind()) {
        case ProfileParameter::Kind::Fixed:
            return QStringLiteral("parameter %1 is fixed by the profile")
                .arg(NameBytes::Quoted(p.name));
        case ProfileParameter::Kind::Free:
            shown.Set(p.sort, p.name, value);
            return {};
        case ProfileParameter::Kind::Pick:
            break;
        }
        const QStringList captions = p.captions();
        for (const QString &caption : captions) {
            if (caption.compare(value, Qt::CaseInsensitive) == 0) {
                // The stored caption keeps the profile's spelling, so "fast" typed for the caption
                // "Fast" shows as "Fast".
                shown.Set(p.sort, p.name, caption);
                return {};
            }
        }
        // The refusal quotes every caption in profile order, joined by commas.
        QStringList choices;
        for (const QString &caption : captions)
            choices << NameBytes::Quoted(caption);
        return QStringLiteral("parameter %1 has no choice %2; its choices are %3")
            .arg(NameBytes::Quoted(p.name), NameBytes::Quoted(value),
                 choices.join(QStringLiteral(", ")));
    }
    // Reached only when no parameter name matches.
    return QStringLiteral("the profile has no parameter %1").arg(NameBytes::Quoted(name));
}
