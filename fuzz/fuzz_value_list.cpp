// The comma-terminated lists of a profile's captions and values: every comma
// ends an item and the text after the last comma is not one, so the items
// joined again give the text up to its last comma.

#include "FuzzFiles.h"
#include "profiles/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList items = SplitList(text);
    const qsizetype lastComma = text.lastIndexOf(u',');
    const QString listed = lastComma < 0 ? QString() : text.left(lastComma + 1);
    QString joined;
    for (const QString &item : items) {
        if (item.contains(u','))
            FuzzFiles::Fail("an item holds a comma");
        joined += item + u',';
    }
    if (joined != listed)
        FuzzFiles::Fail("the items do not give back the listed text");
    return 0;
}
