#pragma once

#include "EditorValues.h"
#include "Profile.h"
#include "app/Result.h"

#include <QString>

// One piece " cmd value" per parameter in the profile's order: a pick
// parameter passes the value-list item of the shown caption (or the shown
// text when it is no caption), a fixed one its stored value, a free one the
// shown text. An empty switch or value adds nothing; the value "\" passes the
// switch alone.
QString ProfileArgumentText(const Profile &profile, const EditorValues &shown);
// One parameter's piece of that text: " " cmd " " value, or empty when the
// parameter gives no argument.
QString ParameterArguments(const ProfileParameter &p, const EditorValues &shown);

// The arguments of a profile as ReadProfile found it: a missing file gives
// no arguments; a malformed one gives the reader's error.
Result<QString> ArgumentTextOfRead(const ProfileReadResult &read, const EditorValues &shown);

// Reads the profile file anew and assembles its arguments, as above.
Result<QString> ArgumentTextOfFile(const QString &profilePath, const EditorValues &shown);
