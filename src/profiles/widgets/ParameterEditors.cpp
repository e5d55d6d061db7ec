/*
 * Maps a parameter's sort number onto one of three editors and moves a profile's parameters into
 * them and their shown values back out. Fill clears all three, appends one row per parameter with
 * its edit properties and value, then sizes each editor to its rows. CommitEdits belongs before
 * ShownValues, so a cell still being edited is included. ShownValues reads every row of every sort
 * as sort, key and value.
 */
#include "ParameterEditors.h"

#include "ValueListEditor.h"
#include "profiles/EditorHeights.h"

ValueListEditor *ParameterEditors::ForSort(int sort) const
{
    switch (sort) {
    case ParameterSort::Video:
        return video;
    case ParameterSort::Audio:
        return audio;
    case ParameterSort::Advanced:
        return advanced;
    default:
        return nullptr;
    }
}

QStringList ParameterEditors::InitialRows(int sort)
{
    switch (sort) {
    case ParameterSort::Video:
        return {QStringLiteral("Video Codec"), QStringLiteral("Video Size"),
                QStringLiteral("Bit Rate"),    QStringLiteral("Frame Rate"),
                QStringLiteral("Aspect"),      QStringLiteral("Disable Video")};
    case ParameterSort::Audio:
        return {QStringLiteral("Audio Codec"), QStringLiteral("Audio Bitrate"),
                QStringLiteral("Sample Rate"), QStringLiteral("Channels"),
                QStringLiteral("Volumn"),      QStringLiteral("Disable Audio")};
    case ParameterSort::Advanced:
        return {QStringLiteral("Bit Exact Algorithms"), QStringLiteral("Deinterlace")};
    default:
        return {};
    }
}

void ParameterEditors::Fill(const Profile &profile) const
{
    // Every sort in ParameterSort::All needs its editor set: the pointer is used unchecked here
    // and in the loops below.
    for (int sort : ParameterSort::All)
        ForSort(sort)->clearRows();
    for (const ProfileParameter &p : profile.parameters) {
        ValueListEditor *editor = ForSort(p.sort);
        if (!editor)
            continue; // ReadProfile refuses such a profile
        const int row = editor->appendRow(p.name, QString());
        ValueListEditor::ItemProp prop;
        prop.readOnly = p.readOnly;
        if (p.kind() == ProfileParameter::Kind::Pick) {
            // A pick row takes no typing even when the parameter is not read-only; its value
            // changes only through the captions of its list.
            prop.readOnly = true;
            prop.editStyle = ValueListEditor::EditStyle::PickList;
            prop.pickList = p.captions();
        }
        editor->setItemProp(row, prop);
        // Set after the properties, so the value shows with the row's edit style already in place.
        editor->setValue(row, p.shownValue());
    }
    for (int sort : ParameterSort::All) {
        ValueListEditor *editor = ForSort(sort);
        editor->setFixedHeight(EditorHeights::Loaded(editor->count()));
    }
}

void ParameterEditors::CommitEdits() const
{
    for (int sort : ParameterSort::All)
        ForSort(sort)->commitPendingEdit();
}

EditorValues ParameterEditors::ShownValues() const
{
    EditorValues values;
    for (int sort : ParameterSort::All) {
        const ValueListEditor *editor = ForSort(sort);
        // The sort goes with each key, so rows of the same name in two editors stay apart.
        for (int row = 0; row < editor->count(); ++row)
            values.Add(sort, editor->key(row), editor->value(row));
    }
    return values;
}
