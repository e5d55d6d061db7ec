#pragma once

#include "EncoderArgs.h"
#include "Profile.h"
#include "app/Result.h"

#include <QList>
#include <QString>

// One key that saving writes into a parameter's section.
struct ProfileKeyWrite
{
    QString section;
    QString key;
    QString value;

    bool operator==(const ProfileKeyWrite &) const = default;
};

// The keys that saving the shown values writes into the profile, in the
// order they are written: "Index" of a pick parameter (the first caption
// equal to the shown text with letter case ignored), "Caption" then "Value"
// of a free parameter. Read-only parameters, fixed ones included, are never
// written. A pick parameter whose shown text is none of its captions keeps
// its "Index", so the file always loads again; a parameter that has no row
// in its editor is left as it is.
QList<ProfileKeyWrite> ProfileWrites(const Profile &profile, const EditorValues &shown);

// What a save that did not fail did. Missing: there was no profile file,
// and nothing was written; no one is told, as there is nothing to lose.
enum class ProfileSave { Saved, Missing };

// Writes the shown values into the profile file at path through the INI
// store. A file the program could not load is not written; a failed write
// keeps the old file. A failure's error names the file.
Result<ProfileSave> SaveProfile(const QString &path, const EditorValues &shown);

// A copy of the profile at source saved under target, with the shown values
// written into it; an existing target is replaced. Nothing at source: nothing
// happens. The target changes only as a whole: when the copy or the save
// fails, it stays as it was. Saving onto source's own file is a plain save.
Result<ProfileSave> SaveProfileAs(const QString &source, const QString &target,
                                  const EditorValues &shown);
