/*
 * Holds the checks behind the custom size dialog, kept apart from its widgets: when the dialog
 * opens, how the typed texts become the size text, and what the row shows once the dialog closes.
 */
#include "CustomSize.h"

#include "app/TNewInifile.h"

namespace CustomSize {

const QString VideoSizeKey = QStringLiteral("Video Size");
const QString CustomSizeCaption = QStringLiteral("Custom Size");
const QString OriginalSizeCaption = QStringLiteral("Original Size");

namespace {

// The same whole-number reading as the profile and preferences files use.
bool isNumber(const QString &text)
{
    return TNewInifile::ConvertInteger(text.toUtf8()).has_value();
}

} // namespace

bool OpensDialog(const QString &currentRowKey, const QString &videoSizeValue)
{
    return currentRowKey == VideoSizeKey && videoSizeValue == CustomSizeCaption;
}

SizeCheck Check(const QString &width, const QString &height)
{
    // Width is checked first, so when both texts are bad the result names Width.
    if (!isNumber(width))
        return {SizeCheck::Field::Width, QString()};
    if (!isNumber(height))
        return {SizeCheck::Field::Height, QString()};
    // "640" and "480" give "640x480". The texts are joined unchanged, so " 640" keeps its blank.
    return {SizeCheck::Field::None, width + u'x' + height};
}

QString ValueAfterClose(const QString &videoSizeValue)
{
    return videoSizeValue == CustomSizeCaption ? OriginalSizeCaption : videoSizeValue;
}

} // namespace CustomSize
