#pragma once

#include "profiles/EncoderArgs.h"
#include "profiles/ParameterSort.h"

#include <QStringList>

class ValueListEditor;

// The three editors that show a profile's parameters, chosen by a
// parameter's sort.
struct ParameterEditors
{
    ValueListEditor *video = nullptr;
    ValueListEditor *audio = nullptr;
    ValueListEditor *advanced = nullptr;

    // Null for a number that is no sort.
    ValueListEditor *ForSort(int sort) const;
    // The rows an editor shows, with empty values, until a profile is loaded.
    static QStringList InitialRows(int sort);

    // Replaces the editors' rows by the profile's parameters: a pick
    // parameter chooses from its captions and cannot be typed into, a fixed
    // one is read-only, a free one is typed. Each editor then gets the height
    // of its rows, an empty one that of its one empty row.
    void Fill(const Profile &profile) const;
    // Takes over what is being typed or chosen in an editor's cell, as
    // leaving the cell would, so that a save sees it.
    void CommitEdits() const;
    // What the editors show now, for the argument assembly and for saving.
    EditorValues ShownValues() const;
};
