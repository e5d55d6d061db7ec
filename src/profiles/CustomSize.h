#pragma once

#include <QString>

// The custom video size: choosing the caption "Custom Size" of the parameter
// "Video Size" in the main window's video editor asks for a width and a
// height, which then stand in the row as the size text.
namespace CustomSize {

extern const QString VideoSizeKey;        // "Video Size"
extern const QString CustomSizeCaption;   // "Custom Size"
extern const QString OriginalSizeCaption; // "Original Size"

// Whether a change of the video editor opens the size dialog: the current
// row's key is exactly "Video Size" and the "Video Size" row (found with
// letter case ignored) shows exactly "Custom Size".
bool OpensDialog(const QString &currentRowKey, const QString &videoSizeValue);

// What the dialog makes of the two texts typed: the first one that is not a
// whole number, or the size text width + "x" + height exactly as typed.
struct SizeCheck
{
    enum class Field { None, Width, Height };

    Field invalid = Field::None;
    QString sizeText; // when invalid is None
};
// A number may have blanks before it and a sign; an empty text is none.
// There is no range: 0 and negative numbers pass.
SizeCheck Check(const QString &width, const QString &height);

// What the row shows after the dialog has closed: a "Custom Size" that no
// size replaced becomes "Original Size"; anything else stays.
QString ValueAfterClose(const QString &videoSizeValue);

} // namespace CustomSize
